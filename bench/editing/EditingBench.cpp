// What the readouts and the undo history cost at many bodies, on the
// benchmark's lattice:
//
//   Conservation  the energy and momentum sum of a copy (every pair once),
//                 as the readout's worker runs it at most once a second
//   UndoSnapshot  one undo step of the live list and the backup: taking it,
//                 its bytes, and how many steps the history's budget keeps
//   UndoHistory   recording steps until the budget is full: the memory the
//                 process really holds for them (peak resident growth)
#include <benchmark/benchmark.h>

#include "engine/Conservation.h"
#include "engine/GSystem.h"
#include "shared/Scenes.h"
#include "engine/UndoHistory.h"

#include <sys/resource.h>

#include <cstdint>
#include <memory>

namespace {

std::unique_ptr<TGSystem> Lattice(std::int64_t Count)
{
    auto System = std::make_unique<TGSystem>();
    CreateBenchCube(*System, static_cast<std::uint16_t>(Count));
    System->SaveBackup();
    return System;
}

double PeakResidentBytes()
{
    rusage Usage{};
    getrusage(RUSAGE_SELF, &Usage);
    return static_cast<double>(Usage.ru_maxrss) * 1024.0;
}

void Conservation(benchmark::State& State)
{
    const auto System = Lattice(State.range(0));
    const TConservationInput Input = TakeConservationInput(*System);
    for (auto _ : State)
        benchmark::DoNotOptimize(ComputeConservation(Input));
    const double N = static_cast<double>(State.range(0));
    State.counters["pairs/s"] = benchmark::Counter(N * (N - 1.0) / 2.0 * static_cast<double>(State.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void UndoSnapshot(benchmark::State& State)
{
    const auto System = Lattice(State.range(0));
    std::size_t Bytes = 0;
    for (auto _ : State) {
        const TBodySnapshot Snapshot = TakeSnapshot(*System);
        Bytes = SnapshotBytes(Snapshot);
    }
    State.counters["bytes"] = static_cast<double>(Bytes);
    State.counters["steps kept"] = static_cast<double>(DefaultUndoBudget / Bytes);
}

void UndoHistoryFill(benchmark::State& State)
{
    const auto System = Lattice(State.range(0));
    const double Before = PeakResidentBytes();
    TUndoHistory History;
    for (auto _ : State) {
        History.Record(TakeSnapshot(*System));
    }
    State.counters["steps held"] = static_cast<double>(History.UndoCount());
    State.counters["history bytes"] = static_cast<double>(History.Bytes());
    State.counters["peak resident growth"] = PeakResidentBytes() - Before;
}

} // namespace

BENCHMARK(Conservation)->Arg(1000)->Arg(6400)->Arg(65535)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(UndoSnapshot)->Arg(1000)->Arg(65535)->Unit(benchmark::kMillisecond)->UseRealTime();
// More steps than the budget holds at 65,535 bodies, so the oldest are dropped.
BENCHMARK(UndoHistoryFill)->Arg(65535)->Iterations(40)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
