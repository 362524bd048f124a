// The first step the adaptive method chooses for itself when it is asked for
// an infinite one: about the step its own criterion takes next, on scenes
// whose shortest timescale belongs to different things (an orbit, its
// pericentre, bodies falling from rest, a moon, a galaxy's core), whatever
// the frame; found with few force evaluations.
#include <gtest/gtest.h>

#include "engine/GaussRadau15.h"
#include "engine/RadauFirstStep.h"
#include "shared/Scenes.h"
#include "tests/common/MakeBody.h"
#include "tests/common/SingleThreadForces.h"

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();
constexpr double SolarMass = 1.98847e30;

// A star and a planet of eccentricity E at pericentre, 1 AU, the pair
// moved by Shift metres and Boost metres a second.
std::unique_ptr<TGSystem> Kepler(double E, double Shift = 0.0, double Boost = 0.0)
{
    auto System = std::make_unique<TGSystem>();
    const double M = SolarMass, m = 1e24, A = AstronomicalUnit;
    const double Mu = GravityConstant * (M + m);
    const double R = A * (1.0 - E), V = std::sqrt(Mu / A * (1.0 + E) / (1.0 - E));
    System->AddObject(MakeBody("Stern", M, 1e3, Shift - m / (M + m) * R, Shift, Boost, Boost - m / (M + m) * V));
    System->AddObject(MakeBody("Planet", m, 1e3, Shift + M / (M + m) * R, Shift, Boost, Boost + M / (M + m) * V));
    return System;
}

// Burrau's problem: masses 3, 4 and 5 at rest on a 3-4-5 triangle (solar
// masses, 1000 AU), so that only the change of the forces' change shows.
std::unique_ptr<TGSystem> Burrau()
{
    auto System = std::make_unique<TGSystem>();
    const double L = 1000.0 * AstronomicalUnit;
    System->AddObject(MakeBody("3", 3.0 * SolarMass, 1e3, 1.0 * L, 3.0 * L));
    System->AddObject(MakeBody("4", 4.0 * SolarMass, 1e3, -2.0 * L, -1.0 * L));
    System->AddObject(MakeBody("5", 5.0 * SolarMass, 1e3, 1.0 * L, -1.0 * L));
    return System;
}

// The Sun, the Earth and the Moon: the Moon's month, not the Earth's year,
// sets the step, though the Sun's pull on the Moon is the larger one.
std::unique_ptr<TGSystem> SunEarthMoon()
{
    auto System = std::make_unique<TGSystem>();
    const double Sun = SolarMass, Earth = 5.9722e24, Moon = 7.342e22, A = AstronomicalUnit, R = 3.84399e8;
    const double V = std::sqrt(GravityConstant * Sun / A), W = std::sqrt(GravityConstant * Earth / R);
    System->AddObject(MakeBody("Sonne", Sun, 1.39e9));
    System->AddObject(MakeBody("Erde", Earth, 1.2742e7, A, 0.0, 0.0, V));
    System->AddObject(MakeBody("Mond", Moon, 3.4748e6, A + R, 0.0, 0.0, V + W));
    return System;
}

struct TScene {
    const char* Name;
    std::function<std::unique_ptr<TGSystem>()> Build;
    double Tolerance;
};

// The first step, the one after it and the force evaluations of the
// estimate alone.
struct TFirstSteps {
    double First = 0.0;
    double Next = 0.0;
    std::int64_t Rejections = 0;
    std::uint64_t EstimateEvaluations = 0;
};

TFirstSteps FirstSteps(const TScene& Scene)
{
    TFirstSteps Steps;
    {
        const std::unique_ptr<TGSystem> System = Scene.Build();
        TSingleThreadForces Forces(*System);
        std::vector<double> X0, V0, A0;
        Forces.EvaluateForces();
        for (std::int32_t I = 0; I < System->GetCount(); ++I) {
            const TMasseObjekt& B = *System->GetObject(I);
            X0.insert(X0.end(), {B.PosX, B.PosY});
            V0.insert(V0.end(), {B.SpeedX, B.SpeedY});
            A0.insert(A0.end(), {B.ForceX / B.Mass, B.ForceY / B.Mass});
        }
        const std::uint64_t Before = Forces.Count;
        StartTimescale(System->Objects, Forces, X0, V0, A0);
        Steps.EstimateEvaluations = Forces.Count - Before;
        for (std::int32_t I = 0; I < System->GetCount(); ++I) {
            EXPECT_EQ(System->GetObject(I)->PosX, X0[2 * static_cast<std::size_t>(I)]) << "put back";
            EXPECT_EQ(System->GetObject(I)->PosY, X0[2 * static_cast<std::size_t>(I) + 1]) << "put back";
        }
    }
    const std::unique_ptr<TGSystem> System = Scene.Build();
    TSingleThreadForces Forces(*System);
    TGaussRadau15 Radau;
    Steps.First = Radau.Step(*System, Forces, Infinity, Infinity, Scene.Tolerance);
    Steps.Next = Radau.Step(*System, Forces, Infinity, Infinity, Scene.Tolerance);
    Steps.Rejections = Radau.Rejections();
    return Steps;
}

} // namespace

// The chosen first step is within a quarter of the step the criterion takes
// after it (the step a person would have had to guess), no step is done
// again, and the estimate takes one try of two evaluations.
TEST(RadauFirstStep, IsTheStepTheCriterionTakesNext)
{
    const TScene Scenes[] = {
        {"circular orbit", [] { return Kepler(0.0); }, 1e-9},
        {"e = 0.9 at pericentre", [] { return Kepler(0.9); }, 1e-9},
        {"Burrau, at rest", Burrau, 2e-11},
        {"Sun, Earth, Moon", SunEarthMoon, 1e-9},
        {"planetary system", [] { return PlanetarySystem(12); }, 1e-9},
        {"a loose tolerance", [] { return Kepler(0.5); }, 1e-4},
    };
    for (const TScene& Scene : Scenes) {
        SCOPED_TRACE(Scene.Name);
        const TFirstSteps Steps = FirstSteps(Scene);
        EXPECT_EQ(Steps.Rejections, 0);
        // Measured: 0.90 to 1.03 of it.
        EXPECT_GT(Steps.First, 0.8 * Steps.Next);
        EXPECT_LT(Steps.First, 1.25 * Steps.Next);
        EXPECT_EQ(Steps.EstimateEvaluations, 2u);
    }
}

// The Moon sets the step: the month's timescale, not the year's.
TEST(RadauFirstStep, SeesTheMoon)
{
    const TFirstSteps Moon = FirstSteps({"Sun, Earth, Moon", SunEarthMoon, 1e-9});
    const TFirstSteps Earth = FirstSteps({"Sun, Earth", [] { return SunAndEarth(); }, 1e-9});
    EXPECT_LT(Moon.First, Earth.First / 4.0);
}

// Nothing depends on where the bodies are or how fast the frame moves.
TEST(RadauFirstStep, IsTheSameInEveryFrame)
{
    const double Still = FirstSteps({"still", [] { return Kepler(0.9); }, 1e-9}).First;
    const double Moved = FirstSteps({"moved", [] { return Kepler(0.9, 1e15, 3e5); }, 1e-9}).First;
    EXPECT_NEAR(Moved / Still, 1.0, 1e-6);
}

// A step asked for is taken as it is; with nothing that pulls, the first
// step is a second; a set largest step and the room still hold.
TEST(RadauFirstStep, OnlyAnInfiniteStepIsChosen)
{
    {
        const std::unique_ptr<TGSystem> System = Kepler(0.9);
        TSingleThreadForces Forces(*System);
        TGaussRadau15 Radau;
        EXPECT_EQ(Radau.Step(*System, Forces, 1234.5, Infinity, 1e-9), 1234.5);
    }
    {
        const std::unique_ptr<TGSystem> System = Kepler(0.0);
        TSingleThreadForces Forces(*System);
        TGaussRadau15 Radau;
        Radau.SetLargestStep(1000.0);
        EXPECT_EQ(Radau.Step(*System, Forces, Infinity, Infinity, 1e-9), 1000.0);
        EXPECT_EQ(Radau.Step(*System, Forces, Infinity, 250.25, 1e-9), 250.25);
    }
    {
        TGSystem Apart;
        Apart.AddObject(MakeBody("A", 1e-300, 1.0, 0.0, 0.0, 1.0, 0.0));
        Apart.AddObject(MakeBody("B", 1e-300, 1.0, 1e30, 0.0, -1.0, 0.0));
        TSingleThreadForces Forces(Apart);
        TGaussRadau15 Radau;
        EXPECT_EQ(Radau.Step(Apart, Forces, Infinity, Infinity, 1e-9), StepWithoutTimescale);
    }
    TGSystem Alone;
    Alone.AddObject(MakeBody("Alone", 1e30, 1e9, 5.0, 0.0, 100.0, 0.0));
    TSingleThreadForces Forces(Alone);
    TGaussRadau15 Radau;
    EXPECT_EQ(Radau.Step(Alone, Forces, Infinity, Infinity, 1e-9), StepWithoutTimescale);
    EXPECT_EQ(Radau.Step(Alone, Forces, Infinity, 0.5, 1e-9), 0.5);
}
