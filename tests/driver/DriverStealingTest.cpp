// Ranges a worker has not claimed are taken over by the driver: a step never
// waits for a worker that is late or asleep, a late worker does nothing for a
// phase that was taken from it, and the bodies come out the same whoever
// computed which range.
#include "DriverTestSupport.h"

#include <ctime>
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
