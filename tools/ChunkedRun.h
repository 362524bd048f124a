// The stepping of kelvara-cli run, on one machine or on every rank of an MPI
// job: the driver takes the steps in chunks (StepChunks.h), and between two
// chunks, with the driver parked at a step boundary, the run writes the
// checkpoints that are due, shows its progress and looks for a stop signal.
// A checkpoint's bytes are made while the driver is parked and written on a
// thread of their own while it steps on.
//
// Checkpoints: one at the start (so that a bad path fails before any step and
// a run killed at once can still be resumed), then every EverySteps steps
// counted from step 0 (so a resumed run keeps the schedule), every
// EverySeconds of wall clock, at the end, and when a signal stops the run.
#pragma once

#include "files/Checkpoint.h"
#include "driver/GSystemThread.h"
#include "tools/RunOptions.h"

#include <cstdint>
#include <optional>
#include <string>

// What the processes of a run decide together at a chunk boundary.
struct TChunkDecision {
    std::uint64_t Steps = 0; // the next chunk; 0 ends the run
    bool Checkpoint = false;
    bool Stop = false;
};

// How the ranks of an MPI job agree: the first rank's chunk and checkpoint
// choice hold for all (it alone writes and keeps the clock), and a stop
// asked for on any rank stops all. One process alone agrees with itself.
class TChunkAgreement {
public:
    virtual ~TChunkAgreement() = default;
    virtual TChunkDecision Agree(const TChunkDecision& Mine) = 0;
};

struct TRunOutcome {
    std::uint64_t Steps = 0;     // the step the run has reached
    std::uint64_t StepsHere = 0; // steps taken by this process
    double Seconds = 0.0;        // wall clock of the stepping
    bool Stopped = false;        // by a signal (on any rank) or a failed write
    int Signal = 0;              // the signal this process caught, or 0
    std::optional<std::string> WriteError;
};

// Steps Driver (parked, with Start's bodies, time step and elapsed time) up
// to Options.Steps. Writes writes checkpoints and shows progress (rank 0, or
// the one process). Ends early after a failed step (the driver's LastError)
// or a stop signal, or when a checkpoint cannot be written.
TRunOutcome RunInChunks(TGSystemThread& Driver, const TRunOptions& Options, const TRunState& Start,
                        TChunkAgreement* Ranks, bool Writes);
// A run stopped by a signal: one line on standard error saying where it
// stopped and where its checkpoint is; returns the exit status, 128 plus the
// signal's number as a shell reports a process the signal ended.
int ReportStop(const TRunOutcome& Outcome, const TRunOptions& Options);
