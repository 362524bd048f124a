// The options of kelvara-cli run that keep a long run safe and visible:
// checkpoints, resuming from one, and the progress line.
#pragma once

#include "tools/CliArgs.h"

#include <cstdint>
#include <optional>
#include <string>

enum class TProgressMode { Auto, On, Off }; // Auto: on when standard error is a terminal

struct TRunControl {
    std::optional<std::string> CheckpointPath;
    double EverySeconds = 0.0;    // wall clock; 0 for none
    std::uint64_t EverySteps = 0; // 0 for none
    std::optional<std::string> ResumePath;
    TProgressMode Progress = TProgressMode::Auto;
};

// Takes Arg (and its values from Args) when it is one of these options;
// returns false for any other argument.
bool TakeRunControlOption(const std::string& Arg, TCliArgs& Args, TRunControl& Control);
// Throws TUsageError for options that only make sense with others.
void CheckRunControl(const TRunControl& Control);
