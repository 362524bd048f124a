// The example scenarios against what their sources predict. Most run with
// the default step at a time step well inside the accuracy of the engine's
// semi-implicit Euler step, whose error after a fixed simulated time shrinks
// in proportion to the step; the bounds below leave room for that error and
// no more. Burrau's problem and the figure eight also run with the adaptive
// method their files recommend.
#include <gtest/gtest.h>

#include "engine/GSystem.h"
#include "files/ScenarioReader.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
constexpr double Pi = std::numbers::pi;
constexpr double AU = 149597870691.0;
constexpr double Day = 86400.0;
// The figure eight's period in units G = m = 1 for the start that
// kelvara-make-examples writes (Simo's 6.32591398, refined to its start by
// kelvara-refine-figure-eight).
constexpr double FigureEightPeriod = 6.3259140097821385504;

struct TState {
    double Mass = 0.0;
    double X = 0.0, Y = 0.0, Vx = 0.0, Vy = 0.0;
};
using TBodies = std::map<std::string, TState>;

std::string Scenario(const std::string& Name)
{
    return std::string(KELVARA_SCENARIOS_DIR) + "/" + Name + ".xgs";
}

TBodies StatesOf(const TGSystem& System)
{
    TBodies Bodies;
    for (std::int32_t I = 0; I < System.GetCount(); ++I) {
        const TMasseObjekt& B = *System.GetObject(I);
        Bodies[B.Name] = {B.Mass, B.PosX, B.PosY, B.SpeedX, B.SpeedY};
    }
    return Bodies;
}

// kelvara-cli run FILE with Args, read back from its exact dump.
TBodies RunCliWith(const std::string& Name, const std::string& Args)
{
    const fs::path Dump = fs::temp_directory_path() / ("kelvara-example-" + std::to_string(::getpid()) + ".txt");
    const std::string Command = std::string("'") + KELVARA_CLI + "' run '" + Scenario(Name) + "' " + Args +
                                " --dump-exact '" + Dump.string() + "' >/dev/null";
    EXPECT_EQ(std::system(Command.c_str()), 0) << Command;
    TBodies Bodies;
    std::ifstream In(Dump);
    std::string Line;
    while (std::getline(In, Line)) {
        std::istringstream Fields(Line);
        std::string Name, Mass, Diameter, X, Y, Vx, Vy;
        std::getline(Fields, Name, '\t');
        Fields >> Mass >> Diameter >> X >> Y >> Vx >> Vy;
        auto Hex = [](const std::string& Text) { return std::strtod(Text.c_str(), nullptr); };
        Bodies[Name] = {Hex(Mass), Hex(X), Hex(Y), Hex(Vx), Hex(Vy)};
    }
    fs::remove(Dump);
    return Bodies;
}

std::string Number(double Value)
{
    char Text[64];
    std::snprintf(Text, sizeof Text, "%.17g", Value);
    return Text;
}

// Steps steps of TimeStep seconds with the default step, whatever method
// the file recommends.
TBodies RunCli(const std::string& Name, long Steps, double TimeStep)
{
    return RunCliWith(Name, "--integrator euler --steps " + std::to_string(Steps) + " --dt " + Number(TimeStep));
}

// Up to the simulated time Time with the method, step and tolerance the file carries.
TBodies RunCliUntil(const std::string& Name, double Time)
{
    return RunCliWith(Name, "--until " + Number(Time));
}

// Steps the scenario with the engine and calls Look every Every steps
// (and at the start) with the simulated time.
void Follow(const std::string& Name, long Steps, double TimeStep, long Every,
            const std::function<void(double, const TBodies&)>& Look)
{
    TGSystem System;
    LoadFromXML(System, Scenario(Name));
    for (long Step = 0; Step <= Steps; ++Step) {
        if (Step % Every == 0)
            Look(Step * TimeStep, StatesOf(System));
        if (Step < Steps)
            System.CalcStep(TimeStep);
    }
}

double Distance(const TState& A, const TState& B)
{
    return std::hypot(A.X - B.X, A.Y - B.Y);
}

// Direction of B seen from A, radians.
double Direction(const TState& A, const TState& B)
{
    return std::atan2(B.Y - A.Y, B.X - A.X);
}

// An angle folded into (-pi, pi].
double Folded(double Angle)
{
    return std::remainder(Angle, 2.0 * Pi);
}

double Energy(const TBodies& Bodies)
{
    double E = 0.0;
    for (auto A = Bodies.begin(); A != Bodies.end(); ++A) {
        E += 0.5 * A->second.Mass * (A->second.Vx * A->second.Vx + A->second.Vy * A->second.Vy);
        for (auto B = std::next(A); B != Bodies.end(); ++B)
            E -= GravityConstant * A->second.Mass * B->second.Mass / Distance(A->second, B->second);
    }
    return E;
}

// Energy of the relative motion of A and B: negative while they are bound.
double PairEnergy(const TState& A, const TState& B)
{
    const double Reduced = A.Mass * B.Mass / (A.Mass + B.Mass);
    const double Dvx = A.Vx - B.Vx, Dvy = A.Vy - B.Vy;
    return 0.5 * Reduced * (Dvx * Dvx + Dvy * Dvy) - GravityConstant * A.Mass * B.Mass / Distance(A, B);
}

TState CentreOfMass(const TState& A, const TState& B)
{
    const double M = A.Mass + B.Mass;
    return {M, (A.Mass * A.X + B.Mass * B.X) / M, (A.Mass * A.Y + B.Mass * B.Y) / M,
            (A.Mass * A.Vx + B.Mass * B.Vx) / M, (A.Mass * A.Vy + B.Mass * B.Vy) / M};
}

} // namespace

// The choreography of Chenciner and Montgomery: the three stars chase each
// other round one figure eight with the period 6.3259140 (units G = m = 1;
// here one solar mass and 1 AU). After a third of it each star stands where
// the one ahead of it started; after the whole period every star is back.
// 9999 steps per period: the first-order step then leaves each star within
// about 0.0013 AU of the exact orbit, and the energy within 2e-7.
TEST(ExamplePhysics, FigureEightReturnsAfterOnePeriod)
{
    const TBodies Start = RunCli("Achterschleife", 0, 1.0);
    const double Mass = Start.at("Stern 1").Mass;
    const double Period = FigureEightPeriod * std::sqrt(AU * AU * AU / (GravityConstant * Mass));
    constexpr long Steps = 9999;
    const TBodies End = RunCli("Achterschleife", Steps, Period / Steps);
    ASSERT_EQ(End.size(), 3u);
    for (const auto& [Name, State] : Start)
        EXPECT_LT(Distance(End.at(Name), State), 0.005 * AU) << Name;
    EXPECT_LT(std::abs(Energy(End) / Energy(Start) - 1.0), 1e-5);

    const TBodies Third = RunCli("Achterschleife", Steps / 3, Period / Steps);
    EXPECT_LT(Distance(Third.at("Stern 1"), Start.at("Stern 3")), 0.005 * AU);
    EXPECT_LT(Distance(Third.at("Stern 2"), Start.at("Stern 1")), 0.005 * AU);
    EXPECT_LT(Distance(Third.at("Stern 3"), Start.at("Stern 2")), 0.005 * AU);
}

// Trojans librate about the points 60 degrees ahead of Jupiter (L4) and
// behind it (L5), seen from the Sun (Lagrange's equilateral solution); they
// neither fall towards Jupiter nor drift round to the far side: started up to
// 15 degrees off, they stay within 25 degrees of their point. 20 Jupiter
// orbits, 2000 steps each, the angles looked at every 20 steps.
TEST(ExamplePhysics, TrojansStayNearL4AndL5)
{
    constexpr double JupiterYear = 11.862 * 365.25 * Day;
    constexpr long PerOrbit = 2000;
    std::map<std::string, std::pair<double, double>> Range; // least and greatest |angle|, degrees
    Follow("Trojaner", 20 * PerOrbit, JupiterYear / PerOrbit, 20, [&](double, const TBodies& Bodies) {
        const TState& Sun = Bodies.at("Sonne");
        const double Jupiter = Direction(Sun, Bodies.at("Jupiter"));
        for (const auto& [Name, State] : Bodies) {
            if (Name == "Sonne" || Name == "Jupiter")
                continue;
            const double Angle = std::abs(Folded(Direction(Sun, State) - Jupiter)) * 180.0 / Pi;
            auto [It, New] = Range.try_emplace(Name, Angle, Angle);
            It->second.first = std::min(It->second.first, Angle);
            It->second.second = std::max(It->second.second, Angle);
        }
    });
    ASSERT_EQ(Range.size(), 12u);
    for (const auto& [Name, MinMax] : Range) {
        EXPECT_GT(MinMax.first, 35.0) << Name;
        EXPECT_LT(MinMax.second, 85.0) << Name;
    }
}

// Kepler-16 (Doyle et al. 2011): the stars' orbit has the period that
// Kepler's third law gives for its semi-major axis, P = 2 pi sqrt(a^3 / G M),
// with a taken from the start by the vis-viva equation; after half of it the
// pair stands at apastron, a (1 + e). The published period is 41.079 days.
TEST(ExamplePhysics, BinaryPeriodFollowsKeplersThirdLaw)
{
    const TBodies Start = RunCli("Doppelstern", 0, 1.0);
    const TState& A = Start.at("Stern A");
    const TState& B = Start.at("Stern B");
    const double M = A.Mass + B.Mass;
    const double R = Distance(A, B);
    const double V2 = (A.Vx - B.Vx) * (A.Vx - B.Vx) + (A.Vy - B.Vy) * (A.Vy - B.Vy);
    const double SemiMajor = 1.0 / (2.0 / R - V2 / (GravityConstant * M));
    const double Period = 2.0 * Pi * std::sqrt(SemiMajor * SemiMajor * SemiMajor / (GravityConstant * M));
    EXPECT_NEAR(Period / Day, 41.079, 0.05);

    // 20000 steps per period: the periastron passage, the fastest part of
    // the orbit, takes some hundred steps.
    constexpr long Steps = 20000;
    const TBodies Half = RunCli("Doppelstern", Steps / 2, Period / Steps);
    EXPECT_NEAR(Distance(Half.at("Stern A"), Half.at("Stern B")) / (2.0 * SemiMajor - R), 1.0, 1e-3);
    EXPECT_NEAR(std::abs(Folded(Direction(Half.at("Stern A"), Half.at("Stern B")) - Direction(A, B))), Pi, 0.01);
    const TBodies End = RunCli("Doppelstern", Steps, Period / Steps);
    EXPECT_NEAR(Distance(End.at("Stern A"), End.at("Stern B")) / R, 1.0, 1e-3);
    EXPECT_NEAR(Folded(Direction(End.at("Stern A"), End.at("Stern B")) - Direction(A, B)), 0.0, 0.01);
    // The planet is still on its wide orbit round the pair.
    EXPECT_NEAR(Distance(End.at("Planet"), CentreOfMass(End.at("Stern A"), End.at("Stern B"))) / (0.7048 * AU), 1.0,
                0.05);
}

// A geostationary satellite circles the Earth once per sidereal day at
// 42164 km. Looked at every hour for a day, 10 s steps.
TEST(ExamplePhysics, SatelliteStaysGeostationary)
{
    constexpr double SiderealDay = 86164.0905;
    constexpr long Steps = 8616; // steps of 10.0004... s
    double Start = 0.0;
    double Turned = 0.0;
    Follow("Erde-Mond-Satellit", Steps, SiderealDay / Steps, Steps / 24, [&](double Time, const TBodies& Bodies) {
        const TState& Earth = Bodies.at("Erde");
        const TState& Satellite = Bodies.at("Satellit");
        EXPECT_NEAR(Distance(Earth, Satellite) / 42164e3, 1.0, 1e-3) << Time;
        const double Angle = Direction(Earth, Satellite);
        if (Time == 0.0)
            Start = Angle;
        // Turned counter-clockwise as the Earth does, at 15 degrees per hour.
        Turned = Folded(Angle - Start - 2.0 * Pi * Time / SiderealDay);
        EXPECT_NEAR(Turned, 0.0, 0.01) << Time;
    });
    EXPECT_NEAR(Turned, 0.0, 0.005);
}

// Inside the Roche limit the planet's tide is stronger than a clump's own
// pull on its rim, so its moonlets leave it and spread along the orbit;
// outside it they keep circling their core. One day, 20 s steps.
TEST(ExamplePhysics, RingClumpsSpreadInsideTheRocheLimit)
{
    constexpr double ClumpRadius = 5e5;
    std::map<std::string, double> Spread; // farthest moonlet from its core, in clump radii
    Follow("Planetenring", 4320, 20.0, 4320, [&](double Time, const TBodies& Bodies) {
        if (Time == 0.0)
            return;
        for (const char* Ring : {"Innen", "Aussen"}) {
            for (int C = 1; C <= 8; ++C) {
                const std::string Clump = std::string(Ring) + " " + std::to_string(C);
                // A moonlet that hit its core lives on in it, and the merged
                // body is named after the heavier core first.
                const TState* Core = nullptr;
                for (const auto& [Name, State] : Bodies)
                    if (Name == Clump || Name.rfind(Clump + "#", 0) == 0)
                        Core = &State;
                ASSERT_TRUE(Core) << Clump;
                double Farthest = 0.0;
                for (int M = 1; M <= 8; ++M) {
                    const auto Moonlet = Bodies.find(Clump + "." + std::to_string(M));
                    if (Moonlet != Bodies.end())
                        Farthest = std::max(Farthest, Distance(Moonlet->second, *Core) / ClumpRadius);
                }
                Spread[Clump] = Farthest;
            }
        }
    });
    for (const auto& [Clump, Farthest] : Spread) {
        if (Clump.rfind("Innen", 0) == 0)
            EXPECT_GT(Farthest, 10.0) << Clump;
        else
            EXPECT_LT(Farthest, 1.3) << Clump;
    }
}

// The galaxies' cores approach on a parabola (Toomre and Toomre 1972): their
// orbital energy is zero, and they pass at the pericentre distance
// q = h^2 / (2 G M) at the time Barker's equation gives,
// t = sqrt(2 q^3 / G M) (D + D^3 / 3) with D = tan(nu / 2). The light stars
// weigh a hundred-millionth of a core, so the cores alone are stepped here.
TEST(ExamplePhysics, GalaxyCoresPassOnAParabola)
{
    TGSystem Full;
    LoadFromXML(Full, Scenario("Galaxienkollision"));
    TGSystem Cores;
    for (std::int32_t I = 0; I < Full.GetCount(); ++I) {
        if (Full.GetObject(I)->Name.rfind("Kern", 0) == 0) {
            ASSERT_TRUE(Cores.AddObject(CopyObject(*Full.GetObject(I))));
        }
    }
    ASSERT_EQ(Cores.GetCount(), 2);
    const TBodies Start = StatesOf(Cores);
    const TState& A = Start.at("Kern A");
    const TState& B = Start.at("Kern B");
    const double M = A.Mass + B.Mass;
    const double Rx = B.X - A.X, Ry = B.Y - A.Y, Vx = B.Vx - A.Vx, Vy = B.Vy - A.Vy;
    const double R = std::hypot(Rx, Ry);
    EXPECT_LT(std::abs(PairEnergy(A, B)) / (GravityConstant * A.Mass * B.Mass / R), 1e-9);
    const double H = Rx * Vy - Ry * Vx;
    const double Q = H * H / (2.0 * GravityConstant * M);
    EXPECT_NEAR(Q / 3.0856775814913673e19, 25.0, 0.01); // 25 kpc
    // Approaching: the true anomaly is negative, r = 2q / (1 + cos nu).
    const double Nu = -std::acos(2.0 * Q / R - 1.0);
    const double D = std::tan(Nu / 2.0);
    const double Predicted = -std::sqrt(2.0 * Q * Q * Q / (GravityConstant * M)) * (D + D * D * D / 3.0);

    // 4000 steps up to the pericentre.
    const double Step = Predicted / 4000.0;
    double Closest = R;
    double When = 0.0;
    for (int I = 1; I <= 6000; ++I) {
        Cores.CalcStep(Step);
        const TMasseObjekt& First = *Cores.GetObject(0);
        const TMasseObjekt& Second = *Cores.GetObject(1);
        const double Now = std::hypot(First.PosX - Second.PosX, First.PosY - Second.PosY);
        if (Now < Closest) {
            Closest = Now;
            When = I * Step;
        }
    }
    EXPECT_NEAR(Closest / Q, 1.0, 0.01);
    EXPECT_NEAR(When / Predicted, 1.0, 0.01);
}

// Toomre and Toomre's tail: 300 million years after the closest approach
// (288 steps of the files' own method and step from the start) the
// prograde disc A has thrown a third of its stars beyond twice its radius,
// a quarter beyond three times, into the tail and the bridge, while the
// retrograde disc B keeps all of them within twice its radius. The file
// with ten times the stars, stepped with the tree's forces, shows the same
// tail to a few hundredths. A core that swallows a star keeps its name at
// the front (it is the heavier).
TEST(ExamplePhysics, GalaxyCollisionThrowsOutATailFromTheProgradeDisc)
{
    struct TSpread {
        double BeyondTwice = 0.0, BeyondThrice = 0.0;
    };
    auto Spread = [](const TBodies& End, const std::string& Galaxy, std::size_t Stars) {
        const TState* Core = nullptr;
        for (const auto& [Name, State] : End)
            if (Name.rfind("Kern " + Galaxy, 0) == 0)
                Core = &State;
        EXPECT_NE(Core, nullptr) << Galaxy;
        const double DiscRadius = 0.6 * 25.0 * 3.0856775814913673e19;
        TSpread S;
        std::size_t Counted = 0;
        for (const auto& [Name, State] : End) {
            if (Name.rfind(Galaxy, 0) != 0 || Name.find('#') != std::string::npos || Core == nullptr)
                continue;
            ++Counted;
            const double R = Distance(State, *Core) / DiscRadius;
            S.BeyondTwice += R > 2.0;
            S.BeyondThrice += R > 3.0;
        }
        EXPECT_GE(Counted + 3, Stars) << Galaxy;
        S.BeyondTwice /= static_cast<double>(Counted);
        S.BeyondThrice /= static_cast<double>(Counted);
        return S;
    };
    const TBodies Few = RunCliWith("Galaxienkollision", "--steps 288 --threads 2");
    const TBodies Many = RunCliWith("Galaxienkollision-20000", "--steps 288 --threads 2");
    const TSpread FewA = Spread(Few, "A", 1000), FewB = Spread(Few, "B", 1000);
    const TSpread ManyA = Spread(Many, "A", 10000), ManyB = Spread(Many, "B", 10000);
    EXPECT_NEAR(FewA.BeyondTwice, 0.3, 0.05);
    EXPECT_NEAR(FewA.BeyondThrice, 0.24, 0.05);
    EXPECT_LT(FewB.BeyondTwice, 0.005);
    EXPECT_NEAR(ManyA.BeyondTwice, FewA.BeyondTwice, 0.03);
    EXPECT_NEAR(ManyA.BeyondThrice, FewA.BeyondThrice, 0.03);
    EXPECT_LT(ManyB.BeyondTwice, 0.005);
}

// Burrau's problem ends, after Szebehely and Peters (1967), with the lightest
// star thrown out for good and the other two bound in a pair, about 60 time
// units (G = 1, solar masses, here 1000 AU) after the start. The close
// approaches on the way come down to a ten-thousandth of the triangle; the
// adaptive method the file recommends follows them (about 17,000 steps, a
// tenth of a second) and keeps the energy to 1e-10. Bodies so close, far
// from the origin, are placed to about 1e-12 of their distance by a double,
// which leaves the energy uncertain to a few 1e-11 whatever the method.
TEST(ExamplePhysics, PythagoreanProblemEjectsTheLightestStar)
{
    const TBodies Start = RunCli("Pythagoras", 0, 1.0);
    const double Unit = 1000.0 * AU;
    const double Time = std::sqrt(Unit * Unit * Unit / (GravityConstant * Start.at("Stern 3").Mass / 3.0));
    const TBodies End = RunCliUntil("Pythagoras", 70.0 * Time);
    ASSERT_EQ(End.size(), 3u);
    EXPECT_LT(std::abs(Energy(End) / Energy(Start) - 1.0), 1e-10);
    const TState& Light = End.at("Stern 3");
    const TState Pair = CentreOfMass(End.at("Stern 4"), End.at("Stern 5"));
    EXPECT_LT(PairEnergy(End.at("Stern 4"), End.at("Stern 5")), 0.0);
    EXPECT_GT(PairEnergy(Light, Pair), 0.0);
    // Leaving: the distance grows, and the pair is tight next to it.
    EXPECT_GT((Light.X - Pair.X) * (Light.Vx - Pair.Vx) + (Light.Y - Pair.Y) * (Light.Vy - Pair.Vy), 0.0);
    EXPECT_GT(Distance(Light, Pair), 10.0 * Unit);
    EXPECT_LT(Distance(End.at("Stern 4"), End.at("Stern 5")), Unit);
}

// The figure eight with the adaptive method: after one period the stars are
// back within 1e-9 of the orbit's size, and after a third of it each stands
// where the one ahead of it started. The start and the period are known to
// round-off and the method keeps the energy to it, so the return measures
// the method; it comes to about 4e-14 AU. Four runs, each at the tolerance
// they name: the file's step, largest step, tolerance and method as a user
// gets them (a day as the first step, the step control's own steps after
// it, 239 of them); every step at most a day (413); a first step of a whole
// period (done again smaller, then 239 steps); and a thousandth of the
// file's tolerance.
TEST(ExamplePhysics, FigureEightReturnsWithTheAdaptiveMethod)
{
    const TBodies Start = RunCli("Achterschleife", 0, 1.0);
    const double Period = FigureEightPeriod * std::sqrt(AU * AU * AU / (GravityConstant * Start.at("Stern 1").Mass));
    const struct {
        const char* Label;
        std::string Args;
    } Runs[] = {
        {"the file's settings", ""},
        {"at most a day per step", "--max-step 86400"},
        {"a first step of a whole period", "--dt " + Number(Period)},
        {"a thousandth of the file's tolerance", "--tolerance 1e-12"},
    };
    for (const auto& Run : Runs) {
        SCOPED_TRACE(Run.Label);
        const TBodies End = RunCliWith("Achterschleife", Run.Args + " --until " + Number(Period));
        ASSERT_EQ(End.size(), 3u);
        for (const auto& [Name, State] : Start)
            EXPECT_LT(Distance(End.at(Name), State), 1e-9 * AU) << Name;
        EXPECT_LT(std::abs(Energy(End) / Energy(Start) - 1.0), 1e-13);

        const TBodies Third = RunCliWith("Achterschleife", Run.Args + " --until " + Number(Period / 3.0));
        EXPECT_LT(Distance(Third.at("Stern 1"), Start.at("Stern 3")), 1e-9 * AU);
        EXPECT_LT(Distance(Third.at("Stern 2"), Start.at("Stern 1")), 1e-9 * AU);
        EXPECT_LT(Distance(Third.at("Stern 3"), Start.at("Stern 2")), 1e-9 * AU);
    }
}

// The shipped solar system for 1000 years with the adaptive method at a
// loose tolerance, against a run at 1e-12: the Moon, whose timescale is
// shorter than that of the planets together but whose acceleration is not
// the largest, stays within 1,000 km of the reference (measured: 72 km; a
// step led by the sums over all bodies put it 2.1e5 km off), and so does
// every planet.
TEST(ExamplePhysics, TheAdaptiveStepFollowsTheMoonAtALooseTolerance)
{
    const std::string Run = "--integrator ias15 --dt 1000 --max-step 1e30 --until 31557600000 --threads 0 ";
    const TBodies Reference = RunCliWith("../solsys", Run + "--tolerance 1e-12");
    const TBodies Loose = RunCliWith("../solsys", Run + "--tolerance 1e-5");
    ASSERT_EQ(Loose.size(), 10u);
    const TState& SunRef = Reference.at("Sonne");
    const TState& Sun = Loose.at("Sonne");
    for (const auto& [Name, Body] : Loose) {
        const TState& Ref = Reference.at(Name);
        const double Miss = std::hypot((Body.X - Sun.X) - (Ref.X - SunRef.X), (Body.Y - Sun.Y) - (Ref.Y - SunRef.Y));
        EXPECT_LT(Miss, 1e6) << Name;
    }
}
