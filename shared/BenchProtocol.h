// What the benchmark measures, shared by the window KelvaraBench and the
// headless `kelvara-cli bench`: the thread settings and body counts it offers
// and the texts of its items and result lines. The lattice it measures on is
// in Scenes.h.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

// Thread counts in the order a run measures them; 0 is the optimised
// single-thread step, n >= 1 the phased step on n threads.
inline constexpr std::array<std::int32_t, 10> ThreadSettings{0, 1, 2, 3, 4, 6, 8, 10, 12, 16};
inline constexpr std::array<std::uint16_t, 5> BodyCounts{25, 100, 400, 1600, 6400};

// lupdate reads this header with the windows' sources and finds the texts
// below by this mark; without Qt it is the text itself (spelt as Qt spells
// it, so that Qt's own definition, included before or after, is the same).
#ifndef QT_TRANSLATE_NOOP
#define QT_TRANSLATE_NOOP(scope, x) x
#endif

// The German texts of the items and the result line, the only place they are
// written: the protocol fills them in as they are, the window translates them
// first (context "BenchProtocol"). %1, %2, %3 are the values to fill in.
namespace BenchTexts {
inline constexpr char Context[] = "BenchProtocol";
inline constexpr const char* OneThreadOptimised = QT_TRANSLATE_NOOP("BenchProtocol", "1 Thread opt.");
inline constexpr const char* OneThread = QT_TRANSLATE_NOOP("BenchProtocol", "1 Thread");
inline constexpr const char* Threads = QT_TRANSLATE_NOOP("BenchProtocol", "%1 Threads");
inline constexpr const char* Bodies = QT_TRANSLATE_NOOP("BenchProtocol", "%1 MasseObjekte");
inline constexpr const char* ResultLine = QT_TRANSLATE_NOOP("BenchProtocol", "%1: %2 Calcs/s (%3)");
} // namespace BenchTexts

// The text of a thread setting: OneThreadOptimised for 0, OneThread for 1,
// otherwise Threads.
const char* ThreadSettingPattern(std::int32_t ThreadCount);

// "1 Thread opt." for 0, "1 Thread" for 1, otherwise "n Threads".
std::string ThreadSettingText(std::int32_t ThreadCount);

// "400 MasseObjekte"
std::string BodyCountText(std::int32_t BodyCount);

// "400 MasseObjekte: 97.0 Calcs/s (4 Threads)". RateText is the rate already
// written with one decimal, so the window can use the user's decimal separator.
std::string FormatResultLine(std::int32_t ThreadCount, std::int32_t BodyCount, std::string_view RateText);

// How well Threads threads share the work: the rate they reach against
// Threads times the rate of one thread in the phased step (any rate that
// counts the same work: pairs or steps per second). 1 is perfect.
double ThreadEfficiency(double Rate, std::int32_t Threads, double OneThreadRate);

// Value with Decimals (0 or more) places and '.', whatever the process locale: "97.0".
// Non-finite values give "NaN", "INF" or "-INF".
std::string FormatFixedC(double Value, int Decimals);
