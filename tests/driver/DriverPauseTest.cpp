// A pause does not wait for the step in progress while it is still in its
// force phase: the step is given up and, after Run, taken again from the
// start, so the bodies come out bit for bit as without the pause.
#include "tests/driver/DriverTestSupport.h"

#include <functional>

namespace {

struct DriverPause : ::testing::Test {
    TWatchdog Watchdog{300s};
    TDriverTestHooks Hooks;
};

// Steps long enough that a pause lands inside one, short enough for a test.
constexpr std::uint16_t LongStepBodies = SlowBuild ? 1600 : 6400;

struct TPauseCase {
    const char* Scene;
    std::function<std::unique_ptr<TGSystem>()> Make;
    std::int32_t Threads;
    bool MustGiveUp; // every step can be given up (no merges)
};

} // namespace

TEST_F(DriverPause, APauseGivesUpTheForcePhaseAndTheRunGoesOnToTheSameBits)
{
    const TPauseCase Cases[] = {
        {"lattice", [] { return BenchCube(LongStepBodies); }, 0, true},
        {"lattice", [] { return BenchCube(LongStepBodies); }, 2, true},
        // Merging bodies: the single-thread step gives up only before its
        // first merge, and must finish once it has merged.
        {"crowd", [] { return Crowd(LongStepBodies / 4); }, 0, false},
        {"crowd", [] { return Crowd(LongStepBodies / 4); }, 2, false},
    };
    constexpr std::uint64_t Steps = 4;
    for (const TPauseCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Scene) + ", " + std::to_string(Case.Threads) + " threads");
        Hooks.StepsAbandoned = 0;
        auto* Driver = new TGSystemThread(true, Case.Threads, Case.Make());
        Driver->SetTestHooks(&Hooks);
        Driver->SetTimeStep(100.0);
        // Pause while a step is in progress (the driver steps back to back),
        // until one has been given up or enough steps have been taken.
        WaitFor([&] {
            Driver->Run();
            std::this_thread::sleep_for(2ms);
            Driver->Pause(false, false);
            return Hooks.StepsAbandoned.load() > 0 || Driver->GetStepCount() >= Steps;
        });
        if (Case.MustGiveUp) {
            EXPECT_GT(Hooks.StepsAbandoned.load(), 0) << "no pause gave up a step";
        }
        const std::uint64_t Taken = Driver->GetStepCount();
        EXPECT_EQ(Driver->GetElapsedTime(), 100.0 * static_cast<double>(Taken)) << "a given-up step counted";
        Driver->RunSteps(2);
        EXPECT_EQ(Driver->LastError(), "");

        auto Reference = Case.Make();
        for (std::uint64_t Step = 0; Step < Taken + 2; ++Step) {
            if (Case.Threads == 0)
                Reference->CalcStep(100.0);
            else
                PhasedStep(*Reference, 1, 100.0);
        }
        EXPECT_TRUE(SameBodies(*Driver->System(), *Reference));
        EXPECT_EQ(Driver->Published()->Run.Steps, Driver->GetStepCount());
        TerminateAndCheckReleased(Driver);
    }
}

// Ending the program does not wait for the step in progress either: an end
// asked for in the force phase gives the step up, so a window closed on a
// huge system takes its process along at once.
TEST_F(DriverPause, TerminatingGivesUpTheForcePhase)
{
    for (const std::int32_t Threads : {0, 2}) {
        SCOPED_TRACE(std::to_string(Threads) + " threads");
        Hooks.StepsAbandoned = 0;
        for (int Try = 0; Try < 20 && Hooks.StepsAbandoned.load() == 0; ++Try) {
            auto* Driver = new TGSystemThread(true, Threads, BenchCube(LongStepBodies));
            Driver->SetTestHooks(&Hooks);
            Driver->Run();
            std::this_thread::sleep_for(std::chrono::milliseconds(2 + Try));
            TerminateAndCheckReleased(Driver);
        }
        EXPECT_GT(Hooks.StepsAbandoned.load(), 0) << "no end gave up a step";
    }
}
