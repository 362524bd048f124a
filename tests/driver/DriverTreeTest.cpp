// The driver with approximate forces: every method gives, for every thread
// count, the bits of the tree's forces evaluated on one thread, merges
// included; bodies the tree cannot hold are stepped exactly.
#include "tests/driver/DriverTestSupport.h"

#include "engine/DiscGalaxy.h"
#include "engine/ForceTree.h"
#include "engine/GaussRadau15.h"
#include "engine/SymplecticIntegrator.h"

#include <limits>

namespace {

constexpr double Theta = 0.6;

// The tree's forces on the calling thread, over every body at once; exact
// where the tree refuses the bodies.
class TTreeForces final : public TForceField {
public:
    explicit TTreeForces(TGSystem& System) : System(System) { }

    void EvaluateForces() override
    {
        if (Tree.Build(System.Objects, Theta)) {
            Tree.ForcesRange(System.Objects, 0, System.GetCount());
            ++Built;
            return;
        }
        System.PrepareStep();
        System.CalcForcesRange(0, System.GetCount());
    }

    int Built = 0;

private:
    TGSystem& System;
    TForceTree Tree;
};

// The steps of Kind on one thread; returns how many evaluations used the tree.
int StepAlone(TGSystem& System, TIntegratorKind Kind, int Steps, double TimeStep)
{
    TTreeForces Forces(System);
    std::unique_ptr<TIntegrator> Method;
    if (Kind == TIntegratorKind::Ias15)
        Method = std::make_unique<TGaussRadau15>();
    else if (Kind != TIntegratorKind::Euler)
        Method = std::make_unique<TSymplecticIntegrator>(Kind);
    for (int Step = 0; Step < Steps; ++Step) {
        if (Method) {
            Method->Step(System, Forces, TimeStep, std::numeric_limits<double>::infinity(), DefaultTolerance);
            System.ResolveContacts();
        } else {
            Forces.EvaluateForces();
            System.ResolveContacts();
            System.MoveRange(0, System.GetCount(), TimeStep);
        }
    }
    return Forces.Built;
}

std::unique_ptr<TGSystem> Disc(std::int32_t Stars)
{
    auto System = std::make_unique<TGSystem>();
    CreateDiscGalaxy(*System, Stars);
    return System;
}

// One body of negative mass: the tree refuses the lot.
std::unique_ptr<TGSystem> WithNegativeMass()
{
    auto System = MergingSpiral(300);
    System->GetObject(7)->Mass = -1e26;
    return System;
}

struct TScene {
    const char* Name;
    std::unique_ptr<TGSystem> (*Make)();
    double TimeStep;
    int Steps;
    bool Tree; // the tree holds the bodies
};

// Big enough for many groups in every range, small enough for the sanitizers.
const std::int32_t Many = SlowBuild ? 500 : 1500;

const TScene Scenes[] = {
    {"merging spiral", [] { return MergingSpiral(static_cast<std::uint16_t>(Many)); }, 200.0, 4, true},
    {"disc galaxy", [] { return Disc(Many); }, 3e12, 3, true},
    {"negative mass", WithNegativeMass, 200.0, 3, false},
};

struct DriverTree : ::testing::Test {
    TWatchdog Watchdog{300s};
    TDriverTestHooks Hooks;
};

} // namespace

TEST_F(DriverTree, EveryMethodAndThreadCountGivesTheBitsOfOneThread)
{
    Hooks.OfferEverything = true; // workers race the driver for every range
    for (const TIntegratorKind Kind :
         {TIntegratorKind::Euler, TIntegratorKind::Leapfrog, TIntegratorKind::Yoshida4, TIntegratorKind::Ias15}) {
        for (const TScene& Scene : Scenes) {
            if (SlowBuild && Kind == TIntegratorKind::Ias15 && Scene.Tree)
                continue; // its dozens of evaluations a step are covered by the release build
            auto Reference = Scene.Make();
            const std::int32_t Start = Reference->GetCount();
            const int Built = StepAlone(*Reference, Kind, Scene.Steps, Scene.TimeStep);
            ASSERT_EQ(Built > 0, Scene.Tree) << Scene.Name;
            if (Scene.Tree && std::string(Scene.Name) == "merging spiral") {
                ASSERT_LT(Reference->GetCount(), Start) << "the scene should merge bodies";
            }
            TDriverRun Run;
            Run.Method = Kind;
            Run.Forces = TForceKind::Tree;
            Run.Theta = Theta;
            Run.TimeStep = Scene.TimeStep;
            Run.Steps = Scene.Steps;
            Run.Hooks = &Hooks;
            EXPECT_TRUE(EveryThreadCountGives(*Reference, Scene.Make, {0, 1, 2, 3, 16}, Run))
                << IntegratorName(Kind) << ", " << Scene.Name;
        }
    }
}

// Approximate forces are a choice per step: back to exact forces, the
// driver steps exactly as it would have from the same bodies.
TEST_F(DriverTree, SwitchingBackToExactForcesStepsExactly)
{
    auto* Driver = new TGSystemThread(true, 2, MergingSpiral(400));
    Driver->SetTimeStep(200.0);
    Driver->SetForces(TForceKind::Tree);
    Driver->RunSteps(2);
    auto Reference = CopyOf(*Driver->System());
    Driver->SetForces(TForceKind::Exact);
    Driver->RunSteps(3);
    EXPECT_EQ(Driver->GetForces(), TForceKind::Exact);
    PhasedSteps(*Reference, 3, 200.0);
    EXPECT_TRUE(SameBodies(*Driver->System(), *Reference));
    TerminateAndCheckReleased(Driver);
}

TEST_F(DriverTree, ThetaOutsideItsRangeIsIgnored)
{
    auto* Driver = new TGSystemThread(true, 0, MergingSpiral(10));
    EXPECT_EQ(Driver->GetTheta(), DefaultTheta);
    Driver->SetTheta(0.3);
    for (const double Wrong : {0.0, -0.5, 1.5, std::numeric_limits<double>::quiet_NaN()})
        Driver->SetTheta(Wrong);
    EXPECT_EQ(Driver->GetTheta(), 0.3);
    TerminateAndCheckReleased(Driver);
}
