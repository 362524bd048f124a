// The time series of kelvara-cli run (--series FILE.csv): one line of energy
// and momentum per sample, written as the run goes, so that a run killed at
// any moment leaves every line up to its last sample.
//
// A sample is taken at step 0, then every EverySteps steps (counted from
// step 0), or at the first step boundary at or after each multiple of
// EveryTime simulated seconds, and at the end of the run. A resumed run
// keeps the lines before its checkpoint's step, drops the ones a killed run
// wrote past it, and appends: the file ends as that of a run never stopped.
#pragma once

#include "tools/CliArgs.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

class TGSystem;

struct TSeriesOptions {
    std::optional<std::string> Path;
    std::uint64_t EverySteps = 0; // 0: not by steps
    double EveryTime = 0.0;       // simulated seconds; 0: not by time
    // An --every-steps belongs to whichever of --series and --checkpoint
    // came last before it.
    bool OwnsEverySteps = false;
};

// Takes Arg (and its value) when it is --series, --every-time, or an
// --every-steps that follows --series rather than --checkpoint; false for
// any other argument (noting a --checkpoint).
bool TakeSeriesOption(const std::string& Arg, TCliArgs& Args, TSeriesOptions& Series);
// Throws TUsageError for --every-time without --series, and for both ways of
// sampling at once.
void CheckSeriesOptions(const TSeriesOptions& Series);

inline constexpr const char* SeriesHeader = "step,time,bodies,energy,relative_energy_error,momentum_x,momentum_y";

// Without --every-steps or --every-time: about a thousand lines a run.
std::uint64_t DefaultSeriesSteps(std::uint64_t TotalSteps);

class TSeriesFile {
public:
    // Opens Options.Path for a run from FirstStep (0: a new run, which
    // replaces the file; else a resumed one) to TotalSteps. Refuses a
    // symbolic link and anything but a regular file, and, on resume, a file
    // whose first line is not the header. Throws std::runtime_error naming
    // the file.
    TSeriesFile(const TSeriesOptions& Options, std::uint64_t FirstStep, std::uint64_t TotalSteps);
    ~TSeriesFile();
    TSeriesFile(const TSeriesFile&) = delete;
    TSeriesFile& operator=(const TSeriesFile&) = delete;

    // Whether a sample is due at this step boundary.
    bool Due(std::uint64_t Step, double Time) const;
    // At most how many steps to take before the next boundary that may be
    // due; TimeStep is the last step's (0 when unknown), Adaptive whether it
    // changes from step to step.
    std::uint64_t StepsToNext(std::uint64_t Step, double Time, double TimeStep, bool Adaptive) const;
    // Writes the line of System at Step and Time and flushes it. Throws
    // std::runtime_error naming the file when it cannot be written.
    void Write(std::uint64_t Step, double Time, const TGSystem& System);

private:
    std::string Path;
    std::uint64_t EverySteps = 0;
    double EveryTime = 0.0;
    std::uint64_t TotalSteps = 0;
    std::FILE* Out = nullptr;
    std::optional<std::uint64_t> LastStep; // of the last line in the file
    double NextTime = 0.0;                 // EveryTime: the next multiple due
    std::optional<double> StartEnergy;     // of the line at step 0
};
