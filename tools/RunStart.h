// Where a run of kelvara-cli starts: a new scenario at step 0, or the
// checkpoint of --resume, and the run state the driver takes from it.
#pragma once

#include "driver/GSystemThread.h"
#include "files/Checkpoint.h"
#include "tools/RunControl.h"

#include <memory>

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
// A new run's state: step 0 at time 0, and the options' time step, method,
// tolerance, forces and theta.
TRunState NewRunState(const TRunOptions& Options);

// Settles what the run goes on with: a new run takes the start file's
// settings where the options say nothing and its run state from them; a
// resumed one takes its method, forces, theta, softening, largest step and
// time step into the options. The bodies get the softening, so that their
// energy before the first step is the one the steps keep.
void SettleStart(TRunOptions& Options, TStartPoint& Start);

// Hands the start's state to Driver (parked): a new run's, or the one its
// checkpoint carries. Throws std::runtime_error naming the checkpoint when
// the method's state does not fit its bodies.
void TakeStart(TGSystemThread& Driver, const TRunControl& Control, const TRunState& State);
