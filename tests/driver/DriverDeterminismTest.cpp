// Whatever the thread count, the driver's steps give the bodies of the phase
// operations called one after another (count >= 1), or of CalcStep (count 0),
// bit for bit, also while bodies merge.
#include "tests/driver/DriverTestSupport.h"

namespace {

std::unique_ptr<TGSystem> DriverResult(std::unique_ptr<TGSystem> Start, std::int32_t Threads, int Steps,
                                       double TimeStep, TDriverTestHooks* Hooks)
{
    auto* Driver = new TGSystemThread(true, Threads, std::move(Start));
    Driver->SetTestHooks(Hooks);
    Driver->SetTimeStep(TimeStep);
    Driver->RunSteps(static_cast<std::uint64_t>(Steps));
    EXPECT_EQ(Driver->LastError(), "");
    auto Result = CopyOf(*Driver->System());
    TerminateAndCheckReleased(Driver);
    return Result;
}

struct DriverDeterminism : ::testing::Test {
    TWatchdog Watchdog{300s};
    TDriverTestHooks Hooks;
};

} // namespace

TEST_F(DriverDeterminism, EveryThreadCountMatchesThePhasedStepWhileBodiesMerge)
{
    const int Steps = 12;
    auto Reference = MergingSpiral(90);
    PhasedSteps(*Reference, Steps, 200.0);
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
        for (const std::int32_t Threads : {1, 2, 3, 4, 7, 16}) {
            auto Result = DriverResult(MergingSpiral(90), Threads, Steps, 200.0, &Hooks);
            EXPECT_TRUE(SameBodies(*Result, *Reference))
                << Threads << " threads, every range offered " << Mode.OfferAll << ", cut fine " << Mode.Fine;
        }
    }
}

// Without test hooks the driver times steps with and without its workers
// now and then (SoloProbe.h) and steps alone while that is faster: through
// the phased step still, which merges as every thread count above 0 does.
TEST_F(DriverDeterminism, StepsTheDriverTakesAloneAreThePhasedStep)
{
    // The first probe's steps alone come right after its steps with the
    // workers; bodies must merge in them for the test to tell the steps apart.
    const int ProbeEnd = TSoloProbe::FirstInterval + 2 * TSoloProbe::ProbeSteps;
    const int Steps = ProbeEnd + 4;
    auto Reference = Crowd(400);
    PhasedSteps(*Reference, ProbeEnd - TSoloProbe::ProbeSteps, 2000.0);
    const std::int32_t BeforeAlone = Reference->GetCount();
    PhasedSteps(*Reference, Steps - (ProbeEnd - TSoloProbe::ProbeSteps), 2000.0);
    ASSERT_LT(Reference->GetCount() + 4, BeforeAlone) << "the crowd should merge while the driver steps alone";
    for (const std::int32_t Threads : {1, 2})
        EXPECT_TRUE(SameBodies(*DriverResult(Crowd(400), Threads, Steps, 2000.0, nullptr), *Reference))
            << Threads << " threads";
}

TEST_F(DriverDeterminism, ThreadCountZeroMatchesCalcStep)
{
    const int Steps = 12;
    auto Reference = MergingSpiral(90);
    for (int Step = 0; Step < Steps; ++Step)
        Reference->CalcStep(200.0);
    ASSERT_LT(Reference->GetCount(), 90);
    EXPECT_TRUE(SameBodies(*DriverResult(MergingSpiral(90), 0, Steps, 200.0, nullptr), *Reference));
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
