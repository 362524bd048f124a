// A parked driver with its workers uses no processor: the workers stop
// spinning shortly after the last phase and sleep in the kernel, and so does
// the driver after its short spin at the park point.
#include "tests/driver/DriverTestSupport.h"

#include <ctime>

namespace {

double ProcessCpuSeconds()
{
    timespec Now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &Now);
    return static_cast<double>(Now.tv_sec) + static_cast<double>(Now.tv_nsec) * 1e-9;
}

double WallSeconds()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace

TEST(DriverIdle, PausedDriverWithFourWorkersUsesLessThanATenthOfAProcessor)
{
    TWatchdog Watchdog(60s);
    auto* Driver = new TGSystemThread(false, 5, WideCube(50));
    ASSERT_TRUE(WaitFor([&] { return Driver->GetElapsedTime() >= 3.0; }));
    Driver->Pause(false, false);
    const double Cpu0 = ProcessCpuSeconds();
    const double Wall0 = WallSeconds();
    std::this_thread::sleep_for(1s);
    const double Cpu = ProcessCpuSeconds() - Cpu0;
    const double Wall = WallSeconds() - Wall0;
    EXPECT_LT(Cpu, 0.1 * Wall) << "CPU " << Cpu << " s in " << Wall << " s";
    // And they wake up again.
    Driver->Run();
    const double Parked = Driver->GetElapsedTime();
    EXPECT_TRUE(WaitFor([&] { return Driver->GetElapsedTime() >= Parked + 3.0; }));
    TerminateAndCheckReleased(Driver);
}

// A driver parked at the end of a batch of steps (a script's step(n)) spins
// only briefly for the next batch, then sleeps as well, with or without
// workers.
TEST(DriverIdle, DriverParkedAfterABatchUsesLessThanATenthOfAProcessor)
{
    for (const std::int32_t Threads : {0, 3}) {
        SCOPED_TRACE(Threads);
        TWatchdog Watchdog(60s);
        auto* Driver = new TGSystemThread(true, Threads, WideCube(50));
        for (int Batch = 0; Batch < 100; ++Batch)
            Driver->RunSteps(1);
        const double Cpu0 = ProcessCpuSeconds();
        const double Wall0 = WallSeconds();
        std::this_thread::sleep_for(500ms);
        const double Cpu = ProcessCpuSeconds() - Cpu0;
        const double Wall = WallSeconds() - Wall0;
        EXPECT_LT(Cpu, 0.1 * Wall) << "CPU " << Cpu << " s in " << Wall << " s";
        EXPECT_EQ(Driver->GetStepCount(), 100u);
        TerminateAndCheckReleased(Driver);
    }
}
