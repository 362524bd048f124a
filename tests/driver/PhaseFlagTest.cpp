// The claim word alone: a driver offers phases to a worker and takes over
// some of them itself, with and without spinning, and with sleeps on either
// side so that both sleeper marks are taken. Every phase must be computed
// exactly once; a lost wake-up hangs, which the watchdog reports.
#include "tests/driver/DriverTestSupport.h"

#include "driver/PhaseFlag.h"

#include <atomic>
#include <vector>

namespace {

struct TPingPong {
    std::uint32_t First; // the number of the first phase
    int Phases;
    std::chrono::nanoseconds Ceiling;
    bool SlowWorker;
    bool SlowDriver;
    int StealEvery; // the driver tries to take over every n-th phase (0: never)
};

void PingPong(const TPingPong& Case)
{
    TPhaseFlag Flag;
    // Written by whoever computes a phase, ordered by the word alone; phase
    // numbers skip 0 when they come round.
    std::vector<int> Computed(static_cast<std::size_t>(Case.Phases) + 1, 0);
    const auto Place = [&Case](std::uint32_t Generation) {
        return Generation >= Case.First ? Generation - Case.First
                                        : Generation + TPhaseFlag::LastGeneration() - Case.First;
    };
    std::atomic<bool> Stop{false};
    std::uint32_t Last = 0;
    std::thread Worker([&] {
        TSpinBudget Budget;
        for (int Woken = 0;; ++Woken) {
            const std::uint32_t Seen = Flag.WaitOffered(Budget, Case.Ceiling);
            if (Stop.load(std::memory_order_relaxed))
                break;
            if (!Flag.Claim(Seen))
                continue;
            ++Computed[Place(Seen)];
            if (Case.SlowWorker && Woken % 16 == 0)
                std::this_thread::sleep_for(200us);
            Flag.Finish(Seen);
        }
    });
    TSpinBudget Budget;
    std::uint32_t Generation = Case.First;
    for (int Phase = 0; Phase < Case.Phases; ++Phase, Generation = TPhaseFlag::NextGeneration(Generation)) {
        ASSERT_EQ(Place(Generation), static_cast<std::uint32_t>(Phase));
        Flag.Offer(Generation);
        if (Case.SlowDriver && Phase % 16 == 0)
            std::this_thread::sleep_for(200us);
        if (Case.StealEvery != 0 && Phase % Case.StealEvery == 0 && Flag.Steal(Generation)) {
            ++Computed[Place(Generation)];
        } else {
            Flag.WaitFinished(Generation, Budget, Case.Ceiling);
            EXPECT_FALSE(Flag.IsBusy(Generation));
        }
        Last = Generation;
    }
    Stop = true;
    Flag.Offer(TPhaseFlag::NextGeneration(Last));
    Worker.join();
    for (int Phase = 0; Phase < Case.Phases; ++Phase)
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
                    SCOPED_TRACE(::testing::Message()
                                 << "ceiling " << Ceiling.count() << " ns, slow worker " << SlowWorker
                                 << ", slow driver " << SlowDriver << ", steal every " << StealEvery);
                    PingPong({1, SlowWorker || SlowDriver ? Phases / 10 : Phases, Ceiling, SlowWorker, SlowDriver,
                              StealEvery});
                }
}

// The phase numbers come round after 2^29 - 1 phases, and a worker offered
// nothing for exactly that long (small systems offer nothing for minutes) is
// offered the very number it saw last. It must wake and compute, or the
// driver would wait for it for ever. The counter starts just below the wrap
// and runs across it, and every number is offered twice in a row to a
// sleeping worker.
TEST(PhaseFlag, AWorkerOfferedTheNumberItSawLastStillComputesIt)
{
    TWatchdog Watchdog(60s);
    TPhaseFlag Flag;
    std::atomic<int> Computed{0};
    std::atomic<bool> Stop{false};
    std::thread Worker([&] {
        TSpinBudget Budget;
        for (;;) {
            const std::uint32_t Seen = Flag.WaitOffered(Budget, 0ns);
            if (Stop.load())
                break;
            if (Flag.Claim(Seen)) {
                ++Computed;
                Flag.Finish(Seen);
            }
        }
    });
    TSpinBudget Budget;
    std::uint32_t Generation = TPhaseFlag::LastGeneration() - 2;
    int Offers = 0;
    for (int Phase = 0; Phase < 5; ++Phase, Generation = TPhaseFlag::NextGeneration(Generation)) {
        for (int Again = 0; Again < 2; ++Again) {
            ASSERT_TRUE(WaitFor([&] { return Flag.WorkerAsleep(); })) << "the worker should sleep between phases";
            Flag.Offer(Generation);
            ++Offers;
            Flag.WaitFinished(Generation, Budget, 0ns);
        }
    }
    EXPECT_EQ(Generation, 3U) << "the numbers should have come round";
    EXPECT_EQ(Computed.load(), Offers);
    Stop = true;
    Flag.Offer(Generation);
    Worker.join();
}

// The claims stay exact across the wrap, with steals and sleeps on both sides.
TEST(PhaseFlag, PhasesAcrossTheWrapAreComputedOnce)
{
    TWatchdog Watchdog(60s);
    const int Phases = 4000 / SlowBuildDivisor;
    for (const auto Ceiling : {SpinBudget, std::chrono::nanoseconds(0)})
        for (const int StealEvery : {0, 3})
            PingPong({TPhaseFlag::LastGeneration() - Phases / 2, Phases, Ceiling, true, true, StealEvery});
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
