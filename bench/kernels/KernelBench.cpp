// Pair evaluations per second of the force kernels and of the two kinds of
// step, on the benchmark's lattice: the plain loops against the vector code on
// each unit of this machine (the best one first).
//
//   BareLimit    what bounds every kernel: one square root and two divisions
//                per pair in independent streams, on each unit and width
//                (/x4, /x8: at most that many doubles a vector) and form
//                (/Hardware: the instructions, /Fused: the fused-multiply-add
//                forms, on units that have them); L, the best of these on one
//                core, is the yardstick of the rates below
//   SingleStep   CalcStep, every pair once (N(N-1)/2 pairs a step)
//   ForceSlice   CalcForcesSlice(0, 1) over the whole system, every pair from
//                both sides (N(N-1) pairs): the plain loop only, the yardstick
//                of the phased step's force phase
//   ForceRange   CalcForcesRange(0, N) after PrepareStep: the phased step's
//                force phase on one thread, every pair once
//   ForceHalves  CalcForcesRange(0, N/2) and then (N/2, N) on one core: the
//                work each of two threads does in the phased step, so twice
//                its rate is what two cores can reach
//   ForcePieces  the same force phase in the pair schedule's pieces for T
//                threads (PairSchedule.h), all run by one thread: what each
//                of T threads pays for its share against ForceRange, so its
//                rate over ForceRange's bounds the efficiency at T threads
//   Driver       steps of the driver with thread count 0 (the single-thread
//                step), 1, 2, 3, 4, 6, 8, the cores of the machine and 16
//                (the phased step shared by that many threads), as the
//                benchmark program runs them; from two threads on with the
//                efficiency, pairs/s(T) / (T x pairs/s(T = 1))
//
// Every pairs/s counts a step's pairs once (N(N-1)/2), whatever the kernel
// evaluates, so the rates compare with each other and with L directly. The
// kernels run at the width and in the form they choose (context "kernel
// lanes", "kernel division") unless a benchmark name says otherwise: on units
// with fused forms, SingleStep and ForceHalves also run forced to each form
// (/Hardware, /Fused) at the chosen width.
#include <benchmark/benchmark.h>

#include "driver/GSystemThread.h"
#include "driver/PairSchedule.h"
#include "driver/PhasePlan.h"
#include "engine/GSystem.h"
#include "engine/GravityKernels.h"
#include "engine/GravityReference.h"
#include "shared/BenchProtocol.h"
#include "shared/Scenes.h"

#include <hwy/targets.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

constexpr double TimeStep = 1.0;

// The benchmark program's own lattice, so that both measure the same bodies.
std::unique_ptr<TGSystem> Lattice(std::int64_t Count)
{
    return BenchCube(static_cast<std::uint16_t>(Count));
}

// Chooses the plain loops (Target 0) or forces the vector code onto one unit
// (and, if given, one form of division) for the lifetime of a benchmark.
class TUnitChoice {
public:
    explicit TUnitChoice(std::int64_t Target, TKernelDivision Division = TKernelDivision::Measured)
    {
        SetGravityReference(Target == 0);
        hwy::SetSupportedTargetsForTest(Target);
        SetKernelDivision(Division);
    }
    ~TUnitChoice()
    {
        SetGravityReference(false);
        hwy::SetSupportedTargetsForTest(0);
        SetKernelDivision(TKernelDivision::Measured);
    }
};

void BareLimit(benchmark::State& State, std::int64_t Target, std::int32_t Lanes, TKernelDivision Division)
{
    TUnitChoice Unit(Target);
    constexpr std::int64_t Rounds = 1 << 16;
    std::int64_t Pairs = 0;
    double Sum = 0.0;
    for (auto _ : State)
        benchmark::DoNotOptimize(Sum += KernelBareLimit(Lanes, Division, Rounds, Pairs));
    State.counters["pairs/s"] = benchmark::Counter(static_cast<double>(Pairs) * static_cast<double>(State.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void SetPairRate(benchmark::State& State, double PairsPerIteration)
{
    State.counters["pairs/s"] = benchmark::Counter(PairsPerIteration * static_cast<double>(State.iterations()),
                                                   benchmark::Counter::kIsRate);
    State.counters["steps/s"] = benchmark::Counter(static_cast<double>(State.iterations()),
                                                   benchmark::Counter::kIsRate);
}

void SingleStep(benchmark::State& State, std::int64_t Target, TKernelDivision Division)
{
    TUnitChoice Unit(Target, Division);
    const std::int64_t N = State.range(0);
    auto System = Lattice(N);
    for (auto _ : State)
        System->CalcStep(TimeStep);
    if (System->GetCount() != N)
        State.SkipWithError("bodies merged");
    SetPairRate(State, static_cast<double>(N) * static_cast<double>(N - 1) / 2.0);
}

void ForceSlice(benchmark::State& State)
{
    const std::int64_t N = State.range(0);
    auto System = Lattice(N);
    for (auto _ : State) {
        System->CalcForcesSlice(0, 1);
        System->ResolveContacts();
    }
    SetPairRate(State, static_cast<double>(N) * static_cast<double>(N - 1) / 2.0);
}

// The phased step's force phase on one thread: the whole system as one
// range, or (Halves) the two ranges of a two-thread step one after the other.
void ForceRange(benchmark::State& State, std::int64_t Target, bool Halves, TKernelDivision Division)
{
    TUnitChoice Unit(Target, Division);
    const std::int64_t N = State.range(0);
    auto System = Lattice(N);
    const auto End = static_cast<std::int32_t>(N);
    const std::int32_t Cut = Halves ? PhaseCut(End, 2, 1) : End; // where the driver cuts
    for (auto _ : State) {
        System->PrepareStep();
        System->CalcForcesRange(0, Cut);
        if (Cut < End)
            System->CalcForcesRange(Cut, End);
        System->ResolveContacts();
    }
    SetPairRate(State, static_cast<double>(N) * static_cast<double>(N - 1) / 2.0);
}

// The force phase in the pair schedule's pieces for State.range(1) threads,
// every item claimed by this one thread (so no strip ever waits).
void ForcePieces(benchmark::State& State, std::int64_t Target)
{
    TUnitChoice Unit(Target);
    const std::int64_t N = State.range(0);
    auto System = Lattice(N);
    TPairSchedule Schedule;
    for (auto _ : State) {
        System->PrepareStep();
        Schedule.Begin(*System, 0, static_cast<std::int32_t>(N), static_cast<std::int32_t>(State.range(1)));
        Schedule.Work(0);
        System->ResolveContacts();
    }
    SetPairRate(State, static_cast<double>(N) * static_cast<double>(N - 1) / 2.0);
}

// The latest one-thread (thread count 1) driver rate per unit and body
// count, for the efficiency of the larger thread counts measured after it.
std::map<std::pair<std::int64_t, std::int64_t>, double>& OneThreadRates()
{
    static std::map<std::pair<std::int64_t, std::int64_t>, double> Rates;
    return Rates;
}

// Steps of a driver (TGSystemThread with its workers) on thread count
// Threads: 0 is the single-thread step, n >= 1 the phased step on n threads.
// Each iteration runs a batch of steps and parks the driver again. From two
// threads on, "efficiency" is pairs/s against Threads times those of one.
void DriverSteps(benchmark::State& State, std::int64_t Target)
{
    TUnitChoice Unit(Target);
    const std::int64_t N = State.range(0);
    const auto Threads = static_cast<std::int32_t>(State.range(1));
    const std::uint64_t Batch = std::max<std::uint64_t>(1,
                                                        static_cast<std::uint64_t>(1e6 / static_cast<double>(N * N)));
    auto* Driver = new TGSystemThread(true, Threads, Lattice(N));
    Driver->SetTimeStep(TimeStep);
    const auto Begin = std::chrono::steady_clock::now();
    for (auto _ : State)
        Driver->RunSteps(Batch);
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
    if (!Driver->LastError().empty())
        State.SkipWithError(Driver->LastError().c_str());
    Driver->Terminate();
    TGSystemThread::WaitAllReleased(std::chrono::seconds(60));
    const double Steps = static_cast<double>(State.iterations()) * static_cast<double>(Batch);
    const double Pairs = static_cast<double>(N) * static_cast<double>(N - 1) / 2.0;
    State.counters["pairs/s"] = benchmark::Counter(Pairs * Steps, benchmark::Counter::kIsRate);
    State.counters["steps/s"] = benchmark::Counter(Steps, benchmark::Counter::kIsRate);
    const double Rate = Pairs * Steps / Seconds;
    const auto Key = std::make_pair(Target, N);
    if (Threads == 1)
        OneThreadRates()[Key] = Rate;
    const auto One = OneThreadRates().find(Key);
    if (Threads >= 2 && One != OneThreadRates().end())
        State.counters["efficiency"] = ThreadEfficiency(Rate, Threads, One->second);
}

// The forms of division the unit Target has.
std::vector<TKernelDivision> Divisions(std::int64_t Target)
{
    if (Target == HWY_AVX3 || Target == HWY_AVX3_DL || Target == HWY_AVX2)
        return {TKernelDivision::Hardware, TKernelDivision::Fused};
    return {TKernelDivision::Hardware};
}

std::string Named(TKernelDivision Division)
{
    return Division == TKernelDivision::Fused ? "Fused" : "Hardware";
}

// 0 and 1 first (the efficiency needs 1), then every few cores up to the
// cores of this machine, and 16.
std::vector<std::int64_t> DriverThreads()
{
    std::vector<std::int64_t> Threads = {0, 1, 2, 3, 4, 6, 8};
    const auto Cores = static_cast<std::int64_t>(std::thread::hardware_concurrency());
    if (Cores > 8 && Cores != 16)
        Threads.push_back(Cores);
    Threads.push_back(16);
    return Threads;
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
    for (const TUnit& U :
         std::vector<TUnit>{{HWY_AVX3, "AVX3"}, {HWY_AVX2, "AVX2"}, {HWY_SSE4, "SSE4"}, {HWY_SCALAR, "SCALAR"}})
        if ((Available & U.Target) != 0)
            Units.push_back(U);

    for (const TUnit& U : Units) {
        if (U.Target == 0)
            continue;
        for (const TKernelDivision Division : Divisions(U.Target)) {
            for (const std::int32_t Lanes : {4, 8}) {
                if (Lanes == 8 && U.Target != HWY_AVX3 && U.Target != HWY_AVX3_DL)
                    continue;
                const std::string Name = "BareLimit/" + U.Name + "/x" + std::to_string(Lanes) + "/" + Named(Division);
                benchmark::RegisterBenchmark(Name.c_str(), BareLimit, U.Target, Lanes, Division)->UseRealTime();
            }
        }
    }

    const std::vector<std::int64_t> Sizes = {25, 400, 1600, 6400};
    for (const TUnit& U : Units) {
        auto* B = benchmark::RegisterBenchmark(("SingleStep/" + U.Name).c_str(), SingleStep, U.Target,
                                               TKernelDivision::Measured);
        for (std::int64_t N : Sizes)
            B->Arg(N);
        B->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    // Each form forced on the best unit, at the width the kernels choose.
    if (Divisions(Units[1].Target).size() > 1) {
        for (const TKernelDivision Division : Divisions(Units[1].Target)) {
            for (const bool Halves : {false, true}) {
                const std::string Name = (Halves ? "ForceHalves/" : "SingleStep/") + Units[1].Name + "/" +
                                         Named(Division);
                auto* B = Halves
                              ? benchmark::RegisterBenchmark(Name.c_str(), ForceRange, Units[1].Target, true, Division)
                              : benchmark::RegisterBenchmark(Name.c_str(), SingleStep, Units[1].Target, Division);
                for (std::int64_t N : Sizes)
                    B->Arg(N);
                B->Unit(benchmark::kMillisecond)->UseRealTime();
            }
        }
    }
    {
        auto* B = benchmark::RegisterBenchmark("ForceSlice/Reference", ForceSlice);
        for (std::int64_t N : Sizes)
            B->Arg(N);
        B->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    for (const TUnit& U : Units) {
        if (U.Target == 0)
            continue;
        for (bool Halves : {false, true}) {
            const std::string Name = (Halves ? "ForceHalves/" : "ForceRange/") + U.Name;
            auto* B = benchmark::RegisterBenchmark(Name.c_str(), ForceRange, U.Target, Halves,
                                                   TKernelDivision::Measured);
            for (std::int64_t N : Sizes)
                B->Arg(N);
            B->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
    {
        auto* B = benchmark::RegisterBenchmark(("ForcePieces/" + Units[1].Name).c_str(), ForcePieces, Units[1].Target);
        for (std::int64_t N : Sizes)
            for (std::int64_t Threads : {2, 6, 15})
                B->Args({N, Threads});
        B->ArgNames({"bodies", "threads"})->Unit(benchmark::kMillisecond)->UseRealTime();
    }
    // The driver on the reference and on the best unit.
    for (const TUnit& U : {Units[0], Units[1]}) {
        auto* B = benchmark::RegisterBenchmark(("Driver/" + U.Name).c_str(), DriverSteps, U.Target);
        for (std::int64_t N : Sizes)
            for (std::int64_t Threads : DriverThreads())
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
    // Chosen here, on the best unit, before any benchmark forces another.
    benchmark::AddCustomContext("kernel lanes", std::to_string(KernelLanes()));
    benchmark::AddCustomContext("kernel division", Named(KernelDivision()));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
