// kelvara-cli run: builds or reads a start scenario (or a checkpoint), lets a
// driver take an exact number of steps (or step up to a simulated time) with
// the chosen method and thread count, and writes the result and how well the
// energy was kept.
#include "tools/Commands.h"

#include "tools/ChunkedRun.h"
#include "engine/Conservation.h"
#include "driver/DriverGuard.h"
#include "driver/GSystemThread.h"
#include "tools/RunOptions.h"
#include "tools/RunStart.h"
#include "tools/StopSignals.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

// The energy is a sum over all pairs: beyond this many bodies it would take
// longer than the run it reports on.
constexpr std::int32_t MaxEnergyBodies = 1 << 17;

double TotalEnergy(const TGSystem& System)
{
    if (System.GetCount() > MaxEnergyBodies)
        return std::numeric_limits<double>::quiet_NaN();
    return ComputeConservation(TakeConservationInput(System)).Energy();
}

} // namespace

int RunCommand(TCliArgs& Args)
{
    TRunOptions Options = ParseRunOptions(Args);
    if (Options.Mpi) {
#ifdef KELVARA_WITH_MPI
        return MpiRun(Options);
#else
        throw TUsageError("--mpi is not available in kelvara-cli: MPI runs need the MPI runner kelvara-cli-mpi "
                          "(Debian package kelvara-mpi), started by mpirun");
#endif
    }
    const std::unique_ptr<TFileLock> Claim = PrepareOutputs(Options);
    TStartPoint Start = StartOfRun(Options);
    SettleStart(Options, Start);
    const std::int32_t StartCount = Start.System->GetCount();
    const double StartEnergy = TotalEnergy(*Start.System);

    TDriverGuard Driver(new TGSystemThread(true, Options.Threads, std::move(Start.System)));
    Driver->SetPublishing(false); // nothing draws the bodies here
    TakeStart(*Driver, Options.Control, Start.State);
    if (Options.Control.CheckpointPath)
        CatchStopSignals();
    const TRunOutcome Outcome = RunInChunks(*Driver, Options, Start.State, nullptr, true);

    // The driver is parked now: the bodies are ours to read.
    if (Outcome.WriteError)
        throw std::runtime_error(*Outcome.WriteError);
    const std::string Error = Driver->LastError();
    if (!Error.empty())
        throw std::runtime_error("a calculation step failed: " + Error);
    if (Outcome.Overflow)
        throw std::runtime_error(OverflowText(Outcome) + "; nothing was written");
    if (Outcome.Stopped)
        return ReportStop(Outcome, Options);
    const TGSystem& System = *Driver->System();
    WriteResultsOrKeep(System, Options, RunStateOf(*Driver, false), Options.Control.CheckpointPath.has_value());

    std::printf("bodies %d -> %d, steps %llu, simulated time %.17g s, %.1f steps/s\n", StartCount, System.GetCount(),
                static_cast<unsigned long long>(Outcome.Steps), Driver->GetElapsedTime(),
                StepRate(Outcome.StepsHere, Outcome.Seconds));
    // Relative to the start's energy; merges lose energy by nature.
    const double EndEnergy = TotalEnergy(System);
    if (std::isnan(StartEnergy))
        std::printf("energy not summed above %d bodies, method %s, force evaluations %llu\n", MaxEnergyBodies,
                    std::string(IntegratorName(Options.Integrator)).c_str(),
                    static_cast<unsigned long long>(Driver->GetForceEvaluations()));
    else
        std::printf("relative energy error %.3e, energy %.17g J -> %.17g J, method %s, force evaluations %llu\n",
                    (EndEnergy - StartEnergy) / std::abs(StartEnergy), StartEnergy, EndEnergy,
                    std::string(IntegratorName(Options.Integrator)).c_str(),
                    static_cast<unsigned long long>(Driver->GetForceEvaluations()));
    if (Options.Forces == TForceKind::Tree)
        std::printf("forces tree, theta %g\n", Options.Theta);
    if (Options.Softening > 0.0)
        std::printf("softening %g m\n", Options.Softening);
    return 0;
}
