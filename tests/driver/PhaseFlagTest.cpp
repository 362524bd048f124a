// The claim word alone: a driver offers phases to a worker and takes over
// some of them itself, with and without spinning, and with sleeps on either
// side so that both sleeper marks are taken. Every phase must be computed
// exactly once; a lost wake-up hangs, which the watchdog reports.
#include "DriverTestSupport.h"

#include "PhaseFlag.h"

#include <atomic>
#include <vector>

namespace {

struct TPingPong {
    int Phases;
    std::chrono::nanoseconds Ceiling;
    bool SlowWorker;
    bool SlowDriver;
    int StealEvery; // the driver tries to take over every n-th phase (0: never)
};

void PingPong(const TPingPong& Case)
{
    TPhaseFlag Flag;
    // Written by whoever computes a phase, ordered by the word alone.
    std::vector<int> Computed(static_cast<std::size_t>(Case.Phases) + 1, 0);
    std::atomic<bool> Stop{false};
    std::uint32_t Last = 0;
    std::thread Worker([&] {
        TSpinBudget Budget;
        std::uint32_t Seen = 0;
        for (int Woken = 0;; ++Woken) {
            Seen = Flag.WaitOffered(Seen, Budget, Case.Ceiling);
            if (Stop.load(std::memory_order_relaxed))
                break;
            if (!Flag.Claim(Seen))
                continue;
            ++Computed[Seen];
            if (Case.SlowWorker && Woken % 16 == 0)
                std::this_thread::sleep_for(200us);
            Flag.Finish(Seen);
        }
    });
    TSpinBudget Budget;
    std::uint32_t Generation = 0;
    for (int Phase = 1; Phase <= Case.Phases; ++Phase) {
        Generation = TPhaseFlag::NextGeneration(Generation);
        ASSERT_EQ(Generation, static_cast<std::uint32_t>(Phase));
        Flag.Offer(Generation);
        if (Case.SlowDriver && Phase % 16 == 0)
            std::this_thread::sleep_for(200us);
        if (Case.StealEvery != 0 && Phase % Case.StealEvery == 0 && Flag.Steal(Generation)) {
            ++Computed[Generation];
        } else {
            Flag.WaitFinished(Generation, Budget, Case.Ceiling);
            EXPECT_FALSE(Flag.IsBusy(Generation));
        }
        Last = Generation;
    }
    Stop = true;
    Flag.Offer(TPhaseFlag::NextGeneration(Last));
    Worker.join();
    for (int Phase = 1; Phase <= Case.Phases; ++Phase)
        ASSERT_EQ(Computed[static_cast<std::size_t>(Phase)], 1) << "phase " << Phase;
}

} // namespace

TEST(PhaseFlag, EveryOfferedPhaseIsComputedOnceWithoutLosingAWakeUp)
{
    TWatchdog Watchdog(120s);
    const int Phases = 20000 / SlowBuildDivisor;
    for (const auto Ceiling : {SpinBudget, std::chrono::nanoseconds(0)})
        for (const bool SlowWorker : {false, true})
            for (const bool SlowDriver : {false, true})
                for (const int StealEvery : {0, 1, 3}) {
                    SCOPED_TRACE(::testing::Message() << "ceiling " << Ceiling.count() << " ns, slow worker "
                                                      << SlowWorker << ", slow driver " << SlowDriver
                                                      << ", steal every " << StealEvery);
                    PingPong({SlowWorker || SlowDriver ? Phases / 10 : Phases, Ceiling, SlowWorker, SlowDriver,
                              StealEvery});
                }
}

TEST(PhaseFlag, GenerationsSkipZeroWhenTheyWrap)
{
    std::uint32_t Generation = 0;
    Generation = TPhaseFlag::NextGeneration(Generation);
    EXPECT_EQ(Generation, 1U);
    // The largest number the word holds is followed by 1, never by 0.
    EXPECT_EQ(TPhaseFlag::NextGeneration(~std::uint32_t{0} >> 3), 1U);
}

TEST(PhaseFlag, AClaimForAnEndedPhaseFails)
{
    TPhaseFlag Flag;
    Flag.Offer(1);
    EXPECT_TRUE(Flag.Steal(1));
    EXPECT_FALSE(Flag.Claim(1)) << "stolen";
    Flag.Offer(2);
    EXPECT_FALSE(Flag.Claim(1)) << "a late worker must not take the next phase for the old one";
    EXPECT_TRUE(Flag.Claim(2));
    EXPECT_TRUE(Flag.IsBusy(2));
    EXPECT_FALSE(Flag.Steal(2)) << "claimed by the worker";
    Flag.Finish(2);
    EXPECT_FALSE(Flag.IsBusy(2));
}
