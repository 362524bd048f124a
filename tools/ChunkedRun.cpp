#include "tools/ChunkedRun.h"

#include "files/BackgroundWriter.h"
#include "tools/ProgressLine.h"
#include "tools/SeriesFile.h"
#include "tools/StepChunks.h"
#include "tools/StopSignals.h"

#include <algorithm>
#include <chrono>
#include <csignal>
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

int ReportStop(const TRunOutcome& Outcome, const TRunOptions& Options)
{
    const char* Name = Outcome.Signal == SIGINT ? "SIGINT" : Outcome.Signal == SIGTERM ? "SIGTERM" : "a signal";
    std::fprintf(stderr, "kelvara-cli run: stopped by %s at step %llu of %llu; continue with --resume %s\n", Name,
                 static_cast<unsigned long long>(Outcome.Steps), static_cast<unsigned long long>(Options.Steps),
                 Options.Control.CheckpointPath ? Options.Control.CheckpointPath->c_str() : "(no checkpoint)");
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

    TRunState State = Start;
    const auto Checkpoint = [&] {
        State.Steps = Outcome.Steps;
        State.ElapsedTime = Driver.GetElapsedTime();
        const TIntegratorKind Method = Driver.GetIntegrator();
        State.Integrator = Method == TIntegratorKind::Euler ? "" : std::string(IntegratorName(Method));
        State.IntegratorState = Driver.IntegratorState();
        State.Forces = Driver.GetForces();
        State.Theta = Driver.GetTheta();
        auto Bytes = std::make_shared<std::string>(CheckpointBytes(*Driver.System(), State));
        Writer.Write(*Control.CheckpointPath, [Bytes] { return std::move(*Bytes); });
    };
    const auto Show = [&](bool Always) {
        Progress.Show({Outcome.Steps, Options.Steps, Driver.GetElapsedTime(),
                       Outcome.Seconds > 0.0 ? static_cast<double>(Outcome.StepsHere) / Outcome.Seconds : 0.0,
                       Driver.System()->GetCount()},
                      Always);
    };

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
        Sample();
    }
    const auto Begin = TClock::now();
    auto LastCheckpoint = Begin;
    std::uint64_t LastWritten = Start.Steps;
    std::uint64_t Chunk = 0;
    double Rate = 0.0;
    Show(true);
    for (;;) {
        if (!Outcome.WriteError)
            Outcome.WriteError = Writer.TakeError();
        TChunkDecision Mine;
        Mine.Stop = StopSignal() != 0 || Outcome.WriteError.has_value();
        Mine.Steps = NextChunk(Outcome.Steps, Options.Steps, Control.EverySteps, Rate, Chunk);
        if (Series != nullptr)
            Mine.Steps = std::min(Mine.Steps, Series->StepsToNext(Outcome.Steps, Driver.GetElapsedTime(),
                                                                  Driver.GetTimeStep(),
                                                                  Driver.GetIntegrator() == TIntegratorKind::Ias15));
        Mine.Checkpoint = (Control.EverySteps > 0 && Outcome.Steps % Control.EverySteps == 0) ||
                          (Control.EverySeconds > 0.0 && SecondsSince(LastCheckpoint) >= Control.EverySeconds);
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
            Outcome.Signal = StopSignal();
            break;
        }
        Chunk = Agreed.Steps;
        const auto ChunkBegin = TClock::now();
        Driver.RunSteps(Chunk);
        const double Took = SecondsSince(ChunkBegin);
        if (!Driver.LastError().empty())
            break;
        Outcome.Steps += Chunk;
        Outcome.StepsHere += Chunk;
        Rate = Took > 0.0 ? static_cast<double>(Chunk) / Took : 0.0;
        Outcome.Seconds = SecondsSince(Begin);
        Sample();
        Show(false);
    }
    Outcome.Seconds = SecondsSince(Begin);
    Show(true);
    Progress.Finish();
    Writer.Wait();
    if (!Outcome.WriteError)
        Outcome.WriteError = Writer.TakeError();
    return Outcome;
}
