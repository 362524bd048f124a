// The tree's forces on the benchmark lattice and on a disc galaxy:
//
//   Evaluation/<scene>/<bodies>/<theta x 10>
//                one force evaluation on one core: the tree built, every
//                group walked and summed, the contacts found (CPU time is
//                what counts on a busy machine). Counters: evaluations per
//                second, and for up to 65,535 bodies the relative force
//                error against the exact forces at the median and the 99th
//                percentile (measured once, outside the timing)
//   Driver/<scene>/<bodies>/<threads>/<method>
//                whole steps of the driver with approximate forces (theta
//                0.5): the build and the force phase shared by the threads,
//                the contact pass, and the move phase (method 0, the
//                default step) or leapfrog's drifts and kicks (method 1)
//
// Scenes: 0 the benchmark lattice (one astronomical unit apart, forces that
// nearly cancel inside), 1 a self-gravitating disc galaxy.
#include <benchmark/benchmark.h>

#include "shared/BenchProtocol.h"
#include "engine/DiscGalaxy.h"
#include "engine/ForceTree.h"
#include "engine/ForceTreeKernels.h"
#include "driver/GSystemThread.h"
#include "shared/Scenes.h"
#include "engine/TreeError.h"

#include <chrono>
#include <memory>

namespace {

std::unique_ptr<TGSystem> Scene(std::int64_t Kind, std::int64_t Bodies)
{
    auto System = std::make_unique<TGSystem>();
    if (Kind == 0)
        System->CreateCube(static_cast<std::int32_t>(Bodies), BenchSpacing, BenchMass, BenchMass, BenchDiameter,
                           BenchDiameter);
    else
        CreateDiscGalaxy(*System, static_cast<std::int32_t>(Bodies - 1));
    return System;
}

void Evaluation(benchmark::State& State)
{
    const double Theta = static_cast<double>(State.range(2)) / 10.0;
    auto System = Scene(State.range(0), State.range(1));
    TForceTree Tree;
    for (auto _ : State) {
        Tree.Build(System->Objects, Theta);
        Tree.ForcesRange(System->Objects, 0, System->GetCount());
    }
    State.counters["evaluations/s"] = benchmark::Counter(static_cast<double>(State.iterations()),
                                                         benchmark::Counter::kIsRate);
    State.counters["cells"] = Tree.CellCount();
    if (State.range(1) <= 65535) {
        const TForceError Error = MeasureForceError(*System, Theta);
        State.counters["error median"] = Error.Median;
        State.counters["error p99"] = Error.Percentile99;
    }
}

void Driver(benchmark::State& State)
{
    auto* Driver = new TGSystemThread(true, static_cast<std::int32_t>(State.range(2)),
                                      Scene(State.range(0), State.range(1)));
    Driver->SetForces(TForceKind::Tree);
    if (State.range(3) == 1)
        Driver->SetIntegrator(TIntegratorKind::Leapfrog);
    // A step short enough that the bodies barely move over the measurement.
    Driver->SetTimeStep(1.0);
    for (auto _ : State)
        Driver->RunSteps(1);
    if (!Driver->LastError().empty())
        State.SkipWithError(Driver->LastError().c_str());
    Driver->Terminate();
    TGSystemThread::WaitAllReleased(std::chrono::seconds(60));
    State.counters["steps/s"] = benchmark::Counter(static_cast<double>(State.iterations()),
                                                   benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(Evaluation)
    ->ArgNames({"scene", "bodies", "theta10"})
    ->ArgsProduct({{0, 1}, {10000, 65535, 100000, 1000000}, {5}})
    ->ArgsProduct({{0, 1}, {65535}, {3, 7, 10}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Driver)
    ->ArgNames({"scene", "bodies", "threads", "method"})
    ->ArgsProduct({{0, 1}, {10000, 65535, 100000, 1000000}, {1, 2}, {0}})
    ->ArgsProduct({{0, 1}, {65535}, {0, 1, 2, 4, 6, 8, 15}, {1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

int main(int Argc, char** Argv)
{
    benchmark::Initialize(&Argc, Argv);
    benchmark::AddCustomContext("tree kernel unit", TreeKernelTargetName());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
