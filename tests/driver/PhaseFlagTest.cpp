// The Busy flag alone: a driver and a worker hand phases back and forth, with
// and without spinning, and with sleeps on either side so that both sleeper
// marks are taken. A lost wake-up hangs, which the watchdog reports.
#include "DriverTestSupport.h"

#include "PhaseFlag.h"

namespace {

void PingPong(int Phases, std::chrono::nanoseconds Ceiling, bool SlowWorker, bool SlowDriver)
{
    TPhaseFlag Flag;
    long Shared = 0; // written by whoever holds the phase, ordered by the flag alone
    std::thread Worker([&] {
        TSpinBudget Budget;
        for (int Phase = 0; Phase < Phases; ++Phase) {
            Flag.WaitStarted(Budget, Ceiling);
            ++Shared;
            if (SlowWorker && Phase % 16 == 0)
                std::this_thread::sleep_for(200us);
            Flag.Finish();
        }
    });
    TSpinBudget Budget;
    for (int Phase = 0; Phase < Phases; ++Phase) {
        if (SlowDriver && Phase % 16 == 0)
            std::this_thread::sleep_for(200us);
        ++Shared;
        Flag.Start();
        Flag.WaitFinished(Budget, Ceiling);
        EXPECT_FALSE(Flag.IsBusy());
    }
    Worker.join();
    EXPECT_EQ(Shared, 2L * Phases);
}

} // namespace

TEST(PhaseFlag, HandsPhasesBackAndForthWithoutLosingAWakeUp)
{
    TWatchdog Watchdog(120s);
    const int Phases = 20000 / SlowBuildDivisor;
    for (const auto Ceiling : {SpinBudget, std::chrono::nanoseconds(0)})
        for (const bool SlowWorker : {false, true})
            for (const bool SlowDriver : {false, true})
                PingPong(SlowWorker || SlowDriver ? Phases / 10 : Phases, Ceiling, SlowWorker, SlowDriver);
}
