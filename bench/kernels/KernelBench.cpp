// Pair evaluations per second of the force kernels and of the two kinds of
// step, on the benchmark's lattice: the plain loops against the vector code on
// each unit of this machine (the best one first).
//
//   SingleStep   CalcStep, every pair once (N(N-1)/2 pairs a step)
//   ForceSlice   CalcForcesSlice(0, 1) over the whole system, every pair from
//                both sides (N(N-1) pairs); "Records" reads the bodies from
//                their records, "Prepared" from the copy PrepareStep gathers
//   PhasedStep   the shared step on 1 or 2 threads, with the workers spinning
//                on flags as the driver's do
#include <benchmark/benchmark.h>

#include "GSystem.h"
#include "GravityKernels.h"
#include "GravityReference.h"

#include <hwy/targets.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

namespace {

constexpr double AstronomicalUnit = 149597870691.0;
constexpr double TimeStep = 1.0;

std::unique_ptr<TGSystem> Lattice(std::int64_t Count)
{
    auto System = std::make_unique<TGSystem>();
    System->CreateCube(static_cast<std::uint16_t>(Count), AstronomicalUnit, 1e29, 1e29, 1e9, 1e9);
    return System;
}

void CpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#endif
}

// Chooses the plain loops (Target 0) or forces the vector code onto one unit
// for the lifetime of a benchmark.
class TUnitChoice {
public:
    explicit TUnitChoice(std::int64_t Target)
    {
        SetGravityReference(Target == 0);
        hwy::SetSupportedTargetsForTest(Target);
    }
    ~TUnitChoice()
    {
        SetGravityReference(false);
        hwy::SetSupportedTargetsForTest(0);
    }
};

void SetPairRate(benchmark::State& State, double PairsPerIteration)
{
    State.counters["pairs/s"] =
        benchmark::Counter(PairsPerIteration * static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
    State.counters["steps/s"] = benchmark::Counter(static_cast<double>(State.iterations()), benchmark::Counter::kIsRate);
}

void SingleStep(benchmark::State& State, std::int64_t Target)
{
    TUnitChoice Unit(Target);
    const std::int64_t N = State.range(0);
    auto System = Lattice(N);
    for (auto _ : State)
        System->CalcStep(TimeStep);
    if (System->GetCount() != N)
        State.SkipWithError("bodies merged");
    SetPairRate(State, static_cast<double>(N) * static_cast<double>(N - 1) / 2.0);
}

void ForceSlice(benchmark::State& State, std::int64_t Target, bool Prepare)
{
    TUnitChoice Unit(Target);
    const std::int64_t N = State.range(0);
    auto System = Lattice(N);
    for (auto _ : State) {
        if (Prepare)
            System->PrepareStep();
        System->CalcForcesSlice(0, 1);
        System->ResolveContacts();
    }
    SetPairRate(State, static_cast<double>(N) * static_cast<double>(N - 1));
}

// The phased step on Threads threads: this one and Threads - 1 workers, each
// with its own Busy flag on its own cache line, started by a store and
// awaited by spinning.
class TPhasePool {
public:
    explicit TPhasePool(std::int32_t Threads) : Count(Threads), Flags(new TFlag[static_cast<std::size_t>(Threads)])
    {
        for (std::int32_t K = 1; K < Count; ++K)
            Workers.emplace_back([this, K] { Loop(K); });
    }
    ~TPhasePool()
    {
        Stop.store(true, std::memory_order_relaxed);
        Start();
        for (std::thread& T : Workers)
            T.join();
    }
    TPhasePool(const TPhasePool&) = delete;
    TPhasePool& operator=(const TPhasePool&) = delete;

    void Step(TGSystem& S)
    {
        System = &S;
        S.PrepareStep();
        Moving = false;
        Start();
        S.CalcForcesSlice(0, Count);
        Await();
        S.ResolveContacts();
        Moving = true;
        Start();
        S.MoveSlice(0, Count, TimeStep);
        Await();
    }

private:
    struct alignas(64) TFlag {
        std::atomic<bool> Busy{false};
    };
    static_assert(sizeof(TFlag) == 64);

    const std::int32_t Count;
    std::unique_ptr<TFlag[]> Flags;
    std::vector<std::thread> Workers;
    std::atomic<bool> Stop{false};
    TGSystem* System = nullptr; // written before a phase starts, read in it
    bool Moving = false;

    void Start()
    {
        for (std::int32_t K = 1; K < Count; ++K)
            Flags[static_cast<std::size_t>(K)].Busy.store(true, std::memory_order_release);
    }
    void Await()
    {
        for (std::int32_t K = 1; K < Count; ++K)
            while (Flags[static_cast<std::size_t>(K)].Busy.load(std::memory_order_acquire))
                CpuRelax();
    }
    void Loop(std::int32_t K)
    {
        std::atomic<bool>& Busy = Flags[static_cast<std::size_t>(K)].Busy;
        for (;;) {
            while (!Busy.load(std::memory_order_acquire))
                CpuRelax();
            if (Stop.load(std::memory_order_relaxed))
                return;
            if (Moving)
                System->MoveSlice(K, Count, TimeStep);
            else
                System->CalcForcesSlice(K, Count);
            Busy.store(false, std::memory_order_release);
        }
    }
};

void PhasedStep(benchmark::State& State, std::int64_t Target)
{
    TUnitChoice Unit(Target);
    const std::int64_t N = State.range(0);
    const auto Threads = static_cast<std::int32_t>(State.range(1));
    auto System = Lattice(N);
    TPhasePool Pool(Threads);
    for (auto _ : State)
        Pool.Step(*System);
    SetPairRate(State, static_cast<double>(N) * static_cast<double>(N - 1));
}

void Register()
{
    hwy::SetSupportedTargetsForTest(0);
    const std::int64_t Available = hwy::SupportedTargets();
    struct TUnit {
        std::int64_t Target;
        std::string Name;
    };
    std::vector<TUnit> Units = {{0, "Reference"}};
    for (const TUnit& U : std::vector<TUnit>{
             {HWY_AVX3, "AVX3"}, {HWY_AVX2, "AVX2"}, {HWY_SSE4, "SSE4"}, {HWY_SCALAR, "SCALAR"}})
        if ((Available & U.Target) != 0)
            Units.push_back(U);

    const std::vector<std::int64_t> Sizes = {400, 1600, 6400};
    for (const TUnit& U : Units) {
        auto* B = benchmark::RegisterBenchmark(("SingleStep/" + U.Name).c_str(), SingleStep, U.Target);
        for (std::int64_t N : Sizes)
            B->Arg(N);
        B->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    for (const TUnit& U : Units) {
        for (bool Prepare : {false, true}) {
            if (U.Target == 0 && Prepare)
                continue;
            const std::string Name = "ForceSlice/" + U.Name + (U.Target == 0 ? "" : Prepare ? "/Prepared" : "/Records");
            auto* B = benchmark::RegisterBenchmark(Name.c_str(), ForceSlice, U.Target, Prepare);
            for (std::int64_t N : Sizes)
                B->Arg(N);
            B->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
    // The phased step on the reference and on the best unit.
    for (const TUnit& U : {Units[0], Units[1]}) {
        auto* B = benchmark::RegisterBenchmark(("PhasedStep/" + U.Name).c_str(), PhasedStep, U.Target);
        for (std::int64_t N : Sizes)
            for (std::int64_t Threads : {1, 2})
                B->Args({N, Threads});
        B->ArgNames({"bodies", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("best unit", KernelTargetName());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
