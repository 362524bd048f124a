// The options of kelvara-cli run that keep a long run safe and visible:
// checkpoints, resuming from one, and the progress line.
#pragma once

#include "tools/CliArgs.h"
#include "files/Checkpoint.h"
#include "driver/GSystemThread.h"
#include "engine/IntegratorKind.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

enum class TProgressMode { Auto, On, Off }; // Auto: on when standard error is a terminal

struct TRunControl {
    std::optional<std::string> CheckpointPath;
    double EverySeconds = 0.0;      // wall clock; 0 for none
    std::uint64_t EverySteps = 0;   // 0 for none
    std::optional<std::string> ResumePath;
    TProgressMode Progress = TProgressMode::Auto;
};

// Takes Arg (and its values from Args) when it is one of these options;
// returns false for any other argument.
bool TakeRunControlOption(const std::string& Arg, TCliArgs& Args, TRunControl& Control);
// Throws TUsageError for options that only make sense with others.
void CheckRunControl(const TRunControl& Control);

struct TRunOptions;

// Where a run starts: a new scenario at step 0, or a checkpoint.
struct TStartPoint {
    std::unique_ptr<TGSystem> System;
    TRunState State;
};

// The checkpoint of --resume, or the scenario of the options at step 0 with
// their time step. Throws std::runtime_error naming the file when the
// checkpoint is refused or does not fit the run: another method, time step,
// tolerance, forces or theta than it was written with, a step that would
// take another way than the one that wrote it, or numbers the command line
// refuses (a time step of 0 or less, a tolerance of 0 or less, a next step
// too small to move the time on). Throws TUsageError for a generated start
// beyond MaxStartMagnitude.
TStartPoint StartOfRun(const TRunOptions& Options);
// How the default method steps on Threads threads, alone or Shared with
// other processes (MPI): the kind a checkpoint records.
TStepKind StepKindOf(std::int32_t Threads, bool Shared);
// The method a checkpoint's run goes on with (an empty name: the default).
TIntegratorKind CheckpointIntegrator(const TRunState& State);

// The method of a run on Driver: a new run's with its tolerance, a resumed
// one's with the state its checkpoint carries. Throws std::runtime_error
// naming the checkpoint when that state does not fit its bodies.
void SetRunMethod(TGSystemThread& Driver, const TRunControl& Control, TIntegratorKind Method, double Tolerance,
                  const TRunState& State);
