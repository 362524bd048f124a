// The phased step shared by several processes (TStepShare), here with
// threads of one program in the processes' place: fixed ranges gathered
// through a barrier as their network (TRangeShare), and ranges claimed
// through a block of memory they share (TClaimShare). Every process ends
// each run with the bodies of the phased step on one machine, however many
// processes and threads, while bodies merge and ranges empty; a failed force
// phase ends the step everywhere; a process that falls behind leaves its
// ranges to the others.
#include "driver/share/ClaimShare.h"
#include "tests/driver/DriverTestSupport.h"
#include "driver/share/RangeShare.h"
#include "driver/share/ShareCuts.h"
#include "engine/WisdomHolman.h"
#include "tests/common/SingleThreadForces.h"

#include <algorithm>
#include <atomic>
#include <barrier>
#include <limits>
#include <span>
#include <vector>

namespace {

// What the processes of a group hand each other: each writes its own entry
// before the first barrier and the others read it before the second.
struct TShareGroup {
    explicit TShareGroup(int Processes)
        : Sync(Processes)
        , Counts(static_cast<std::size_t>(Processes))
        , Ints(static_cast<std::size_t>(Processes))
        , Doubles(static_cast<std::size_t>(Processes))
    {
    }
    std::barrier<> Sync;
    std::vector<int> Counts;
    std::vector<std::span<const int>> Ints;
    std::vector<std::span<double>> Doubles;
};

class TThreadShare final : public TRangeShare {
public:
    TThreadShare(TShareGroup& Group, int Index)
        : TRangeShare(Index, static_cast<int>(Group.Counts.size()))
        , Group(Group)
    {
    }

protected:
    void GatherCounts(int Value, std::span<int> Counts) override
    {
        Group.Counts[Mine()] = Value;
        Group.Sync.arrive_and_wait();
        std::copy(Group.Counts.begin(), Group.Counts.end(), Counts.begin());
        Group.Sync.arrive_and_wait();
    }
    void GatherInts(std::span<const int> Values, std::span<int> All, std::span<const int> Counts,
                    std::span<const int> Offsets) override
    {
        Group.Ints[Mine()] = Values;
        Group.Sync.arrive_and_wait();
        for (std::size_t K = 0; K < Group.Ints.size(); ++K)
            std::copy_n(Group.Ints[K].begin(), Counts[K], All.begin() + Offsets[K]);
        Group.Sync.arrive_and_wait();
    }
    void GatherDoubles(std::span<double> Values, std::span<const int> Counts, std::span<const int> Offsets) override
    {
        Group.Doubles[Mine()] = Values;
        Group.Sync.arrive_and_wait();
        for (std::size_t K = 0; K < Group.Doubles.size(); ++K)
            if (K != Mine())
                std::copy_n(Group.Doubles[K].begin() + Offsets[K], Counts[K], Values.begin() + Offsets[K]);
        Group.Sync.arrive_and_wait();
    }

private:
    std::size_t Mine() const { return static_cast<std::size_t>(Index); }
    TShareGroup& Group;
};

// The bodies as they move: everything but the forces, which a process
// computes for its own bodies only.
::testing::AssertionResult SameMotion(const TGSystem& A, const TGSystem& B)
{
    if (A.GetCount() != B.GetCount())
        return ::testing::AssertionFailure() << "counts " << A.GetCount() << " and " << B.GetCount();
    for (std::int32_t I = 0; I < A.GetCount(); ++I) {
        const TMasseObjekt& X = *A.GetObject(I);
        const TMasseObjekt& Y = *B.GetObject(I);
        const double XV[] = {X.Mass, X.Diameter, X.SpeedX, X.SpeedY, X.PosX, X.PosY};
        const double YV[] = {Y.Mass, Y.Diameter, Y.SpeedX, Y.SpeedY, Y.PosX, Y.PosY};
        for (int F = 0; F < 6; ++F)
            if (!SameBits(XV[F], YV[F]))
                return ::testing::AssertionFailure() << "body " << I << " field " << F;
        if (X.Name != Y.Name || X.Color != Y.Color)
            return ::testing::AssertionFailure() << "body " << I << " name/colour differ";
    }
    return ::testing::AssertionSuccess();
}

enum class TShareKind { Gathers, Claims };

const char* KindName(TShareKind Kind)
{
    return Kind == TShareKind::Gathers ? "gathers" : "claims";
}

// The claim share, counting the evaluations it has read for a test that
// watches a process run ahead, and holding up the first range it computes
// when asked to (as if the system had taken the process's processor).
class TWatchedClaimShare final : public TClaimShare {
public:
    using TClaimShare::TClaimShare;
    std::atomic<int> Read{0};
    std::atomic<int> HoldMilliseconds{0};

    TBodyRange NextForceRange(const TGSystem& System) override
    {
        if (const int Hold = HoldMilliseconds.exchange(0); Hold > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(Hold));
        return TClaimShare::NextForceRange(System);
    }

protected:
    void Exchanged() override { Read.fetch_add(1); }
};

// Processes drivers, each with its own copy of Start and Threads threads,
// take Steps shared steps together, through shares of Kind.
struct TSharedRun {
    TSharedRun(const TGSystem& Start, int Processes, std::int32_t Threads, double TimeStep,
               TIntegratorKind Method = TIntegratorKind::Euler, TShareKind Kind = TShareKind::Gathers,
               int RangesPerProcess = TClaimShare::DefaultRangesPerProcess)
        : Group(Processes)
        , Block(TClaimShare::BlockBytes(Processes, Start.GetCount()) / sizeof(TLine) + 1)
    {
        for (int K = 0; K < Processes; ++K) {
            if (Kind == TShareKind::Gathers) {
                Shares.push_back(std::make_unique<TThreadShare>(Group, K));
            } else {
                Claims.push_back(std::make_unique<TWatchedClaimShare>(Block.data(), K, Processes, Start.GetCount(),
                                                                      RangesPerProcess));
                Shares.push_back(nullptr);
            }
            Drivers.push_back(new TGSystemThread(true, Threads, CopyOf(Start)));
            Drivers.back()->SetTimeStep(TimeStep);
            Drivers.back()->SetIntegrator(Method);
            Drivers.back()->SetStepShare(Share(K));
        }
    }
    ~TSharedRun()
    {
        for (TGSystemThread* Driver : Drivers)
            Driver->Terminate();
        EXPECT_TRUE(TGSystemThread::WaitAllReleased(20s));
    }
    void Steps(std::uint64_t Count)
    {
        std::vector<std::thread> Callers;
        for (TGSystemThread* Driver : Drivers)
            Callers.emplace_back([Driver, Count] { Driver->RunSteps(Count); });
        for (std::thread& Caller : Callers)
            Caller.join();
    }
    TStepShare* Share(int K) const
    {
        const auto At = static_cast<std::size_t>(K);
        return Claims.empty() ? static_cast<TStepShare*>(Shares[At].get()) : Claims[At].get();
    }
    bool FailureShared(int K) const
    {
        const auto At = static_cast<std::size_t>(K);
        return Claims.empty() ? Shares[At]->FailureShared() : Claims[At]->FailureShared();
    }
    bool FailedHere(int K) const
    {
        const auto At = static_cast<std::size_t>(K);
        return Claims.empty() ? Shares[At]->FailedHere() : Claims[At]->FailedHere();
    }

    struct alignas(64) TLine {
        unsigned char Bytes[64];
    };
    TShareGroup Group;
    std::vector<TLine> Block; // zeroed, as the claim share asks
    std::vector<std::unique_ptr<TThreadShare>> Shares;
    std::vector<std::unique_ptr<TWatchedClaimShare>> Claims;
    std::vector<TGSystemThread*> Drivers;
};

// The settings window's spiral with discs up to 2e10 m wide and long steps:
// it loses 53 of its 64 bodies over 100 steps, a few at a time, so the ranges
// move and the first ones end up empty.
std::unique_ptr<TGSystem> ShrinkingSpiral()
{
    using namespace WindowDefaults;
    auto System = std::make_unique<TGSystem>();
    System->CreateSpiral(64, Impulse, Spacing, MassMin, MassMax, 2e9, 2e10);
    return System;
}

struct TScene {
    const char* Name;
    std::unique_ptr<TGSystem> (*Make)();
    int Steps;
    double TimeStep;
    std::int32_t Survivors; // after the steps run: fewer steps in slow builds, fewer merges
};

const TScene Scenes[] = {
    {"lattice", [] { return WideCube(600); }, 3, 20000.0, 600},
    {"shrinking spiral", ShrinkingSpiral, 100, 20000.0, SlowBuild ? 28 : 11},
    {"crowd", [] { return Crowd(200); }, 6, 200.0, SlowBuild ? 159 : 139},
};

} // namespace

TEST(SharedStep, EveryProcessHoldsThePhasedStepsBodies)
{
    TWatchdog Watchdog(300s);
    for (const TScene& Scene : Scenes) {
        const int Steps = std::max(1, Scene.Steps / SlowBuildDivisor);
        const auto Start = Scene.Make();
        const auto Reference = CopyOf(*Start);
        PhasedSteps(*Reference, Steps, Scene.TimeStep);
        ASSERT_EQ(Reference->GetCount(), Scene.Survivors) << Scene.Name;
        for (const TShareKind Kind : {TShareKind::Gathers, TShareKind::Claims})
            for (const int Processes : {1, 2, 3})
                for (const std::int32_t Threads : {0, 2}) {
                    TSharedRun Run(*Start, Processes, Threads, Scene.TimeStep, TIntegratorKind::Euler, Kind);
                    Run.Steps(static_cast<std::uint64_t>(Steps));
                    for (int K = 0; K < Processes; ++K) {
                        const TGSystemThread& Driver = *Run.Drivers[static_cast<std::size_t>(K)];
                        ASSERT_EQ(Driver.LastError(), "");
                        EXPECT_TRUE(SameMotion(*Driver.System(), *Reference))
                            << Scene.Name << ", " << KindName(Kind) << ", " << Processes << " processes, " << Threads
                            << " threads, process " << K;
                    }
                }
    }
}

// The other methods share each force evaluation and do their own arithmetic
// on every process: the bodies of the method on one machine, also where the
// adaptive method's steps and the merges differ from the phased step's.
TEST(SharedStep, EveryMethodSharedHoldsTheOneMachineBodies)
{
    TWatchdog Watchdog(300s);
    const TScene& Spiral = Scenes[1];
    const int Steps = std::max(1, 40 / SlowBuildDivisor);
    for (const TIntegratorKind Method : {TIntegratorKind::Leapfrog, TIntegratorKind::Yoshida4, TIntegratorKind::Ias15,
                                         TIntegratorKind::WisdomHolman}) {
        // The method for one dominant mass refuses the spiral; a planetary
        // system has no merges.
        const bool Planets = Method == TIntegratorKind::WisdomHolman;
        const auto Start = Planets ? PlanetarySystem(60) : Spiral.Make();
        const double TimeStep = Planets ? 2e5 : Spiral.TimeStep;
        TGSystemThread* Alone = new TGSystemThread(true, 1, CopyOf(*Start));
        // Its copies would map the Wisdom-Holman method's state whenever
        // one is due, at evaluations the processes sharing steps, which map
        // only where they park, do not make.
        Alone->SetPublishing(false);
        Alone->SetTimeStep(TimeStep);
        Alone->SetIntegrator(Method);
        Alone->RunSteps(static_cast<std::uint64_t>(Steps));
        ASSERT_EQ(Alone->LastError(), "");
        const auto Reference = CopyOf(*Alone->System());
        const std::uint64_t Evaluations = Alone->GetForceEvaluations();
        Alone->Terminate();
        ASSERT_TRUE(TGSystemThread::WaitAllReleased(20s));
        if (!Planets) {
            ASSERT_LT(Reference->GetCount(), Start->GetCount()) << "the run should see merges";
        }
        for (const TShareKind Kind : {TShareKind::Gathers, TShareKind::Claims})
            for (const int Processes : {2, 3})
                for (const std::int32_t Threads : {0, 2}) {
                    TSharedRun Run(*Start, Processes, Threads, TimeStep, Method, Kind);
                    Run.Steps(static_cast<std::uint64_t>(Steps));
                    for (int K = 0; K < Processes; ++K) {
                        const TGSystemThread& Driver = *Run.Drivers[static_cast<std::size_t>(K)];
                        ASSERT_EQ(Driver.LastError(), "");
                        EXPECT_TRUE(SameMotion(*Driver.System(), *Reference))
                            << IntegratorName(Method) << ", " << KindName(Kind) << ", " << Processes << " processes, "
                            << Threads << " threads, process " << K;
                        EXPECT_EQ(Driver.GetForceEvaluations(), Evaluations) << IntegratorName(Method);
                    }
                }
    }
}

TEST(SharedStep, AFailedForcePhaseEndsTheStepInEveryProcess)
{
    TWatchdog Watchdog(60s);
    const auto Start = WideCube(600);
    for (const TShareKind Kind : {TShareKind::Gathers, TShareKind::Claims}) {
        TSharedRun Run(*Start, 3, 2, 1000.0, TIntegratorKind::Euler, Kind);
        TDriverTestHooks Hooks;
        Hooks.FailWorker = 1;
        Run.Drivers[1]->SetTestHooks(&Hooks);
        // Claimed ranges go to whoever comes first: the failing process
        // starts well ahead, so that a range of the first step is its own.
        std::thread Failing([&] { Run.Drivers[1]->RunSteps(5); });
        std::this_thread::sleep_for(100ms);
        std::thread Others([&] { Run.Drivers[0]->RunSteps(5); });
        Run.Drivers[2]->RunSteps(5);
        Others.join();
        Failing.join();
        for (int K = 0; K < 3; ++K) {
            EXPECT_NE(Run.Drivers[static_cast<std::size_t>(K)]->LastError(), "") << KindName(Kind) << ", process " << K;
            EXPECT_TRUE(Run.FailureShared(K)) << KindName(Kind) << ", process " << K;
            EXPECT_EQ(Run.FailedHere(K), K == 1) << KindName(Kind) << ", process " << K;
            EXPECT_EQ(Run.Drivers[static_cast<std::size_t>(K)]->GetElapsedTime(), 0.0)
                << KindName(Kind) << ", process " << K;
        }
        EXPECT_NE(Run.Drivers[1]->LastError().find("injected failure"), std::string::npos)
            << Run.Drivers[1]->LastError();
    }
}

// A process that has not started yet (as one the system does not run): the
// other claims every range and runs ahead by as many evaluations as the
// block holds results, then waits for it; the late one reads what it missed
// and both end with the one-machine bodies, also with ranges cut finer than
// one per process.
TEST(SharedStep, AClaimingProcessRunsAheadOfALateOneAndWaitsForIt)
{
    TWatchdog Watchdog(120s);
    const auto Start = WideCube(600);
    const int Steps = 8;
    const auto Reference = CopyOf(*Start);
    PhasedSteps(*Reference, Steps, 1000.0);
    for (const int RangesPerProcess : {1, 3}) {
        TSharedRun Run(*Start, 2, 1, 1000.0, TIntegratorKind::Euler, TShareKind::Claims, RangesPerProcess);
        std::thread Early([&] { Run.Drivers[0]->RunSteps(Steps); });
        const int Ahead = TClaimShare::ResultSlots;
        while (Run.Claims[0]->Read.load() < Ahead)
            std::this_thread::sleep_for(1ms);
        // Had it not waited, it would be on past the evaluations it may run ahead.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(Run.Claims[0]->Read.load(), Ahead) << RangesPerProcess << " ranges a process";
        Run.Drivers[1]->RunSteps(Steps);
        Early.join();
        for (int K = 0; K < 2; ++K) {
            ASSERT_EQ(Run.Drivers[static_cast<std::size_t>(K)]->LastError(), "");
            EXPECT_TRUE(SameMotion(*Run.Drivers[static_cast<std::size_t>(K)]->System(), *Reference))
                << RangesPerProcess << " ranges a process, process " << K;
        }
        EXPECT_GE(Run.Claims[0]->RangesComputed(), static_cast<std::uint64_t>(Ahead * 2 * RangesPerProcess));
        // Every range computed once: one per evaluation at least (after a
        // late range, evaluations are one range), the count of a process at most.
        const std::uint64_t Ranges = Run.Claims[0]->RangesComputed() + Run.Claims[1]->RangesComputed();
        EXPECT_GE(Ranges, static_cast<std::uint64_t>(Steps));
        EXPECT_LE(Ranges, static_cast<std::uint64_t>(Steps * 2 * RangesPerProcess));
    }
}

// A process whose range is late (held up before it hands the range over):
// the other, having computed the rest and waited, makes the next
// evaluations one range each for a stretch, claimed by whoever comes first;
// the bodies stay those of one machine.
TEST(SharedStep, AfterALateRangeEvaluationsAreOneRangeForAStretch)
{
    TWatchdog Watchdog(120s);
    const auto Start = WideCube(600);
    const int Steps = 12;
    const auto Reference = CopyOf(*Start);
    PhasedSteps(*Reference, Steps, 1000.0);
    TSharedRun Run(*Start, 2, 2, 1000.0, TIntegratorKind::Euler, TShareKind::Claims);
    Run.Claims[1]->HoldMilliseconds = 300;
    // The held process starts first: the first range of the first evaluation
    // is its own, and the other claims the second meanwhile.
    std::thread Held([&] { Run.Drivers[1]->RunSteps(Steps); });
    std::this_thread::sleep_for(50ms);
    Run.Drivers[0]->RunSteps(Steps);
    Held.join();
    for (int K = 0; K < 2; ++K) {
        ASSERT_EQ(Run.Drivers[static_cast<std::size_t>(K)]->LastError(), "");
        EXPECT_TRUE(SameMotion(*Run.Drivers[static_cast<std::size_t>(K)]->System(), *Reference)) << "process " << K;
    }
    EXPECT_LE(Run.Claims[0]->RangesComputed() + Run.Claims[1]->RangesComputed(),
              static_cast<std::uint64_t>(2 * Steps - LateStretchFirst));
}

// The cuts after a contact pass follow the survivors of each range.
TEST(SharedStep, CutsFollowTheSurvivorsOfEachRange)
{
    TMasseObjekt Records[10];
    std::vector<PMasseObjekt> Before;
    for (TMasseObjekt& R : Records)
        Before.push_back(&R);
    const struct {
        const char* Label;
        std::vector<int> Gone; // indexes in Before
        std::vector<std::int32_t> Cuts, Expected;
    } Cases[] = {
        {"nothing merged", {}, {0, 3, 6, 10}, {0, 3, 6, 10}},
        {"one gone in the middle range", {4}, {0, 3, 6, 10}, {0, 3, 5, 9}},
        {"the first body of a range gone", {3}, {0, 3, 6, 10}, {0, 3, 5, 9}},
        {"the last body of a range gone", {2}, {0, 3, 6, 10}, {0, 2, 5, 9}},
        {"a whole range gone: it is empty", {3, 4, 5}, {0, 3, 6, 10}, {0, 3, 3, 7}},
        {"empty ranges before cuts", {0, 9}, {0, 0, 0, 10}, {0, 0, 0, 8}},
        {"everything but one", {0, 1, 2, 3, 4, 5, 6, 8, 9}, {0, 3, 6, 10}, {0, 0, 0, 1}},
    };
    for (const auto& C : Cases) {
        TBodyList After;
        for (int I = 0; I < 10; ++I)
            if (std::find(C.Gone.begin(), C.Gone.end(), I) == C.Gone.end())
                After.Add(Before[static_cast<std::size_t>(I)]);
        std::vector<std::int32_t> Cuts = C.Cuts;
        CutsAfterContacts(Before, After, Cuts);
        EXPECT_EQ(Cuts, C.Expected) << C.Label;
    }
}

// The Wisdom-Holman method maps its state to the bodies where a batch of
// steps ends, every process together: in batches of one step, of seven and
// in one, the bits of the method on one machine mapping after every step.
TEST(SharedStep, WisdomHolmanSharedMapsItsStateToTheSameBitsInEveryBatch)
{
    TWatchdog Watchdog(300s);
    const auto Start = PlanetarySystem(30);
    for (const int Batch : {1, 7, 21})
        for (const TShareKind Kind : {TShareKind::Gathers, TShareKind::Claims})
            for (const int Processes : {2, 3}) {
                const auto Reference = CopyOf(*Start);
                TWisdomHolman EveryStep;
                TSingleThreadForces Forces(*Reference);
                TSharedRun Run(*Start, Processes, 2, 2e5, TIntegratorKind::WisdomHolman, Kind);
                for (int Done = 0; Done < 21; Done += Batch) {
                    for (int Step = 0; Step < Batch; ++Step)
                        EveryStep.Step(*Reference, Forces, 2e5, std::numeric_limits<double>::infinity(), 0.0);
                    Run.Steps(static_cast<std::uint64_t>(Batch));
                    for (int K = 0; K < Processes; ++K) {
                        const TGSystemThread& Driver = *Run.Drivers[static_cast<std::size_t>(K)];
                        ASSERT_EQ(Driver.LastError(), "");
                        EXPECT_TRUE(SameMotion(*Driver.System(), *Reference))
                            << KindName(Kind) << ", " << Processes << " processes, batches of " << Batch << ", after "
                            << Done + Batch << " steps, process " << K;
                    }
                }
            }
}
