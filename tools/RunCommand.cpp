// kelvara-cli run: builds or reads a start scenario, lets a driver take an
// exact number of steps with the chosen thread count, and writes the result.
#include "Commands.h"

#include "DriverGuard.h"
#include "GSystemThread.h"
#include "RunOptions.h"

#include <chrono>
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
        throw TUsageError("--mpi is not available in kelvara-cli: MPI runs need the MPI runner kelvara-cli-mpi "
                          "(Debian package kelvara-mpi), started by mpirun");
#endif
    }
    std::unique_ptr<TGSystem> Start = BuildStart(Options);
    const std::int32_t StartCount = Start->GetCount();

    TDriverGuard Driver(new TGSystemThread(true, Options.Threads, std::move(Start)));
    Driver->SetTimeStep(Options.TimeStep);
    const auto Begin = std::chrono::steady_clock::now();
    Driver->RunSteps(Options.Steps);
    const std::chrono::duration<double> Wall = std::chrono::steady_clock::now() - Begin;

    // The driver is parked now: the bodies are ours to read.
    const std::string Error = Driver->LastError();
    if (!Error.empty())
        throw std::runtime_error("a calculation step failed: " + Error);
    const TGSystem& System = *Driver->System();
    WriteResults(System, Options);

    std::printf("bodies %d -> %d, steps %llu, simulated time %.17g s, %.1f steps/s\n", StartCount, System.GetCount(),
                static_cast<unsigned long long>(Options.Steps), Driver->GetElapsedTime(),
                StepRate(Options.Steps, Wall.count()));
    return 0;
}
