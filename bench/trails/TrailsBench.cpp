// What recording the trails costs a step at 65,535 bodies, a disc galaxy
// whose stars go round its centre:
//
//   EveryThirtySecond  a sample every 32 steps, as the recorder once sampled:
//                      the yardstick
//   ByTime             the recorder as it samples now, by the simulated time
//                      of the steps, at steps far shorter than the interval
//                      (1 s), about 1/20 of it (1e12 s) and longer (1e14 s:
//                      a sample every step, the dearest case)
//   Driver             the driver's steps with approximate forces, trails off
//                      (0) and on (1): the galaxy at its example's step, a
//                      sample every step, and the window's largest lattice
//                      at the start's step of a second
#include <benchmark/benchmark.h>

#include "driver/GSystemThread.h"
#include "engine/DiscGalaxy.h"
#include "engine/TrailRecorder.h"
#include "shared/Scenes.h"

#include <chrono>
#include <cmath>
#include <memory>

namespace {

constexpr std::int32_t Stars = 65534; // and the centre's mass: 65,535 bodies

std::unique_ptr<TGSystem> Galaxy()
{
    auto System = std::make_unique<TGSystem>();
    CreateDiscGalaxy(*System, Stars);
    return System;
}

void EveryThirtySecond(benchmark::State& State)
{
    auto System = Galaxy();
    TTrailRecorder Trails;
    Trails.SetRecording(true);
    Trails.Sample(System->Objects); // the layout, once
    int Count = 0;
    for (auto _ : State) {
        if (++Count == 32) {
            Count = 0;
            Trails.Sample(System->Objects);
        }
        benchmark::DoNotOptimize(Count);
    }
}

void ByTime(benchmark::State& State)
{
    auto System = Galaxy();
    TTrailRecorder Trails;
    Trails.SetRecording(true);
    Trails.Sample(System->Objects);
    std::vector<double> Scratch;
    State.counters["interval s"] = TTrailRecorder::SampleInterval(System->Objects, Scratch);
    const double Step = std::pow(10.0, static_cast<double>(State.range(0)));
    double Elapsed = 0.0;
    for (auto _ : State) {
        Elapsed += Step;
        Trails.AfterStep(System->Objects, Elapsed);
    }
}

// Scene 0: the galaxy at the example's step of 6e13 s, longer than the
// interval (a sample every step); scene 1: the window's largest lattice at
// its start step of 1 s, far shorter.
void Driver(benchmark::State& State)
{
    std::unique_ptr<TGSystem> System;
    if (State.range(0) == 0) {
        System = Galaxy();
    } else {
        System = std::make_unique<TGSystem>();
        System->CreateCube(65535, BenchSpacing, BenchMass, BenchMass, BenchDiameter, BenchDiameter);
    }
    auto* Driver = new TGSystemThread(true, 0, std::move(System));
    Driver->SetForces(TForceKind::Tree);
    Driver->SetTimeStep(State.range(0) == 0 ? 6e13 : 1.0);
    Driver->SetTrailRecording(State.range(1) != 0);
    for (auto _ : State)
        Driver->RunSteps(1);
    if (!Driver->LastError().empty())
        State.SkipWithError(Driver->LastError().c_str());
    Driver->Terminate();
    TGSystemThread::WaitAllReleased(std::chrono::seconds(60));
}

} // namespace

BENCHMARK(EveryThirtySecond)->Unit(benchmark::kMicrosecond);
BENCHMARK(ByTime)->ArgName("log10 step")->Arg(0)->Arg(12)->Arg(14)->Unit(benchmark::kMicrosecond);
BENCHMARK(Driver)
    ->ArgNames({"scene", "trails"})
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
