// What a step of a method costs on few bodies, where the pairs are cheap and
// everything around them shows: leapfrog and ias15 on the two-body orbit of
// the Earth about the Sun (2 bodies), the shipped solar system (10) and the
// benchmark's lattice (100).
//
//   Driver/<method>/<bodies>   steps of a driver with thread count 0, as
//                              kelvara-cli runs them (a batch of steps, then
//                              parked)
//   Engine/<method>/<bodies>   the method's step and the contact pass on the
//                              system alone, the forces from the force range
//                              over every body (what the driver's evaluation
//                              runs on one thread)
//   Forces/<bodies>            one force evaluation alone
//
// Counters, per step: "ns/step"; "evaluations" (force evaluations);
// "pairs ns" (the pairs they evaluate at the bare limit of this machine,
// KernelBareLimit: the arithmetic no code can avoid); "forces ns" (those
// evaluations at the measured cost of Forces); "rest ns" (ns/step less
// "forces ns": the method's own arithmetic and whatever the step adds).
#include <benchmark/benchmark.h>

#include "driver/GSystemThread.h"
#include "engine/GSystem.h"
#include "engine/GaussRadau15.h"
#include "engine/GravityKernels.h"
#include "engine/GravityReference.h"
#include "engine/Integrator.h"
#include "engine/SymplecticIntegrator.h"
#include "files/ScenarioReader.h"
#include "shared/Scenes.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

std::unique_ptr<TGSystem> SolarSystem()
{
    std::ifstream In(KELVARA_SOURCE_DIR "/data/solsys.xgs", std::ios::binary);
    if (!In)
        throw std::runtime_error("cannot read " KELVARA_SOURCE_DIR "/data/solsys.xgs");
    std::stringstream Text;
    Text << In.rdbuf();
    auto S = std::make_unique<TGSystem>();
    LoadScenarioText(*S, Text.str(), "solsys.xgs");
    return S;
}

struct TScene {
    std::int64_t Bodies;
    double TimeStep;
    std::function<std::unique_ptr<TGSystem>()> Make;
};

const TScene& SceneOf(std::int64_t Bodies)
{
    static const TScene Scenes[] = {
        {2, 3600.0, SunAndEarth},
        {10, 3600.0, SolarSystem},
        {100, 1.0, [] { return BenchCube(100); }},
        // Only for the force evaluation alone: where the plain loop stops paying.
        {4, 1.0, [] { return BenchCube(4); }},
        {8, 1.0, [] { return BenchCube(8); }},
        {16, 1.0, [] { return BenchCube(16); }},
        {32, 1.0, [] { return BenchCube(32); }},
    };
    for (const TScene& S : Scenes)
        if (S.Bodies == Bodies)
            return S;
    throw std::invalid_argument("no scene of that many bodies");
}

// The force evaluation of the driver on one thread, on the system alone.
class TEngineForces final : public TForceField {
public:
    explicit TEngineForces(TGSystem& System) : System(System) { }
    void EvaluateForces() override
    {
        System.PrepareStep();
        System.CalcForcesRange(0, System.GetCount());
        ++Evaluations;
    }
    std::uint64_t Evaluations = 0;

private:
    TGSystem& System;
};

// Seconds of one force evaluation and of its pairs at the bare limit, per
// body count, measured once.
struct TPairCost {
    double Evaluation = 0.0;
    double Bare = 0.0;
};

const TPairCost& PairCost(std::int64_t Bodies)
{
    static std::map<std::int64_t, TPairCost> Costs;
    auto Found = Costs.find(Bodies);
    if (Found != Costs.end())
        return Found->second;
    TPairCost Cost;
    std::int64_t BarePairs = 0;
    const auto BareBegin = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(KernelBareLimit(KernelLanes(), KernelDivision(), 1 << 18, BarePairs));
    const double BareSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - BareBegin).count();
    Cost.Bare = BareSeconds / static_cast<double>(BarePairs) * static_cast<double>(Bodies * (Bodies - 1) / 2);
    auto System = SceneOf(Bodies).Make();
    TEngineForces Forces(*System);
    constexpr int Rounds = 20000;
    double Best = HUGE_VAL;
    for (int Run = 0; Run < 5; ++Run) {
        const auto Begin = std::chrono::steady_clock::now();
        for (int R = 0; R < Rounds; ++R)
            Forces.EvaluateForces();
        Best = std::min(Best, std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count());
    }
    Cost.Evaluation = Best / Rounds;
    return Costs.emplace(Bodies, Cost).first->second;
}

void SetCounters(benchmark::State& State, double Seconds, double Steps, double Evaluations, std::int64_t Bodies)
{
    const TPairCost& Cost = PairCost(Bodies);
    const double PerStep = Seconds / Steps * 1e9;
    const double EvaluationsPerStep = Evaluations / Steps;
    State.counters["ns/step"] = PerStep;
    State.counters["evaluations"] = EvaluationsPerStep;
    State.counters["pairs ns"] = EvaluationsPerStep * Cost.Bare * 1e9;
    State.counters["forces ns"] = EvaluationsPerStep * Cost.Evaluation * 1e9;
    State.counters["rest ns"] = PerStep - EvaluationsPerStep * Cost.Evaluation * 1e9;
}

std::unique_ptr<TIntegrator> MethodOf(TIntegratorKind Kind)
{
    if (Kind == TIntegratorKind::Ias15)
        return std::make_unique<TGaussRadau15>();
    return std::make_unique<TSymplecticIntegrator>(Kind);
}

void EngineSteps(benchmark::State& State, TIntegratorKind Kind)
{
    const TScene& Scene = SceneOf(State.range(0));
    auto System = Scene.Make();
    TEngineForces Forces(*System);
    auto Method = MethodOf(Kind);
    std::uint64_t Steps = 0;
    const auto Begin = std::chrono::steady_clock::now();
    for (auto _ : State) {
        Method->Step(*System, Forces, Scene.TimeStep, HUGE_VAL, DefaultTolerance);
        System->ResolveContacts();
        ++Steps;
    }
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
    if (System->GetCount() != Scene.Bodies)
        State.SkipWithError("bodies merged");
    SetCounters(State, Seconds, static_cast<double>(Steps), static_cast<double>(Forces.Evaluations), Scene.Bodies);
}

void DriverSteps(benchmark::State& State, TIntegratorKind Kind)
{
    const TScene& Scene = SceneOf(State.range(0));
    constexpr std::uint64_t Batch = 1000;
    auto* Driver = new TGSystemThread(true, 0, Scene.Make());
    Driver->SetPublishing(false); // as kelvara-cli runs it
    Driver->SetTimeStep(Scene.TimeStep);
    Driver->SetIntegrator(Kind);
    Driver->SetTolerance(DefaultTolerance);
    const std::uint64_t EvaluationsBefore = Driver->GetForceEvaluations();
    const auto Begin = std::chrono::steady_clock::now();
    for (auto _ : State)
        Driver->RunSteps(Batch);
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
    const auto Evaluations = static_cast<double>(Driver->GetForceEvaluations() - EvaluationsBefore);
    if (!Driver->LastError().empty())
        State.SkipWithError(Driver->LastError().c_str());
    Driver->Terminate();
    TGSystemThread::WaitAllReleased(std::chrono::seconds(60));
    SetCounters(State, Seconds, static_cast<double>(State.iterations() * Batch), Evaluations, Scene.Bodies);
}

void ForcesAlone(benchmark::State& State, bool Reference)
{
    SetGravityReference(Reference);
    auto System = SceneOf(State.range(0)).Make();
    TEngineForces Forces(*System);
    for (auto _ : State)
        Forces.EvaluateForces();
    SetGravityReference(false);
}

void Register()
{
    for (const TIntegratorKind Kind : {TIntegratorKind::Leapfrog, TIntegratorKind::Ias15}) {
        const std::string Name(IntegratorName(Kind));
        for (const std::int64_t Bodies : {2, 10, 100}) {
            benchmark::RegisterBenchmark(("Driver/" + Name).c_str(), DriverSteps, Kind)->Arg(Bodies)->UseRealTime();
            benchmark::RegisterBenchmark(("Engine/" + Name).c_str(), EngineSteps, Kind)->Arg(Bodies)->UseRealTime();
        }
    }
    for (const bool Reference : {false, true})
        for (const std::int64_t Bodies : {2, 4, 8, 10, 16, 32, 100})
            benchmark::RegisterBenchmark(Reference ? "Forces/Reference" : "Forces", ForcesAlone, Reference)
                ->Arg(Bodies)
                ->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
    Register();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("kernel unit", KernelTargetName());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
