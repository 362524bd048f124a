// The example scenarios against what their sources predict. Each runs at a
// time step well inside the accuracy of the engine's semi-implicit Euler
// step, whose error after a fixed simulated time shrinks in proportion to the
// step; the bounds below leave room for that error and no more.
#include <gtest/gtest.h>

#include "GSystem.h"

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

// kelvara-cli run FILE for Steps steps of TimeStep seconds, read back from
// its exact dump.
TBodies RunCli(const std::string& Name, long Steps, double TimeStep)
{
    const fs::path Dump = fs::temp_directory_path() / ("kelvara-example-" + std::to_string(::getpid()) + ".txt");
    char Dt[64];
    std::snprintf(Dt, sizeof Dt, "%.17g", TimeStep);
    const std::string Command = std::string("'") + KELVARA_CLI + "' run '" + Scenario(Name) + "' --steps " +
                                std::to_string(Steps) + " --dt " + Dt + " --dump-exact '" + Dump.string() +
                                "' >/dev/null";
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

// Steps the scenario with the engine and calls Look every Every steps
// (and at the start) with the simulated time.
void Follow(const std::string& Name, long Steps, double TimeStep, long Every,
            const std::function<void(double, const TBodies&)>& Look)
{
    TGSystem System;
    System.LoadFromXML(Scenario(Name));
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
// other round one figure eight with the period 6.32591398 (units G = m = 1;
// here one solar mass and 1 AU). After a third of it each star stands where
// the one ahead of it started; after the whole period every star is back.
// 9999 steps per period: the first-order step then leaves each star within
// about 0.0013 AU of the exact orbit, and the energy within 2e-7.
TEST(ExamplePhysics, FigureEightReturnsAfterOnePeriod)
{
    const TBodies Start = RunCli("Achterschleife", 0, 1.0);
    const double Mass = Start.at("Stern 1").Mass;
    const double Period = 6.32591398 * std::sqrt(AU * AU * AU / (GravityConstant * Mass));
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
