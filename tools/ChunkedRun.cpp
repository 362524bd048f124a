/*
 * Runs a simulation as a series of chunks and does all other work between them, while the driver
 * is parked: checkpoints, samples for the series file, the progress line, and the check for a stop
 * signal. At the top of each pass a process proposes how to go on, and with several ranks Agree
 * turns the proposals into one decision that all follow. Write errors are stored in the outcome
 * instead of thrown, so that they too end the run through that decision. The remaining functions
 * word an overflow or a stop for the user and save the bodies when the results cannot be written.
 */
#include "tools/ChunkedRun.h"

#include "engine/NumberText.h"
#include "files/BackgroundWriter.h"
#include "files/FileBytes.h"
#include "files/PrintableText.h"
#include "tools/ProgressLine.h"
#include "tools/RunStart.h"
#include "tools/SeriesFile.h"
#include "tools/StepChunks.h"
#include "tools/StopSignals.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <limits>
#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

double SecondsSince(TClock::time_point Then)
{
    return std::chrono::duration<double>(TClock::now() - Then).count();
}

bool ProgressWanted(TProgressMode Mode)
{
    return Mode == TProgressMode::On || (Mode == TProgressMode::Auto && ::isatty(STDERR_FILENO) != 0);
}

} // namespace

TRunState RunStateOf(const TGSystemThread& Driver, bool Shared)
{
    TRunState State = Driver.RunState();
    State.Step = StepKindOf(Driver.GetThreadCount(), Shared);
    return State;
}

// Looks at the forces as well as the state, and stops at the first bad value, mass before diameter
// and so on. Bodies are numbered from 1 in the text, so index 1 is reported as body 2.
std::optional<std::string> FirstNonFinite(const TGSystem& System)
{
    for (std::int32_t I = 0; I < System.GetCount(); ++I) {
        const TMasseObjekt& B = *System.GetObject(I);
        const struct {
            const char* Name;
            double Value;
        } Fields[] = {{"mass", B.Mass},      {"diameter", B.Diameter}, {"position x", B.PosX}, {"position y", B.PosY},
                      {"speed x", B.SpeedX}, {"speed y", B.SpeedY},    {"force x", B.ForceX},  {"force y", B.ForceY}};
        for (const auto& Field : Fields)
            if (!std::isfinite(Field.Value))
                return "body " + std::to_string(I + 1) + " ('" + PrintableText(B.Name) + "') has a " + Field.Name +
                       " of " + FormatGeneral(Field.Value);
    }
    return std::nullopt;
}

// Outcome.Overflow must be set. The check runs once a chunk, hence "by step": an overflow at step
// 1201 in a chunk from 1000 to 1500 is reported with 1500.
std::string OverflowText(const TRunOutcome& Outcome)
{
    return "the bodies' numbers overflowed by step " + std::to_string(Outcome.Steps) + ": " + *Outcome.Overflow +
           " (the time step or the start values are too large for double precision)";
}

// Returns only when the results are written; a failure ends in an exception that also says where
// the bodies are. EndCheckpointed may be true only if a checkpoint path is set, since the path is
// then read unchecked.
void WriteResultsOrKeep(const TGSystem& System, const TRunOptions& Options, const TRunState& End, bool EndCheckpointed)
{
    try {
        WriteResults(System, Options);
        return;
    } catch (const std::exception& Error) {
        // The step count already reached is named as the goal, so the resumed run has no steps
        // left to take and goes on to the results.
        const std::string Again = " --steps " + std::to_string(End.Steps) + " writes the results again";
        if (EndCheckpointed)
            throw std::runtime_error(std::string(Error.what()) + "; the bodies at the end are in the checkpoint " +
                                     *Options.Control.CheckpointPath + ": --resume " + *Options.Control.CheckpointPath +
                                     Again);
        const std::string Kept =
            (std::filesystem::temp_directory_path() / ("kelvara-cli-" + std::to_string(::getpid()) + ".ckpt")).string();
        try {
            WriteFileAtomically(Kept, CheckpointBytes(System, End));
        } catch (const std::exception& Also) {
            throw std::runtime_error(std::string(Error.what()) + "; keeping the bodies failed as well: " + Also.what());
        }
        throw std::runtime_error(std::string(Error.what()) + "; the bodies at the end are kept in the checkpoint " +
                                 Kept + ": --resume " + Kept + Again);
    }
}

int ReportStop(const TRunOutcome& Outcome, const TRunOptions& Options)
{
    const char* Name = Outcome.Signal == SIGINT ? "SIGINT" : Outcome.Signal == SIGTERM ? "SIGTERM" : "a signal";
    std::fprintf(stderr, "kelvara-cli run: stopped by %s at step %llu of %llu; continue with --resume %s\n", Name,
                 static_cast<unsigned long long>(Outcome.Steps), static_cast<unsigned long long>(Options.Steps),
                 Options.Control.CheckpointPath ? Options.Control.CheckpointPath->c_str() : "(no checkpoint)");
    // The shell's convention for a process ended by a signal: SIGINT (2) gives 130, SIGTERM (15)
    // gives 143.
    return 128 + Outcome.Signal;
}

TRunOutcome RunInChunks(TGSystemThread& Driver, const TRunOptions& Options, const TRunState& Start,
                        TChunkAgreement* Ranks, bool Writes)
{
    const TRunControl& Control = Options.Control;
    const bool Checkpoints = Control.CheckpointPath.has_value();
    TBackgroundWriter Writer;
    TProgressLine Progress(Writes && ProgressWanted(Control.Progress), ::isatty(STDERR_FILENO) != 0);
    TRunOutcome Outcome;
    Outcome.Steps = Start.Steps;

    // The driver is parked between chunks; it took the start's state, so its
    // step count is the run's.
    const auto Checkpoint = [&] {
        const TRunState State = RunStateOf(Driver, Ranks != nullptr);
        // The bytes are made here, while the driver is parked, so the next chunk cannot change
        // what is being written. The callback moves them out and can therefore deliver them once.
        auto Bytes = std::make_shared<std::string>(CheckpointBytes(*Driver.System(), State));
        Writer.Write(*Control.CheckpointPath, [Bytes] { return std::move(*Bytes); });
    };
    // The rate shown counts this call's progress alone: resumed at time 1000 and at 1500 after 10
    // seconds, it is 50 a second, not 150.
    const double StartTime = Driver.GetElapsedTime();
    const auto Show = [&](bool Always) {
        const TProgress Now{Outcome.Steps, Options.Steps, Driver.GetElapsedTime(),
                            Outcome.Seconds > 0.0 ? static_cast<double>(Outcome.StepsHere) / Outcome.Seconds : 0.0,
                            Driver.System()->GetCount()};
        std::optional<TTimeTarget> Target;
        if (Options.Until)
            Target = TTimeTarget{*Options.Until,
                                 Outcome.Seconds > 0.0 ? (Driver.GetElapsedTime() - StartTime) / Outcome.Seconds : 0.0};
        Progress.Show(Now, Always, Target);
    };
    // A run up to a time: the driver ends a chunk where it lands on it.
    const std::uint64_t Total = Options.Until ? std::numeric_limits<std::uint64_t>::max() : Options.Steps;
    // Written as "not below" so that a time that is not a number also ends the run.
    const auto Done = [&] { return Options.Until ? !(Driver.GetElapsedTime() < *Options.Until) : false; };
    if (Options.Until)
        Driver.SetTimeLimit(*Options.Until);

    // The start is written and waited for before any step, so a path that cannot be written stops
    // the run at the first decision.
    if (Checkpoints && Writes) {
        Checkpoint();
        Writer.Wait();
        Outcome.WriteError = Writer.TakeError();
    }
    std::unique_ptr<TSeriesFile> Series;
    const auto Sample = [&] {
        if (Series == nullptr || Outcome.WriteError || !Series->Due(Outcome.Steps, Driver.GetElapsedTime()))
            return;
        try {
            Series->Write(Outcome.Steps, Driver.GetElapsedTime(), *Driver.System());
        } catch (const std::exception& Error) {
            Outcome.WriteError = Error.what();
        }
    };
    if (Options.Series.Path && Writes && !Outcome.WriteError) {
        try {
            Series = std::make_unique<TSeriesFile>(Options.Series, Start.Steps, Options.Steps);
        } catch (const std::exception& Error) {
            Outcome.WriteError = Error.what();
        }
        // Offers the starting bodies as the first sample; if opening the file failed, Series is
        // null and this does nothing.
        Sample();
    }
    const auto Begin = TClock::now();
    auto LastCheckpoint = Begin;
    // The start counts as written, so a run that takes no step does not write the same checkpoint
    // twice.
    std::uint64_t LastWritten = Start.Steps;
    std::uint64_t Chunk = 0;
    double Rate = 0.0;
    Show(true);
    for (;;) {
        // Picks up the failure of a checkpoint handed over in an earlier pass; the first error is
        // the one kept.
        if (!Outcome.WriteError)
            Outcome.WriteError = Writer.TakeError();
        TChunkDecision Mine;
        Mine.Signal = StopSignal();
        Mine.Stop = Mine.Signal != 0 || Outcome.WriteError.has_value();
        Mine.Steps = Done() ? 0 : NextChunk(Outcome.Steps, Total, Control.EverySteps, Rate, Chunk);
        // The series can only shorten the chunk, so a 0 that means the end stays 0.
        if (Series != nullptr)
            Mine.Steps = std::min(Mine.Steps,
                                  Series->StepsToNext(Outcome.Steps, Driver.GetElapsedTime(), Driver.GetTimeStep(),
                                                      Driver.GetIntegrator() == TIntegratorKind::Ias15));
        // Counted in the run's own steps: with EverySteps 100, a run resumed at 250 is due at 300,
        // not at 350. The test for above 0 also keeps the remainder from dividing by zero.
        Mine.Checkpoint = (Control.EverySteps > 0 && Outcome.Steps % Control.EverySteps == 0) ||
                          (Control.EverySeconds > 0.0 && SecondsSince(LastCheckpoint) >= Control.EverySeconds);
        // Signals, clocks and write errors differ between processes, so from here on only the
        // agreed values decide.
        const TChunkDecision Agreed = Ranks != nullptr ? Ranks->Agree(Mine) : Mine;
        // Due by the schedule, or the last one: at the end or at a stop.
        if (Checkpoints && Writes && Outcome.Steps != LastWritten && !Outcome.WriteError &&
            (Agreed.Checkpoint || Agreed.Stop || Agreed.Steps == 0)) {
            Checkpoint();
            LastWritten = Outcome.Steps;
            LastCheckpoint = TClock::now();
        }
        if (Agreed.Stop || Agreed.Steps == 0) {
            Outcome.Stopped = Agreed.Stop;
            Outcome.Signal = Agreed.Signal;
            break;
        }
        Chunk = Agreed.Steps;
        const auto ChunkBegin = TClock::now();
        const std::uint64_t Before = Driver.GetStepCount();
        Driver.RunSteps(Chunk);
        const double Took = SecondsSince(ChunkBegin);
        // Leaves before the chunk is counted or checkpointed; the caller learns of the failure
        // from the driver's LastError.
        if (!Driver.LastError().empty())
            break;
        // Fewer than asked where the time limit ends the chunk.
        const std::uint64_t Taken = Driver.GetStepCount() - Before;
        Outcome.Steps += Taken;
        Outcome.StepsHere += Taken;
        // Every rank holds the same bodies, so every rank ends here alike.
        if ((Outcome.Overflow = FirstNonFinite(*Driver.System())))
            break;
        Rate = Took > 0.0 ? static_cast<double>(Taken) / Took : 0.0;
        Outcome.Seconds = SecondsSince(Begin);
        Sample();
        Show(false);
    }
    Outcome.Seconds = SecondsSince(Begin);
    // The driver outlives this call, and a limit left in place would cut later steps short.
    if (Options.Until)
        Driver.SetTimeLimit(std::numeric_limits<double>::infinity());
    Show(true);
    Progress.Finish();
    // The last checkpoint may still be on its way; without the wait its failure would be missed by
    // TakeError.
    Writer.Wait();
    if (!Outcome.WriteError)
        Outcome.WriteError = Writer.TakeError();
    return Outcome;
}
