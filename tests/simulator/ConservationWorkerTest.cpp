// The conservation worker's hand-over between the window thread and its own:
// a result belongs to the copy it was handed with, a busy worker refuses new
// copies without blocking, and it can be destroyed in the middle of a sum.
#include "simulator/ConservationWorker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <thread>
#include <utility>

namespace {

TConservationInput Bodies(int Count, double Speed)
{
    TConservationInput In;
    for (int K = 0; K < Count; ++K) {
        In.PosX.push_back(1e9 * K);
        In.PosY.push_back(0.0);
        In.SpeedX.push_back(Speed);
        In.SpeedY.push_back(0.0);
        In.Mass.push_back(1e24);
    }
    return In;
}

std::optional<TConservationResult> WaitForTag(const TConservationWorker& Worker, std::uint64_t Tag)
{
    for (int Try = 0; Try < 20000; ++Try) {
        if (auto Result = Worker.Latest(); Result && Result->Tag == Tag)
            return Result;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

} // namespace

TEST(ConservationWorker, ResultsBelongToTheirCopy)
{
    TConservationWorker Worker;
    EXPECT_FALSE(Worker.Latest());
    for (std::uint64_t Tag = 1; Tag <= 20; ++Tag) {
        const TConservationInput In = Bodies(50, double(Tag));
        const TConservation Expected = ComputeConservation(In);
        while (!Worker.Submit(In, Tag))
            std::this_thread::yield();
        const auto Result = WaitForTag(Worker, Tag);
        ASSERT_TRUE(Result) << Tag;
        EXPECT_EQ(Result->Values.Kinetic, Expected.Kinetic);
        EXPECT_EQ(Result->Values.Potential, Expected.Potential);
        EXPECT_EQ(Result->Values.MomentumX, Expected.MomentumX);
    }
}

TEST(ConservationWorker, BusyWorkerRefusesWithoutWaitingAndKeepsTheLastResult)
{
    std::promise<void> Gate, Entered;
    std::shared_future<void> Opened = Gate.get_future().share();
    // The first sum runs through; the second is held at the gate.
    TConservationWorker Worker([Opened, &Entered, Sums = 0]() mutable {
        if (++Sums < 2)
            return;
        if (Sums == 2)
            Entered.set_value();
        Opened.wait();
    });
    ASSERT_TRUE(Worker.Submit(Bodies(3, 1.0), 1));
    ASSERT_TRUE(WaitForTag(Worker, 1));

    ASSERT_TRUE(Worker.Submit(Bodies(3, 2.0), 2));
    Entered.get_future().wait(); // the copy is taken and in work
    EXPECT_TRUE(Worker.Busy());
    EXPECT_FALSE(Worker.Submit(Bodies(3, 3.0), 3));
    ASSERT_TRUE(Worker.Latest());
    EXPECT_EQ(Worker.Latest()->Tag, 1u);
    Gate.set_value();
    EXPECT_TRUE(WaitForTag(Worker, 2));
}

// Ending in the middle of a long pair sum cancels it instead of finishing
// it; the sanitizer builds watch the hand-over and the join.
TEST(ConservationWorker, DestroyedWhileSumming)
{
    std::promise<void> Started;
    {
        TConservationWorker Worker([&Started] { Started.set_value(); });
        ASSERT_TRUE(Worker.Submit(Bodies(20000, 1.0), 1));
        Started.get_future().wait();
    }
}
