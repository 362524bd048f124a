// kelvara-cli run: builds or reads a start scenario (or a checkpoint), lets a
// driver take an exact number of steps with the chosen thread count, and
// writes the result.
#include "Commands.h"

#include "ChunkedRun.h"
#include "DriverGuard.h"
#include "GSystemThread.h"
#include "RunOptions.h"
#include "StopSignals.h"

#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

int RunCommand(TCliArgs& Args)
{
    const TRunOptions Options = ParseRunOptions(Args);
    if (Options.Mpi) {
#ifdef KELVARA_WITH_MPI
        return MpiRun(Options);
#else
        throw TUsageError("--mpi is not available: this kelvara-cli was built without MPI "
                          "(install libopenmpi-dev, then configure and build again)");
#endif
    }
    TStartPoint Start = StartOfRun(Options);
    const std::int32_t StartCount = Start.System->GetCount();

    TDriverGuard Driver(new TGSystemThread(true, Options.Threads, std::move(Start.System)));
    Driver->SetTimeStep(Start.State.TimeStep);
    Driver->SetElapsedTime(Start.State.ElapsedTime);
    if (Options.Control.CheckpointPath)
        CatchStopSignals();
    const TRunOutcome Outcome = RunInChunks(*Driver, Options, Start.State, nullptr, true);

    // The driver is parked now: the bodies are ours to read.
    if (Outcome.WriteError)
        throw std::runtime_error(*Outcome.WriteError);
    const std::string Error = Driver->LastError();
    if (!Error.empty())
        throw std::runtime_error("a calculation step failed: " + Error);
    if (Outcome.Stopped)
        return ReportStop(Outcome, Options);
    const TGSystem& System = *Driver->System();
    WriteResults(System, Options);

    std::printf("bodies %d -> %d, steps %llu, simulated time %.17g s, %.1f steps/s\n", StartCount, System.GetCount(),
                static_cast<unsigned long long>(Outcome.Steps), Driver->GetElapsedTime(),
                StepRate(Outcome.StepsHere, Outcome.Seconds));
    return 0;
}
