// What several test programs share: the scenes they step (built with the
// program's own generators), the phased step as the driver runs it, and how
// much a sanitizer build scales loops down.
#pragma once

#include "BenchProtocol.h"
#include "GSystem.h"
#include "MakeBody.h"

#include <cstdint>
#include <memory>
#include <random>
#include <string>

// Sanitizer builds run many times slower; loops scale down with these.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool SlowBuild = true;
#else
inline constexpr bool SlowBuild = false;
#endif
inline constexpr int SlowBuildDivisor = SlowBuild ? 10 : 1;

// The settings window's generator fields at their defaults.
namespace WindowDefaults {
inline constexpr double Spacing = 1e9; // m
inline constexpr double Impulse = 1e3; // m/s
inline constexpr double MassMin = 1e25, MassMax = 1e29;         // kg
inline constexpr double DiameterMin = 1e8, DiameterMax = 1e9;   // m
} // namespace WindowDefaults

// The benchmark's lattice: all bodies alike, one astronomical unit apart.
inline std::unique_ptr<TGSystem> BenchCube(std::uint16_t Count)
{
    auto System = std::make_unique<TGSystem>();
    CreateBenchCube(*System, Count);
    return System;
}

// The settings window's lattice in place of System's bodies: neighbours
// close enough to merge soon.
inline void MakeWindowCube(TGSystem& System, std::uint16_t Count)
{
    using namespace WindowDefaults;
    System.CreateCube(Count, Spacing, MassMin, MassMax, DiameterMin, DiameterMax);
}

inline std::unique_ptr<TGSystem> WindowCube(std::uint16_t Count)
{
    auto System = std::make_unique<TGSystem>();
    MakeWindowCube(*System, Count);
    return System;
}

// The settings window's spiral in place of System's bodies.
inline void MakeWindowSpiral(TGSystem& System, std::uint16_t Count)
{
    using namespace WindowDefaults;
    System.CreateSpiral(Count, Impulse, Spacing, MassMin, MassMax, DiameterMin, DiameterMax);
}

inline std::unique_ptr<TGSystem> WindowSpiral(std::uint16_t Count)
{
    auto System = std::make_unique<TGSystem>();
    MakeWindowSpiral(*System, Count);
    return System;
}

// The window's spiral with discs up to 3e9 m wide, overlapping their
// neighbours: merges from the first step on.
inline std::unique_ptr<TGSystem> MergingSpiral(std::uint16_t Count)
{
    using namespace WindowDefaults;
    auto System = std::make_unique<TGSystem>();
    System->CreateSpiral(Count, Impulse, Spacing, MassMin, MassMax, DiameterMin, 3e9);
    return System;
}

// The window's masses and sizes, one astronomical unit apart: nothing
// touches for a long time.
inline std::unique_ptr<TGSystem> WideCube(std::uint16_t Count)
{
    using namespace WindowDefaults;
    auto System = std::make_unique<TGSystem>();
    System->CreateCube(Count, AstronomicalUnit, MassMin, MassMax, DiameterMin, DiameterMax);
    return System;
}

// A crowd in which many discs overlap from the start and go on merging, some
// with negative diameters: the vector step hands over to the plain loop again
// and again, in every row block and tile position. The same bodies every time.
inline std::unique_ptr<TGSystem> Crowd(std::uint16_t Count)
{
    auto System = std::make_unique<TGSystem>();
    std::mt19937_64 Random(20261215);
    std::uniform_real_distribution<double> Place(-2e10, 2e10), Size(1e8, 2.5e9), Mass(1e24, 1e28), Speed(-3e3, 3e3);
    for (int K = 0; K < Count; ++K) {
        std::string Name = "C";
        Name += std::to_string(K);
        System->AddObject(MakeBody(Name, Mass(Random), K % 13 == 5 ? -Size(Random) : Size(Random), Place(Random),
                                   Place(Random), Speed(Random), Speed(Random)));
    }
    return System;
}

// One phased step as the driver runs it on Threads threads, with the slices
// called one after another.
inline void PhasedStep(TGSystem& System, std::int32_t Threads, double TimeStep)
{
    for (std::int32_t K = 0; K < Threads; ++K)
        System.CalcForcesSlice(K, Threads);
    System.ResolveContacts();
    for (std::int32_t K = 0; K < Threads; ++K)
        System.MoveSlice(K, Threads, TimeStep);
}

// Steps phased steps on one thread: what every thread count of the driver
// must give.
inline void PhasedSteps(TGSystem& System, int Steps, double TimeStep)
{
    for (int Step = 0; Step < Steps; ++Step)
        PhasedStep(System, 1, TimeStep);
}
