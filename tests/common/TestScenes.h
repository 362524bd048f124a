// What several test programs share beside the scenes themselves (Scenes.h):
// the phased step as the driver runs it, and how much a sanitizer build
// scales loops down.
#pragma once

#include "engine/GSystem.h"
#include "shared/Scenes.h"

#include <cstdint>

// Sanitizer builds run many times slower; loops scale down with these.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr bool SlowBuild = true;
#else
inline constexpr bool SlowBuild = false;
#endif
inline constexpr int SlowBuildDivisor = SlowBuild ? 10 : 1;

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
