// The stepping of kelvara-cli run, on one machine or on every rank of an MPI
// job: the driver takes the steps in chunks (StepChunks.h), and between two
// chunks, with the driver parked at a step boundary, the run writes the
// checkpoints that are due, shows its progress and looks for a stop signal.
// A checkpoint's bytes are made while the driver is parked and written on a
// thread of their own while it steps on.
//
// A run up to a simulated time (--until) goes the same way, with the driver's
// time limit set: a chunk then ends early where the last step lands on it.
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
    int Signal = 0; // the stop signal caught: by the first rank that caught one
};

// How the ranks of an MPI job agree: the first rank's chunk and checkpoint
// choice hold for all (it alone writes and keeps the clock), and a stop
// asked for on any rank stops all, every rank ending with the status of the
// signal that the first rank to catch one caught. One process alone agrees
// with itself.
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
    int Signal = 0;              // the stop signal, as the ranks agreed on it, or 0
    std::optional<std::string> WriteError;
    // The bodies' numbers stopped being finite (an overflow): what and where.
    std::optional<std::string> Overflow;
};

// Where the run on Driver (parked) stands, for a checkpoint: the driver's
// run state with the kind of step it takes, alone or Shared (MPI).
TRunState RunStateOf(const TGSystemThread& Driver, bool Shared);

// The first body with a number that is not finite, as a sentence, or nothing.
std::optional<std::string> FirstNonFinite(const TGSystem& System);

// Steps Driver (parked, with Start's bodies, having taken Start) up
// to Options.Steps, or up to the time Options.Until. Writes writes
// checkpoints and shows progress (rank 0, or the one process). Ends early
// after a failed step (the driver's LastError), a stop signal, an overflow
// (no checkpoint of it is written), or when a checkpoint cannot be written.
TRunOutcome RunInChunks(TGSystemThread& Driver, const TRunOptions& Options, const TRunState& Start,
                        TChunkAgreement* Ranks, bool Writes);
// A run stopped by a signal: one line on standard error saying where it
// stopped and where its checkpoint is; returns the exit status, 128 plus the
// signal's number as a shell reports a process the signal ended.
int ReportStop(const TRunOutcome& Outcome, const TRunOptions& Options);

// The one line for a run whose bodies overflowed (Outcome.Overflow).
std::string OverflowText(const TRunOutcome& Outcome);

// Writes the results of the run that ended at End, with the bodies of
// System. When a result cannot be written, throws std::runtime_error saying
// so and where the bodies are kept: the run's own checkpoint (EndCheckpointed:
// it holds the end), or else a checkpoint written for the purpose to the
// folder for temporary files, from which --resume writes the results again.
void WriteResultsOrKeep(const TGSystem& System, const TRunOptions& Options, const TRunState& End, bool EndCheckpointed);
