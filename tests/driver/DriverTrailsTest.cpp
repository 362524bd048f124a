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

} // namespace

// One sample every StepsPerSample steps, with every thread count.
TEST(DriverTrails, OneSampleEveryStepsPerSampleSteps)
{
    for (std::int32_t Threads : {0, 1, 3}) {
        SCOPED_TRACE(Threads);
        auto* Driver = new TGSystemThread(true, Threads, BenchCube(20));
        SetRecording(*Driver, true);
        Driver->RunSteps(5 * TTrailRecorder::StepsPerSample - 1);
        TTrailCopy Copy = CopyUnderLock(*Driver);
        ASSERT_EQ(Copy.Ends.size(), 20u);
        EXPECT_EQ(Copy.Ends.front(), 5); // four samples and the body now
        Driver->RunSteps(1);
        Copy = CopyUnderLock(*Driver);
        EXPECT_EQ(Copy.Ends.front(), 6);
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

    Driver->RunSteps(2 * TTrailRecorder::StepsPerSample);
    const TTrailCopy Copy = CopyUnderLock(*Driver);
    ASSERT_EQ(Copy.Ends.size(), 20u);
    EXPECT_EQ(Copy.Ends.front(), 3); // two samples and the body now

    Driver->SetTrailRecording(false);
    EXPECT_TRUE(Driver->Published()->Trails.Ends.empty());
    Driver->LockSystem();
    EXPECT_FALSE(Driver->Trails().Recording());
    Driver->UnlockSystem();
    TerminateAndCheckReleased(Driver);
}
