// Thousands of random window calls against a running driver. A lost wake-up,
// a deadlock between the pause handshake and StepLock, or a worker left
// waiting shows up as a hang, which the watchdog turns into a failure; races
// show up under ThreadSanitizer.
#include "tests/driver/DriverTestSupport.h"

#include <random>

TEST(DriverStress, RandomCallsAgainstARunningDriverThenTerminate)
{
    TWatchdog Watchdog(300s);
    std::mt19937 Random(20261215);
    auto* Driver = new TGSystemThread(false, 2, MergingSpiral(40));
    const int Calls = 3000 / SlowBuildDivisor;
    int BodiesAdded = 0;
    for (int Call = 0; Call < Calls; ++Call) {
        switch (Random() % 8) {
        case 0:
            Driver->Pause(Random() % 4 == 0, Random() % 2 == 0);
            break;
        case 1:
        case 2:
            Driver->Run();
            break;
        case 3:
            Driver->SetThreadCount(static_cast<std::int32_t>(Random() % 17));
            break;
        case 4:
            Driver->SetTimeStep(static_cast<double>(Random() % 4) * 50.0);
            break;
        case 5: {
            Driver->LockSystem();
            TGSystem& System = *Driver->System();
            if (System.GetCount() > 0)
                System.GetObject(static_cast<std::int32_t>(Random() % System.GetCount()))->Mass *= 1.01;
            if (Random() % 4 == 0)
                BodiesAdded += System.AddObject(MakeBody("Thrown", 1e26, 1e8, 3e10, 0.0, 0.0, 1e3)) ? 1 : 0;
            Driver->UnlockSystem();
            break;
        }
        case 6:
            Driver->RunSteps(Random() % 3);
            break;
        default:
            (void)Driver->GetElapsedTime();
            (void)Driver->GetTimeStep();
            (void)Driver->GetThreadCount();
            std::this_thread::sleep_for(std::chrono::microseconds(Random() % 200));
            break;
        }
        ASSERT_EQ(Driver->LastError(), "");
    }
    EXPECT_GT(BodiesAdded, 0);
    if (Random() % 2 == 0)
        Driver->Run();
    TerminateAndCheckReleased(Driver);
}
