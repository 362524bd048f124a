// The scenes that programs, benchmarks, tools and tests step, each built in
// one place: the benchmark's lattice, the settings window's lattice and
// spiral at its default fields, and a few variants that make bodies merge or
// keep them apart.
#pragma once

#include "engine/GSystem.h"

#include <cstdint>
#include <memory>

// Every body of a benchmark lattice is alike, so the work per step depends
// only on the body count: one astronomical unit apart, 1e29 kg, 1e9 m wide.
inline constexpr double BenchSpacing = AstronomicalUnit;
inline constexpr double BenchMass = 1e29;
inline constexpr double BenchDiameter = 1e9;

// Replaces the live bodies of System by a benchmark lattice of Count bodies;
// the backup stays as it was.
void CreateBenchCube(TGSystem& System, std::uint16_t Count);
std::unique_ptr<TGSystem> BenchCube(std::uint16_t Count);

// The settings window's generator fields at their defaults.
namespace WindowDefaults {
inline constexpr double Spacing = 1e9;                        // m
inline constexpr double Impulse = 1e3;                        // m/s
inline constexpr double MassMin = 1e25, MassMax = 1e29;       // kg
inline constexpr double DiameterMin = 1e8, DiameterMax = 1e9; // m
} // namespace WindowDefaults

// The settings window's lattice in place of System's bodies: neighbours
// close enough to merge soon.
void MakeWindowCube(TGSystem& System, std::uint16_t Count);
std::unique_ptr<TGSystem> WindowCube(std::uint16_t Count);

// The settings window's spiral in place of System's bodies.
void MakeWindowSpiral(TGSystem& System, std::uint16_t Count);
std::unique_ptr<TGSystem> WindowSpiral(std::uint16_t Count);

// The window's spiral with discs up to 3e9 m wide, overlapping their
// neighbours: merges from the first step on.
std::unique_ptr<TGSystem> MergingSpiral(std::uint16_t Count);

// The window's masses and sizes, one astronomical unit apart: nothing
// touches for a long time.
std::unique_ptr<TGSystem> WideCube(std::uint16_t Count);

// A crowd in which many discs overlap from the start and go on merging, some
// with negative diameters: the vector step hands over to the plain loop again
// and again, in every row block and tile position. The same bodies every time.
std::unique_ptr<TGSystem> Crowd(std::uint16_t Count);

// The Earth about the Sun alone, on its circular orbit of 1 AU, the Sun at
// rest: the two-body orbit of the few-bodies measurements.
std::unique_ptr<TGSystem> SunAndEarth();

// A star of a solar mass and Count - 1 planets of one to ten Earth masses on
// circular orbits from 0.4 AU outwards, each 1.05 times farther than the one
// before, at phases spread round the circle: a system dominated by one mass
// in which no planet pulls another nearly as hard as the star does. The same
// bodies every time.
std::unique_ptr<TGSystem> PlanetarySystem(std::uint16_t Count);
