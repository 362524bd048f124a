// The default scenario as a physical system: one simulated year of it.
#include "files/ScenarioReader.h"
#include "tests/files/ScenarioTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

TEST(DefaultScenario, HoldsTheSunTheEightPlanetsAndTheMoon)
{
    TGSystem System;
    LoadFromXML(System, KELVARA_SOLSYS_FILE);
    EXPECT_EQ(LiveNames(System), "Sonne,Merkur,Venus,Erde,Mond,Mars,Jupiter,Saturn,Uranus,Neptun");
    EXPECT_NEAR(System.GetObject(0)->Mass, 1.989e30, 0.01e30);
    EXPECT_NEAR(System.GetObject(3)->Mass, 5.97e24, 0.01e24);
    EXPECT_NEAR(System.GetObject(3)->Diameter, 1.274e7, 0.01e7);
}

// A year in steps of 600 s: the Earth keeps its distance from the Sun within
// a few percent and goes round once, the Moon stays with the Earth, and
// nothing collides.
TEST(DefaultScenario, RunsOneYearOnStableOrbits)
{
    TGSystem System;
    LoadFromXML(System, KELVARA_SOLSYS_FILE);
    ASSERT_EQ(System.GetCount(), 10);
    const auto Sun = [&] { return System.GetObject(0); };
    const auto Earth = [&] { return System.GetObject(3); };
    const auto Moon = [&] { return System.GetObject(4); };
    const auto Distance = [](PMasseObjekt A, PMasseObjekt B) {
        return std::hypot(A->PosX - B->PosX, A->PosY - B->PosY);
    };
    const auto Angle = [&] { return std::atan2(Earth()->PosY - Sun()->PosY, Earth()->PosX - Sun()->PosX); };

    const double StartDistance = Distance(Earth(), Sun());
    const double MoonDistance = Distance(Moon(), Earth());
    constexpr double TimeStep = 600.0;
    const int Steps = static_cast<int>(std::lround(365.256 * 86400.0 / TimeStep)); // one sidereal year
    double Turned = 0.0;
    double LastAngle = Angle();
    double WorstEarth = 0.0;
    double WorstMoon = 0.0;
    for (int Step = 0; Step < Steps; ++Step) {
        System.CalcStep(TimeStep);
        ASSERT_EQ(System.GetCount(), 10) << "a merge after " << Step << " steps";
        const double A = Angle();
        Turned += std::remainder(A - LastAngle, 2.0 * std::numbers::pi);
        LastAngle = A;
        WorstEarth = std::max(WorstEarth, std::fabs(Distance(Earth(), Sun()) / StartDistance - 1.0));
        WorstMoon = std::max(WorstMoon, std::fabs(Distance(Moon(), Earth()) / MoonDistance - 1.0));
    }
    EXPECT_LT(WorstEarth, 0.03);
    EXPECT_LT(WorstMoon, 0.1);
    EXPECT_NEAR(Turned / (2.0 * std::numbers::pi), 1.0, 0.01);
}

} // namespace
