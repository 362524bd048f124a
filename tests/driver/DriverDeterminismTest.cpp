// Whatever the thread count, the driver's steps give the bodies of the phase
// operations called one after another (count >= 1), or of CalcStep (count 0),
// bit for bit, also while bodies merge.
#include "tests/driver/DriverTestSupport.h"

namespace {

TDriverRun Steps(int Count, double TimeStep, TDriverTestHooks* Hooks = nullptr)
{
    TDriverRun Run;
    Run.Steps = Count;
    Run.TimeStep = TimeStep;
    Run.Hooks = Hooks;
    return Run;
}

struct DriverDeterminism : ::testing::Test {
    TWatchdog Watchdog{300s};
    TDriverTestHooks Hooks;
};

} // namespace

TEST_F(DriverDeterminism, EveryThreadCountMatchesThePhasedStepWhileBodiesMerge)
{
    const int StepCount = 12;
    auto Reference = MergingSpiral(90);
    PhasedSteps(*Reference, StepCount, 200.0);
    ASSERT_LT(Reference->GetCount(), 90) << "the scenario should merge bodies";
    // The driver keeps small ranges to itself; offering every one makes its
    // workers race it for their ranges, and cut fine, for every range of
    // the phase in turn.
    const struct {
        bool OfferAll;
        bool Fine;
    } Modes[] = {{false, false}, {true, false}, {true, true}};
    for (const auto& Mode : Modes) {
        Hooks.OfferEverything = Mode.OfferAll;
        Hooks.CutFine = Mode.Fine;
        EXPECT_TRUE(EveryThreadCountGives(
            *Reference, [] { return MergingSpiral(90); }, {1, 2, 3, 4, 7, 16}, Steps(StepCount, 200.0, &Hooks)))
            << "every range offered " << Mode.OfferAll << ", cut fine " << Mode.Fine;
    }
}

// Several threads evaluate every pair once on the pair schedule: strips of
// bodies in a wavefront over chunks of columns, claimed by whoever is free
// (PairSchedule.h). Enough bodies for dozens of strips and chunks, so that
// threads meet at chunk boundaries in every order; merges and softening
// change which pairs add what. With the hooks every worker races the driver
// for the items; without them the plan decides who takes part, and the pair
// probe (PairProbe.h) runs some of the phases on the ranges instead, from
// the third phase on, between phases on the schedule.
TEST_F(DriverDeterminism, ThePairScheduleGivesThePhasedStepForEveryThreadCount)
{
    const int StepCount = SlowBuild ? 2 : 6;
    for (const double Softening : {0.0, 2e8}) {
        const auto Make = [Softening] {
            auto S = MergingSpiral(SlowBuild ? 300 : 1000);
            S->SetSoftening(Softening);
            return S;
        };
        auto Reference = Make();
        const std::int32_t Before = Reference->GetCount();
        PhasedSteps(*Reference, StepCount, 200.0);
        ASSERT_LT(Reference->GetCount(), Before) << "the scenario should merge bodies";
        for (const bool OfferAll : {false, true}) {
            Hooks.OfferEverything = OfferAll;
            TDriverRun Run = Steps(StepCount, 200.0, &Hooks);
            Run.Softening = Softening;
            EXPECT_TRUE(EveryThreadCountGives(*Reference, Make, {2, 3, 4, 6, 16}, Run))
                << "softening " << Softening << ", every range offered " << OfferAll;
        }
        TDriverRun Probed = Steps(StepCount, 200.0);
        Probed.Softening = Softening;
        EXPECT_TRUE(EveryThreadCountGives(*Reference, Make, {2, 6}, Probed))
            << "softening " << Softening << ", without hooks";
    }
}

// Without test hooks the driver times steps with and without its workers
// now and then (SoloProbe.h) and steps alone while that is faster: through
// the phased step still, which merges as every thread count above 0 does.
TEST_F(DriverDeterminism, StepsTheDriverTakesAloneAreThePhasedStep)
{
    // The first probe's steps alone come right after its steps with the
    // workers (LeastProbeSteps to ProbeSteps of them, as long as they take);
    // bodies must merge in them for the test to tell the steps apart.
    const int FirstAlone = TSoloProbe::FirstWait + TSoloProbe::LeastProbeSteps;
    const int LastAlone = TSoloProbe::FirstWait + TSoloProbe::ProbeSteps + 2;
    const int StepCount = TSoloProbe::FirstWait + 2 * TSoloProbe::ProbeSteps + 4;
    auto Reference = Crowd(400);
    PhasedSteps(*Reference, FirstAlone, 2000.0);
    const std::int32_t BeforeAlone = Reference->GetCount();
    PhasedSteps(*Reference, LastAlone - FirstAlone, 2000.0);
    ASSERT_LT(Reference->GetCount() + 4, BeforeAlone) << "the crowd should merge while the driver steps alone";
    PhasedSteps(*Reference, StepCount - LastAlone, 2000.0);
    EXPECT_TRUE(EveryThreadCountGives(
        *Reference, [] { return Crowd(400); }, {1, 2}, Steps(StepCount, 2000.0)));
}

TEST_F(DriverDeterminism, ThreadCountZeroMatchesCalcStep)
{
    auto Reference = MergingSpiral(90);
    for (int Step = 0; Step < 12; ++Step)
        Reference->CalcStep(200.0);
    ASSERT_LT(Reference->GetCount(), 90);
    EXPECT_TRUE(DriverGives(*Reference, MergingSpiral(90), 0, Steps(12, 200.0)));
}

TEST_F(DriverDeterminism, ChangingTheThreadCountBetweenStepsChangesNoBit)
{
    auto Reference = MergingSpiral(60);
    PhasedSteps(*Reference, 9, 100.0);
    auto* Driver = new TGSystemThread(true, 4, MergingSpiral(60));
    Driver->SetTestHooks(&Hooks);
    Driver->SetTimeStep(100.0);
    for (const std::int32_t Threads : {4, 2, 9}) {
        Driver->SetThreadCount(Threads);
        Hooks.OfferEverything = Threads == 9;
        Driver->RunSteps(3);
    }
    EXPECT_TRUE(SameBodies(*Driver->System(), *Reference));
    TerminateAndCheckReleased(Driver);
}
