// The progress of kelvara-cli run on standard error: on a terminal one line
// that is rewritten in place, elsewhere (with --progress) a line per update,
// so that a log file holds no carriage returns. Standard output is left to
// the summary, which scripts read.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

struct TProgress {
    std::uint64_t Steps = 0;      // reached so far
    std::uint64_t TotalSteps = 0; // the run's end
    double SimulatedTime = 0.0;   // s
    double StepsPerSecond = 0.0;  // 0 while not yet measured
    std::int32_t Bodies = 0;
    const char* Unit = "step"; // what is counted: a step of a run, a frame of a render
};

// A run up to a simulated time: that time, and the simulated seconds per
// second of wall clock so far (0 while not yet measured).
struct TTimeTarget {
    double Time = 0.0;
    double SimulatedPerSecond = 0.0;
};

// "step 1200 of 5000 (24.0 %), simulated time 2.4e+06 s, 1523.4 steps/s,
// 398 bodies, 2.5 s left"; the time left reads "?" while the rate is unknown.
// Up to a simulated time, whose steps are not known in advance: "simulated
// time 2.4e+06 of 1e+07 s (24.0 %), step 1200, 1523.4 steps/s, 398 bodies,
// 7.9 s left".
std::string ProgressText(const TProgress& Progress, const std::optional<TTimeTarget>& Target = std::nullopt);
// Seconds as a person reads a duration: "42 s", "12 min 05 s", "3 h 07 min".
std::string DurationText(double Seconds);

class TProgressLine {
public:
    // Enabled: print at all; InPlace: rewrite one line (a terminal).
    TProgressLine(bool Enabled, bool InPlace, std::FILE* To = stderr) : Enabled(Enabled), InPlace(InPlace), To(To) { }
    // Prints Progress unless the last line is less than a quarter of a
    // second old (or Always).
    void Show(const TProgress& Progress, bool Always = false, const std::optional<TTimeTarget>& Target = std::nullopt);
    // Ends the line in place with a line break, so later output starts on
    // a line of its own.
    void Finish();

private:
    using TClock = std::chrono::steady_clock;
    bool Enabled;
    bool InPlace;
    std::FILE* To;
    bool Shown = false;
    TClock::time_point Last;
};
