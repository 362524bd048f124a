// The driver with the other methods: every thread count gives the bits of
// the method stepped on one thread (each step followed by the contact pass),
// also while bodies merge; a run ends exactly on a set time; an edited body
// starts the adaptive method afresh.
#include "tests/driver/DriverTestSupport.h"

#include "engine/GaussRadau15.h"
#include "tests/common/MakeBody.h"
#include "tests/common/SingleThreadForces.h"
#include "engine/SymplecticIntegrator.h"
#include "engine/WisdomHolman.h"

#include <cmath>
#include <limits>
#include <thread>

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

std::unique_ptr<TIntegrator> MethodOf(TIntegratorKind Kind)
{
    if (Kind == TIntegratorKind::Ias15)
        return std::make_unique<TGaussRadau15>();
    if (Kind == TIntegratorKind::WisdomHolman)
        return std::make_unique<TWisdomHolman>();
    return std::make_unique<TSymplecticIntegrator>(Kind);
}

void StepAlone(TGSystem& System, TIntegrator& Method, int Steps, double TimeStep)
{
    TSingleThreadForces Forces(System);
    for (int Step = 0; Step < Steps; ++Step) {
        Method.Step(System, Forces, TimeStep, Infinity, DefaultTolerance);
        System.ResolveContacts();
    }
}

struct TScene {
    const char* Name;
    std::unique_ptr<TGSystem> (*Make)();
    double TimeStep;
    int Steps;
    bool Merges;
    double Softening = 0.0;
};

const TScene Scenes[] = {
    {"merging spiral", [] { return MergingSpiral(90); }, 200.0, 10, true},
    {"wide lattice", [] { return WideCube(70); }, 3e5, 15, false},
    {"softened merging spiral", [] { return MergingSpiral(90); }, 200.0, 10, true, 1e9},
};

struct DriverIntegrators : ::testing::Test {
    TWatchdog Watchdog{300s};
    TDriverTestHooks Hooks;
};

} // namespace

TEST_F(DriverIntegrators, EveryThreadCountGivesTheBitsOfOneThread)
{
    Hooks.OfferEverything = true; // workers race the driver for every range
    for (const TIntegratorKind Kind :
         {TIntegratorKind::Leapfrog, TIntegratorKind::Yoshida4, TIntegratorKind::Ias15, TIntegratorKind::LeapfrogKdk}) {
        for (const TScene& Scene : Scenes) {
            auto Reference = Scene.Make();
            Reference->SetSoftening(Scene.Softening);
            StepAlone(*Reference, *MethodOf(Kind), Scene.Steps, Scene.TimeStep);
            if (Scene.Merges) {
                ASSERT_LT(Reference->GetCount(), 90) << "the scene should merge bodies";
            }
            TDriverRun Run;
            Run.Method = Kind;
            Run.TimeStep = Scene.TimeStep;
            Run.Softening = Scene.Softening;
            Run.Steps = Scene.Steps;
            Run.Hooks = &Hooks;
            EXPECT_TRUE(EveryThreadCountGives(*Reference, Scene.Make, {0, 1, 2, 3, 16}, Run))
                << IntegratorName(Kind) << ", " << Scene.Name;
        }
    }
}

// The method for one dominant mass, on a planetary system it accepts (the
// scenes above it refuses): its Jacobi arithmetic and its correction's
// evaluations give the same bits for every thread count, with exact forces
// and softened ones. The driver maps its state to the bodies only where a
// batch ends, the reference after every step: the same bits whatever the
// batches.
TEST_F(DriverIntegrators, WisdomHolmanGivesTheBitsOfOneThreadForEveryThreadCount)
{
    Hooks.OfferEverything = true;
    for (const double Softening : {0.0, 1e6}) {
        auto Reference = PlanetarySystem(60);
        Reference->SetSoftening(Softening);
        TWisdomHolman Method;
        StepAlone(*Reference, Method, 12, 2e5);
        for (const int Batch : {0, 1, 5}) {
            TDriverRun Run;
            Run.Method = TIntegratorKind::WisdomHolman;
            Run.TimeStep = 2e5;
            Run.Softening = Softening;
            Run.Steps = 12;
            Run.Batch = Batch;
            Run.Hooks = &Hooks;
            EXPECT_TRUE(EveryThreadCountGives(
                *Reference, [] { return PlanetarySystem(60); }, {0, 1, 2, 3, 16}, Run))
                << "softening " << Softening << ", batches of " << Batch;
        }
    }
}

// A step that changes the method or the softening of the Wisdom-Holman
// method's run first maps its state to the bodies with the gravity it was
// taken with: what follows starts from the bodies of mapping after every
// step.
TEST_F(DriverIntegrators, WisdomHolmanMapsItsStateBeforeAnotherMethodOrGravityTakesOver)
{
    const struct {
        const char* What;
        TIntegratorKind Next;
        double Softening;
    } Cases[] = {
        {"leapfrog next", TIntegratorKind::Leapfrog, 0.0},
        {"softened next", TIntegratorKind::WisdomHolman, 1e6},
    };
    for (const auto& Case : Cases) {
        auto Expected = PlanetarySystem(40);
        TWisdomHolman First;
        StepAlone(*Expected, First, 6, 2e5);
        Expected->SetSoftening(Case.Softening);
        StepAlone(*Expected, *MethodOf(Case.Next), 3, 2e5);

        auto System = PlanetarySystem(40);
        TCrew Crew(0);
        const std::atomic<bool> Abandon{false};
        TStepper Stepper(*System, Crew, Abandon);
        TStepOrder Order;
        Order.TimeStep = 2e5;
        Order.Method = TIntegratorKind::WisdomHolman;
        double Taken = 0.0;
        for (int Step = 0; Step < 9; ++Step) {
            if (Step == 6) {
                EXPECT_FALSE(Stepper.Synchronised()) << Case.What;
                Order.Method = Case.Next;
                Order.Softening = Case.Softening;
            }
            ASSERT_EQ(Stepper.Step(Order, Taken), nullptr) << Case.What;
        }
        ASSERT_EQ(Stepper.Synchronise(), nullptr);
        EXPECT_TRUE(SameBodies(*System, *Expected)) << Case.What;
    }
}

// A star and three planets far enough apart to stay clear of each other.
std::unique_ptr<TGSystem> WidePlanets()
{
    auto System = std::make_unique<TGSystem>();
    const double Star = 1.9885e30;
    System->AddObject(MakeBody("Stern", Star, 1.3914e9));
    for (const double Distance : {0.5, 1.5, 4.0}) {
        const double R = Distance * AstronomicalUnit;
        const double V = std::sqrt(GravityConstant * Star / R);
        System->AddObject(MakeBody("P", 6e24, 1e7, R * std::cos(Distance), R * std::sin(Distance),
                                   -V * std::sin(Distance), V * std::cos(Distance)));
    }
    return System;
}

// A window that locks the bodies while the driver runs the Wisdom-Holman
// method meets the bodies after the driver's last step, the bits of mapping
// after every step, never its own state, though the driver publishes no
// copies that would map it.
TEST_F(DriverIntegrators, AWindowsLockMeetsTheWisdomHolmanBodiesAfterTheLastStep)
{
    auto Reference = WidePlanets();
    TWisdomHolman EveryStep;
    TSingleThreadForces Forces(*Reference);
    std::uint64_t ReferenceSteps = 0;
    auto* Driver = new TGSystemThread(true, 2, WidePlanets());
    Driver->SetPublishing(false);
    Driver->SetTimeStep(2e5);
    Driver->SetIntegrator(TIntegratorKind::WisdomHolman);
    constexpr std::uint64_t All = 100000;
    std::thread Steps([Driver] { Driver->RunSteps(All); });
    std::uint64_t Running = 0; // looks while the driver stepped
    for (int Look = 0; Look < 30; ++Look) {
        Driver->LockSystem();
        const std::uint64_t Taken = Driver->GetStepCount();
        const auto Seen = CopyOf(*Driver->System());
        Driver->UnlockSystem();
        for (; ReferenceSteps < Taken; ++ReferenceSteps)
            EveryStep.Step(*Reference, Forces, 2e5, Infinity, 0.0);
        EXPECT_TRUE(SameBodies(*Seen, *Reference)) << "after " << Taken << " steps";
        Running += Taken > 0 && Taken < All ? 1 : 0;
        std::this_thread::sleep_for(1ms);
    }
    Steps.join();
    EXPECT_GT(Running, 0u) << "no look met the driver running";
    EXPECT_EQ(Driver->LastError(), "");
    Driver->Terminate();
    EXPECT_TRUE(TGSystemThread::WaitAllReleased(20s));
}

// Switching to a method between steps and back to the default continues
// from the bodies as they are, without a bit of the other method left.
TEST_F(DriverIntegrators, SwitchingMethodsBetweenStepsContinuesFromTheBodies)
{
    auto Reference = WideCube(40);
    TSymplecticIntegrator Leapfrog(TIntegratorKind::Leapfrog);
    StepAlone(*Reference, Leapfrog, 3, 1e5);
    TGaussRadau15 Radau;
    StepAlone(*Reference, Radau, 3, 1e5);
    for (int Step = 0; Step < 3; ++Step)
        Reference->CalcStep(1e5);

    auto* Driver = new TGSystemThread(true, 2, WideCube(40));
    Driver->SetTimeStep(1e5);
    Driver->SetIntegrator(TIntegratorKind::Leapfrog);
    Driver->RunSteps(3);
    Driver->SetIntegrator(TIntegratorKind::Ias15);
    Driver->RunSteps(3);
    Driver->SetIntegrator(TIntegratorKind::Euler);
    Driver->SetThreadCount(0);
    Driver->RunSteps(3);
    EXPECT_TRUE(SameBodies(*Driver->System(), *Reference));
    EXPECT_EQ(Driver->GetStepCount(), 9u);
    TerminateAndCheckReleased(Driver);
}

// An edit between steps makes the adaptive method start afresh from the
// edited bodies, as a new one would: its forces and predictions belong to
// the old ones.
TEST_F(DriverIntegrators, AnEditedBodyStartsTheAdaptiveMethodAfresh)
{
    auto Reference = WideCube(30);
    {
        TGaussRadau15 Before;
        StepAlone(*Reference, Before, 4, 1e6);
    }
    Reference->GetObject(5)->Mass *= 3.0;
    TGaussRadau15 Fresh;
    StepAlone(*Reference, Fresh, 4, 1e6);

    auto* Driver = new TGSystemThread(true, 1, WideCube(30));
    Driver->SetIntegrator(TIntegratorKind::Ias15);
    Driver->SetTimeStep(1e6);
    Driver->RunSteps(4);
    Driver->System()->GetObject(5)->Mass *= 3.0; // parked: the bodies are ours
    Driver->RunSteps(4);
    EXPECT_TRUE(SameBodies(*Driver->System(), *Reference));
    TerminateAndCheckReleased(Driver);
}

// RunUntil ends exactly on the time asked for, the last step shortened; the
// adaptive method reports the step it took last.
TEST_F(DriverIntegrators, RunUntilLandsExactlyOnTheTime)
{
    for (const TIntegratorKind Kind : {TIntegratorKind::Euler, TIntegratorKind::Ias15}) {
        auto* Driver = new TGSystemThread(true, 0, WideCube(20));
        Driver->SetIntegrator(Kind);
        Driver->SetTimeStep(1e5);
        Driver->RunUntil(1.05e6);
        EXPECT_EQ(Driver->GetElapsedTime(), 1.05e6) << IntegratorName(Kind);
        EXPECT_EQ(Driver->GetTimeStep(), 0.5e5) << IntegratorName(Kind);
        EXPECT_EQ(Driver->GetStepCount(), 11u) << IntegratorName(Kind);
        EXPECT_EQ(Driver->GetTimeLimit(), Infinity);
        // Nothing left to do: no step.
        Driver->RunUntil(1.05e6);
        EXPECT_EQ(Driver->GetStepCount(), 11u);
        TerminateAndCheckReleased(Driver);
    }
}

// With a time limit the driver steps up to it and waits there, running,
// until the limit moves on; a pause and the end still reach it there.
TEST_F(DriverIntegrators, ATimeLimitHoldsTheRunningDriverUntilItMoves)
{
    auto* Driver = new TGSystemThread(true, 2, WideCube(20));
    Driver->SetIntegrator(TIntegratorKind::Leapfrog);
    Driver->SetTimeStep(10.0);
    Driver->SetTimeLimit(95.0);
    Driver->Run();
    ASSERT_TRUE(WaitFor([&] { return Driver->GetElapsedTime() == 95.0; }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(Driver->GetStepCount(), 10u);
    Driver->SetTimeLimit(200.0);
    ASSERT_TRUE(WaitFor([&] { return Driver->GetElapsedTime() == 200.0; }));
    Driver->Pause(false, false);
    EXPECT_EQ(Driver->GetStepCount(), 21u);
    Driver->Run();
    TerminateAndCheckReleased(Driver);
}

// The run state a driver gives goes on, in another driver with a copy of the
// bodies, to the bits of the run that was never split, the adaptive method
// with its predictions included; what does not fit the bodies is refused
// and changes nothing.
TEST_F(DriverIntegrators, TheRunStateGoesOnInAnotherDriver)
{
    const TScene& Scene = Scenes[1];
    auto* Whole = new TGSystemThread(true, 2, Scene.Make());
    Whole->SetIntegrator(TIntegratorKind::Ias15);
    Whole->SetTolerance(1e-10);
    Whole->SetTimeStep(Scene.TimeStep);
    Whole->SetForces(TForceKind::Tree);
    Whole->SetTheta(0.6);
    Whole->RunSteps(6);
    const TRunState Half = Whole->RunState();
    EXPECT_EQ(Half.Steps, 6u);
    EXPECT_EQ(Half.ElapsedTime, Whole->GetElapsedTime());
    EXPECT_EQ(Half.TimeStep, Scene.TimeStep);
    EXPECT_EQ(Half.Method, TIntegratorKind::Ias15);
    EXPECT_EQ(Half.Tolerance, 1e-10);
    EXPECT_EQ(Half.Forces, TForceKind::Tree);
    EXPECT_EQ(Half.Theta, 0.6);
    ASSERT_FALSE(Half.MethodState.empty());
    auto* Second = new TGSystemThread(true, 3, CopyOf(*Whole->System()));
    TRunState Wrong = Half;
    Wrong.MethodState.pop_back();
    EXPECT_THROW(Second->TakeRunState(Wrong), std::invalid_argument);
    EXPECT_EQ(Second->GetIntegrator(), TIntegratorKind::Euler) << "a refused state changed the driver";
    EXPECT_EQ(Second->GetStepCount(), 0u) << "a refused state changed the driver";
    Second->TakeRunState(Half);
    Whole->RunSteps(6);
    Second->RunSteps(6);
    EXPECT_EQ(Second->LastError(), "");
    EXPECT_TRUE(SameBodies(*Second->System(), *Whole->System()));
    EXPECT_EQ(Second->GetStepCount(), 12u);
    EXPECT_EQ(Second->GetElapsedTime(), Whole->GetElapsedTime());
    Whole->Terminate();
    TerminateAndCheckReleased(Second);
}
