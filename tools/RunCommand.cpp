// kelvara-cli run: builds or reads a start scenario, lets a driver take an
// exact number of steps (or step up to a simulated time) with the chosen
// method and thread count, and writes the result and how well the energy
// was kept.
#include "Commands.h"

#include "Conservation.h"
#include "DriverGuard.h"
#include "GSystemThread.h"
#include "RunOptions.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

double TotalEnergy(const TGSystem& System)
{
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
    std::unique_ptr<TGSystem> Start = BuildStart(Options);
    TakeFileSettings(Options, Start->Settings);
    const std::int32_t StartCount = Start->GetCount();
    const double StartEnergy = TotalEnergy(*Start);

    TDriverGuard Driver(new TGSystemThread(true, Options.Threads, std::move(Start)));
    Driver->SetTimeStep(Options.TimeStep);
    Driver->SetIntegrator(Options.Integrator);
    Driver->SetTolerance(Options.Tolerance);
    const auto Begin = std::chrono::steady_clock::now();
    if (Options.Until)
        Driver->RunUntil(*Options.Until);
    else
        Driver->RunSteps(Options.Steps);
    const std::chrono::duration<double> Wall = std::chrono::steady_clock::now() - Begin;

    // The driver is parked now: the bodies are ours to read.
    const std::string Error = Driver->LastError();
    if (!Error.empty())
        throw std::runtime_error("a calculation step failed: " + Error);
    const TGSystem& System = *Driver->System();
    WriteResults(System, Options);

    const std::uint64_t Steps = Driver->GetStepCount();
    std::printf("bodies %d -> %d, steps %llu, simulated time %.17g s, %.1f steps/s\n", StartCount, System.GetCount(),
                static_cast<unsigned long long>(Steps), Driver->GetElapsedTime(), StepRate(Steps, Wall.count()));
    // Relative to the start's energy; merges lose energy by nature.
    const double EndEnergy = TotalEnergy(System);
    std::printf("relative energy error %.3e, energy %.17g J -> %.17g J, method %s, force evaluations %llu\n",
                (EndEnergy - StartEnergy) / std::abs(StartEnergy), StartEnergy, EndEnergy,
                std::string(IntegratorName(Options.Integrator)).c_str(),
                static_cast<unsigned long long>(Driver->GetForceEvaluations()));
    return 0;
}
