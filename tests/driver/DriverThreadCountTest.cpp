// SetThreadCount: the set of workers grows and shrinks, and the driver comes
// out running or parked as it went in.
#include "tests/driver/DriverTestSupport.h"

namespace {

struct ThreadCountCase {
    std::int32_t From;
    std::int32_t To;
};

class DriverThreadCount : public ::testing::TestWithParam<ThreadCountCase> {
protected:
    TWatchdog Watchdog{120s};
    void TearDown() override
    {
        EXPECT_EQ(TGSystemThread::LiveCount(), 0);
        EXPECT_EQ(TGCalcThread::LiveCount(), 0);
    }
};

std::int32_t WorkersFor(std::int32_t Count)
{
    return Count >= 2 ? Count - 1 : 0;
}

} // namespace

TEST_P(DriverThreadCount, RunningDriverKeepsRunning)
{
    const auto [From, To] = GetParam();
    auto* Driver = new TGSystemThread(false, From, WideCube(30));
    ASSERT_TRUE(WaitFor([&] { return Driver->GetElapsedTime() >= 1.0; }));
    EXPECT_EQ(TGCalcThread::LiveCount(), WorkersFor(From));
    Driver->SetThreadCount(To);
    EXPECT_EQ(Driver->GetThreadCount(), To);
    EXPECT_EQ(TGCalcThread::LiveCount(), WorkersFor(To));
    const double After = Driver->GetElapsedTime();
    EXPECT_TRUE(WaitFor([&] { return Driver->GetElapsedTime() >= After + 3.0; }));
    TerminateAndCheckReleased(Driver);
}

TEST_P(DriverThreadCount, ParkedDriverStaysParkedAndRunContinuesWithTheNewCount)
{
    const auto [From, To] = GetParam();
    auto Start = WideCube(30);
    auto Reference = CopyOf(*Start);
    auto* Driver = new TGSystemThread(false, From, std::move(Start));
    Driver->Pause(true, true);
    Driver->SetThreadCount(To);
    EXPECT_EQ(TGCalcThread::LiveCount(), WorkersFor(To));
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(Driver->GetElapsedTime(), 0.0);
    // Every count steps the same bodies as the reference phased step.
    Driver->RunSteps(4);
    for (int Step = 0; Step < 4; ++Step) {
        Reference->CalcForcesSlice(0, 1);
        Reference->ResolveContacts();
        Reference->MoveSlice(0, 1, 1.0);
    }
    // (Count 0 too: nothing touches in a wide lattice.)
    EXPECT_TRUE(SameBodies(*Driver->System(), *Reference));
    EXPECT_EQ(Driver->GetElapsedTime(), 4.0);
    TerminateAndCheckReleased(Driver);
}

// Growing from 0 and 1, shrinking below 2, 4 -> 2 (workers 2 and 3 end,
// worker 1 goes on), the same value, and more threads than bodies.
INSTANTIATE_TEST_SUITE_P(Changes, DriverThreadCount,
                         ::testing::Values(ThreadCountCase{0, 4}, ThreadCountCase{1, 3}, ThreadCountCase{4, 2},
                                           ThreadCountCase{4, 1}, ThreadCountCase{5, 0}, ThreadCountCase{3, 3},
                                           ThreadCountCase{0, 1}, ThreadCountCase{2, 40}));

TEST(DriverThreadCountErrors, NegativeCountIsRefusedAndChangesNothing)
{
    auto* Driver = new TGSystemThread(true, 3, WideCube(4));
    EXPECT_THROW(Driver->SetThreadCount(-1), std::invalid_argument);
    EXPECT_EQ(Driver->GetThreadCount(), 3);
    EXPECT_THROW(new TGSystemThread(true, -2, WideCube(4)), std::invalid_argument);
    TerminateAndCheckReleased(Driver);
}
