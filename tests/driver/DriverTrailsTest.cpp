// The driver feeds the trail recorder between steps, under StepLock, while a
// window copies the trails under the same lock.
#include "tests/driver/DriverTestSupport.h"

#include "engine/TrailRecorder.h"

#include <atomic>
#include <thread>

namespace {

TTrailCopy CopyUnderLock(TGSystemThread& Driver)
{
    TTrailCopy Copy;
    Driver.LockSystem();
    Driver.Trails().TakeCopy(Driver.System()->Objects, Copy);
    Driver.UnlockSystem();
    return Copy;
}

void SetRecording(TGSystemThread& Driver, bool On)
{
    Driver.LockSystem();
    Driver.Trails().SetRecording(On);
    Driver.UnlockSystem();
}

// The trails of the lattice after Steps single-thread steps of Dt, each
// handed to a recorder with the time it ended at: what a driver must record.
TTrailCopy ByHand(std::int32_t Steps, double Dt)
{
    auto System = BenchCube(20);
    TTrailRecorder Trails;
    Trails.SetRecording(true);
    for (std::int32_t Step = 1; Step <= Steps; ++Step) {
        System->CalcStep(Dt);
        Trails.AfterStep(System->Objects, Step * Dt);
    }
    TTrailCopy Copy;
    Trails.TakeCopy(System->Objects, Copy);
    return Copy;
}

bool SameTrails(const TTrailCopy& A, const TTrailCopy& B)
{
    if (A.Ends != B.Ends || A.Points.size() != B.Points.size())
        return false;
    for (std::size_t K = 0; K < A.Points.size(); ++K)
        if (A.Points[K].X != B.Points[K].X || A.Points[K].Y != B.Points[K].Y)
            return false;
    return true;
}

} // namespace

// The driver samples at the simulated time its steps end at, the same for
// every thread count as by hand.
TEST(DriverTrails, SamplesFollowTheDriversTime)
{
    constexpr std::int32_t Steps = 400;
    constexpr double Dt = 2000.0;
    const TTrailCopy Expected = ByHand(Steps, Dt);
    ASSERT_EQ(Expected.Ends.size(), 20u);
    ASSERT_GE(Expected.Ends.front(), 3);         // a few samples and the body now
    ASSERT_LT(Expected.Ends.front(), Steps / 4); // and not one per step
    for (std::int32_t Threads : {0, 1, 3}) {
        SCOPED_TRACE(Threads);
        auto* Driver = new TGSystemThread(true, Threads, BenchCube(20));
        Driver->SetTimeStep(Dt);
        SetRecording(*Driver, true);
        Driver->RunSteps(Steps);
        EXPECT_TRUE(SameTrails(CopyUnderLock(*Driver), Expected));
        TerminateAndCheckReleased(Driver);
    }
}

// A running driver on bodies that merge, and a window copying the trails as
// fast as it can: every copy holds whole trails within the bound.
TEST(DriverTrails, CopiesWhileTheDriverRunsAndMerges)
{
    TWatchdog Watchdog(120s);
    auto System = WindowCube(64);
    auto* Driver = new TGSystemThread(true, 2, std::move(System));
    Driver->SetTimeStep(600.0);
    SetRecording(*Driver, true);
    Driver->Run();
    std::size_t Longest = 0;
    ASSERT_TRUE(WaitFor([&] {
        const TTrailCopy Copy = CopyUnderLock(*Driver);
        std::int32_t Begin = 0;
        for (std::int32_t End : Copy.Ends) {
            EXPECT_GE(End - Begin, 2);
            EXPECT_LE(End - Begin, Copy.Capacity + 1);
            Longest = std::max(Longest, static_cast<std::size_t>(End - Begin));
            Begin = End;
        }
        EXPECT_EQ(static_cast<std::size_t>(Begin), Copy.Points.size());
        return Longest > 4;
    }));
    Driver->Pause(false, false);
    SetRecording(*Driver, false);
    Driver->LockSystem();
    EXPECT_EQ(Driver->Trails().Bytes(), 0u);
    Driver->UnlockSystem();
    TerminateAndCheckReleased(Driver);
}

// The trails switch never waits for a step: with the lock held elsewhere (a
// step of minutes) it returns at once and the driver switches before its
// next step, so a run then records exactly as if switched on before it; with
// the lock free it switches, and republishes, at once.
TEST(DriverTrails, TheSwitchDoesNotWaitForTheStepLock)
{
    auto* Driver = new TGSystemThread(true, 0, BenchCube(20));
    std::atomic<bool> Held{false};
    std::atomic<bool> Release{false};
    std::thread Holder([&] {
        Driver->LockSystem();
        Held = true;
        while (!Release)
            std::this_thread::sleep_for(1ms);
        Driver->UnlockSystem();
    });
    while (!Held)
        std::this_thread::sleep_for(1ms);
    const auto Begin = std::chrono::steady_clock::now();
    Driver->SetTrailRecording(true);
    const auto Took = std::chrono::steady_clock::now() - Begin;
    Release = true;
    Holder.join();
    EXPECT_LT(Took, 500ms);

    Driver->SetTimeStep(2000.0);
    Driver->RunSteps(400);
    EXPECT_TRUE(SameTrails(CopyUnderLock(*Driver), ByHand(400, 2000.0)));

    Driver->SetTrailRecording(false);
    EXPECT_TRUE(Driver->Published()->Trails.Ends.empty());
    Driver->LockSystem();
    EXPECT_FALSE(Driver->Trails().Recording());
    Driver->UnlockSystem();
    TerminateAndCheckReleased(Driver);
}
