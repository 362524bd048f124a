// Ranges a worker has not claimed are taken over by the driver: a step never
// waits for a worker that is late or asleep, a late worker does nothing for a
// phase that was taken from it, a worker preempted over its range makes the
// driver cut the next phases fine so that whoever runs claims the rest (and
// step alone when the worker stays late over one short range), and
// the bodies come out the same whoever computed which range.
#include "tests/driver/DriverTestSupport.h"

#include <ctime>
#include <utility>
#include <vector>

namespace {

struct DriverStealing : ::testing::Test {
    TWatchdog Watchdog{120s};
    TDriverTestHooks Hooks;
};

std::vector<double> Forces(const TGSystem& System)
{
    std::vector<double> Values;
    for (std::int32_t I = 0; I < System.GetCount(); ++I) {
        Values.push_back(System.GetObject(I)->ForceX);
        Values.push_back(System.GetObject(I)->ForceY);
    }
    return Values;
}

} // namespace

TEST_F(DriverStealing, StepsCompleteWithoutAHeldBackWorkerAndChangeNoBit)
{
    Hooks.OfferEverything = true;
    Hooks.HoldWorker = 2;
    auto* Driver = new TGSystemThread(true, 4, MergingSpiral(90));
    Driver->SetTestHooks(&Hooks);
    Driver->SetTimeStep(200.0);
    // A worker only looks at an offer that is still open when it wakes; the
    // driver may take a phase over before that, so step until worker 2 holds.
    int Steps = 0;
    ASSERT_TRUE(WaitFor([&] {
        Driver->RunSteps(1);
        ++Steps;
        return Hooks.HoldWorker.load() == -1;
    })) << "worker 2 was not woken";
    Driver->RunSteps(12); // would hang if the step waited for worker 2
    Steps += 12;
    EXPECT_EQ(Driver->LastError(), "");
    auto Reference = MergingSpiral(90);
    PhasedSteps(*Reference, Steps, 200.0);
    ASSERT_LT(Reference->GetCount(), 90) << "the scenario should merge bodies";
    EXPECT_TRUE(SameBodies(*Driver->System(), *Reference));
    // Let go, the late worker finds its phase taken over and the next steps
    // go on as before.
    Hooks.HoldWorker = 0;
    Driver->RunSteps(3);
    PhasedSteps(*Reference, 3, 200.0);
    EXPECT_TRUE(SameBodies(*Driver->System(), *Reference));
    TerminateAndCheckReleased(Driver);
}

TEST_F(DriverStealing, ALateWorkerDoesNothingForAPhaseTakenFromIt)
{
    std::unique_ptr<TGSystem> System = WideCube(20);
    System->PrepareStep();
    const TCalcOrder Order{TCalcPhase::Forces, 8, 20, 1.0, System.get(), 1, &Hooks};
    Hooks.HoldWorker = 1;
    {
        TGCalcThread Worker(1, SpinBudget);
        Worker.Offer(Order, 1);
        ASSERT_TRUE(WaitFor([&] { return Hooks.HoldWorker.load() == -1; })) << "the worker did not wake";
        ASSERT_TRUE(Worker.Steal(1));
        ComputeRange(Order);
        const std::vector<double> Stolen = Forces(*System);
        Hooks.HoldWorker = 0;
        // The worker now tries to claim phase 1 and must fail.
        std::this_thread::sleep_for(50ms);
        EXPECT_EQ(Worker.PartsComputed(), 0);
        EXPECT_FALSE(Worker.IsBusy(1));

        // The next phase it does compute, and to the same bits.
        for (std::int32_t I = Order.Start; I < Order.End; ++I)
            System->GetObject(I)->ForceX = System->GetObject(I)->ForceY = -1.0;
        Worker.Offer(Order, 2);
        TSpinBudget Budget;
        Worker.WaitIdle(2, Budget);
        EXPECT_EQ(Worker.PartsComputed(), 1);
        EXPECT_EQ(Worker.TakeError(), nullptr);
        EXPECT_EQ(Forces(*System), Stolen);
        Worker.Terminate(3);
    }
    EXPECT_EQ(TGCalcThread::LiveCount(), 0);
}

TEST_F(DriverStealing, SmallStepsLeaveSleepingWorkersAsleep)
{
    // Sixteen threads on a small system: the driver computes every slice
    // itself, so its workers fall asleep at once and stay so while it steps.
    auto* Driver = new TGSystemThread(true, 16, WideCube(25));
    Driver->RunSteps(200);
    std::this_thread::sleep_for(50ms);
    const auto CpuBefore = std::clock();
    const auto WallBefore = std::chrono::steady_clock::now();
    Driver->RunSteps(2000 / static_cast<std::uint64_t>(SlowBuildDivisor));
    const double Cpu = static_cast<double>(std::clock() - CpuBefore) / CLOCKS_PER_SEC;
    const double Wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - WallBefore).count();
    // One busy thread (the driver), not sixteen.
    EXPECT_LT(Cpu, 1.5 * Wall + 0.01) << "CPU " << Cpu << " s in " << Wall << " s";
    EXPECT_EQ(Driver->GetElapsedTime(), 200.0 + 2000 / SlowBuildDivisor);
    TerminateAndCheckReleased(Driver);
}

namespace {

// Steps one step at a time until the armed slow worker has slept over a force
// range; returns the force ranges of that step, all and the workers'.
std::pair<std::int64_t, std::int64_t> StepUntilSlowed(TGSystemThread& Driver, TDriverTestHooks& Hooks, int& Steps)
{
    std::pair<std::int64_t, std::int64_t> Ranges{-1, -1};
    EXPECT_TRUE(WaitFor([&] {
        Hooks.ForceRanges = 0;
        Hooks.WorkerForceRanges = 0;
        Driver.RunSteps(1);
        ++Steps;
        Ranges = {Hooks.ForceRanges.load(), Hooks.WorkerForceRanges.load()};
        return Hooks.SlowWorker.load() == 0;
    })) << "the worker never computed a force range";
    return Ranges;
}

std::int64_t ForceRangesOfOneStep(TGSystemThread& Driver, TDriverTestHooks& Hooks, int& Steps)
{
    Hooks.ForceRanges = 0;
    Driver.RunSteps(1);
    ++Steps;
    return Hooks.ForceRanges.load();
}

} // namespace

TEST_F(DriverStealing, CutFineTheDriverTakesOverWhatAPreemptedWorkerHasNotStarted)
{
    // 400 bodies: each of two ranges is worth a worker's wake-up.
    auto* Driver = new TGSystemThread(true, 2, MergingSpiral(400));
    Hooks.CutFine = true;
    Hooks.SlowMilliseconds = 100;
    Hooks.SlowWorker = 1;
    Driver->SetTestHooks(&Hooks);
    int Steps = 0;
    const auto [All, ByWorker] = StepUntilSlowed(*Driver, Hooks, Steps);
    // The worker slept over its first range; the driver claimed all others.
    EXPECT_EQ(ByWorker, 1);
    EXPECT_EQ(All, 2 * ChunksPerRange);
    Driver->RunSteps(5);
    Steps += 5;
    EXPECT_EQ(Driver->LastError(), "");
    auto Reference = MergingSpiral(400);
    PhasedSteps(*Reference, Steps, 1.0);
    ASSERT_LT(Reference->GetCount(), 400) << "the scenario should merge bodies";
    EXPECT_TRUE(SameBodies(*Driver->System(), *Reference));
    TerminateAndCheckReleased(Driver);
}

TEST_F(DriverStealing, AfterALateWorkerPhasesAreCutFineForAStretchAndThenTheDriverStepsAlone)
{
    auto* Driver = new TGSystemThread(true, 2, MergingSpiral(400));
    // Late against a whole step of 400 bodies, also in a sanitizer build.
    Hooks.SlowMilliseconds = SlowBuild ? 1200 : 50;
    Hooks.SlowWorker = 1;
    Driver->SetTestHooks(&Hooks);
    int Steps = 0;
    // Coarse: the worker had a range of its own and held the step up.
    EXPECT_EQ(StepUntilSlowed(*Driver, Hooks, Steps).first, 2);
    // Cut fine (or, should the worker be late over a fine range on a loaded
    // machine, taken alone), not coarse.
    for (int I = 0; I < LateStretchFirst; ++I)
        EXPECT_NE(ForceRangesOfOneStep(*Driver, Hooks, Steps), 2) << "step " << I;
    // Then the coarse cut again (a loaded machine may make the worker late
    // once more, and the next stretch longer).
    EXPECT_TRUE(WaitFor([&] { return ForceRangesOfOneStep(*Driver, Hooks, Steps) == 2; }))
        << "the phases stayed cut fine";
    // Late again, and then late over one short range of a fine phase: the
    // driver takes the next steps alone.
    EXPECT_TRUE(WaitFor([&] {
        Hooks.SlowWorker = 1;
        return StepUntilSlowed(*Driver, Hooks, Steps).first == 2 * ChunksPerRange;
    })) << "the worker was never late in a fine phase";
    for (int I = 0; I < LateStretchFirst; ++I)
        EXPECT_EQ(ForceRangesOfOneStep(*Driver, Hooks, Steps), 1) << "step " << I;
    EXPECT_EQ(Driver->LastError(), "");
    auto Reference = MergingSpiral(400);
    PhasedSteps(*Reference, Steps, 1.0);
    EXPECT_TRUE(SameBodies(*Driver->System(), *Reference));
    TerminateAndCheckReleased(Driver);
}
