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
// checkpoint is refused or does not fit the run.
TStartPoint StartOfRun(const TRunOptions& Options);
// A new run's state: step 0 at time 0, and the options' time step, method,
// tolerance, forces and theta.
TRunState NewRunState(const TRunOptions& Options);

// Hands the start's state to Driver (parked): a new run's, or the one its
// checkpoint carries. Throws std::runtime_error naming the checkpoint when
// the method's state does not fit its bodies.
void TakeStart(TGSystemThread& Driver, const TRunControl& Control, const TRunState& State);
