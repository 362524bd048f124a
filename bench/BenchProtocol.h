// What the benchmark measures, shared by the window KelvaraBench and the
// headless `kelvara-cli bench`: the thread settings and body counts it offers,
// the lattice it measures on, and the text of one result line.
#pragma once

#include "GSystem.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Thread counts in the order a run measures them; 0 is the optimised
// single-thread step, n >= 1 the phased step on n threads.
inline constexpr std::array<std::int32_t, 10> ThreadSettings{0, 1, 2, 3, 4, 6, 8, 10, 12, 16};
inline constexpr std::array<std::uint16_t, 5> BodyCounts{25, 100, 400, 1600, 6400};

// Every body of a benchmark lattice is alike, so the work per step depends
// only on the body count: one astronomical unit apart, 1e29 kg, 1e9 m wide.
inline constexpr double BenchSpacing = AstronomicalUnit;
inline constexpr double BenchMass = 1e29;
inline constexpr double BenchDiameter = 1e9;

// Replaces the live bodies of System by a benchmark lattice of Count bodies;
// the backup stays as it was.
void CreateBenchCube(TGSystem& System, std::uint16_t Count);

// "1 Thread opt." for 0, "1 Thread" for 1, otherwise "n Threads".
std::string ThreadSettingText(std::int32_t ThreadCount);

// "400 MasseObjekte"
std::string BodyCountText(std::int32_t BodyCount);

// "400 MasseObjekte: 97.0 Calcs/s (4 Threads)". RateText is the rate already
// written with one decimal, so the window can use the user's decimal separator.
std::string FormatResultLine(std::int32_t ThreadCount, std::int32_t BodyCount, std::string_view RateText);

// Value with Decimals (0 or more) places and '.', whatever the process locale: "97.0".
// Non-finite values give "NaN", "INF" or "-INF".
std::string FormatFixedC(double Value, int Decimals);
