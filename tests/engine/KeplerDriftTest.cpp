// The Kepler drift against the classical solution through the eccentric
// anomaly, worked out in extended precision: short and long drifts, both
// directions, circular to nearly parabolic orbits, from every part of the
// orbit.
#include <gtest/gtest.h>

#include "engine/KeplerDrift.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr double Mu = 1.32712440018e20;
constexpr double A = 1.495978707e11;
const double Period = 2.0 * std::numbers::pi * std::sqrt(A * A * A / Mu);

// The state at mean anomaly M of the orbit of semi-major axis A and
// eccentricity E, pericentre on the x axis.
TKeplerState OnOrbit(double E, double M)
{
    double Ecc = M;
    for (int I = 0; I < 60; ++I)
        Ecc = Ecc - (Ecc - E * std::sin(Ecc) - M) / (1.0 - E * std::cos(Ecc));
    const double N = std::sqrt(Mu / (A * A * A));
    const double Rate = N / (1.0 - E * std::cos(Ecc)); // dE/dt
    return {A * (std::cos(Ecc) - E), A * std::sqrt(1.0 - E * E) * std::sin(Ecc), -A * std::sin(Ecc) * Rate,
            A * std::sqrt(1.0 - E * E) * std::cos(Ecc) * Rate};
}

// The exact motion of the double state S over Dt by Kepler's equation in
// the eccentric anomaly, in long double.
TKeplerState Classical(const TKeplerState& S, long double Dt)
{
    using L = long double;
    const L X = S.X, Y = S.Y, VX = S.VX, VY = S.VY, M = Mu;
    const L R0 = std::sqrt(X * X + Y * Y);
    const L Semi = 1.0L / (2.0L / R0 - (VX * VX + VY * VY) / M);
    const L N = std::sqrt(M / (Semi * Semi * Semi));
    const L ECos = 1.0L - R0 / Semi;
    const L ESin = (X * VX + Y * VY) / std::sqrt(M * Semi);
    const L E0 = std::atan2(ESin, ECos);
    const L Ecc = std::sqrt(ECos * ECos + ESin * ESin);
    const L Target = E0 - ESin + N * Dt;
    L E1 = E0 + N * Dt;
    for (int I = 0; I < 200; ++I) {
        const L Step = (E1 - Ecc * std::sin(E1) - Target) / (1.0L - Ecc * std::cos(E1));
        E1 = E1 - Step;
        if (std::fabs(Step) < 1e-19L * std::max(L{1}, std::fabs(E1)))
            break;
    }
    const L D = E1 - E0;
    const L R = Semi * (1.0L - Ecc * std::cos(E1));
    const L F = 1.0L - Semi / R0 * (1.0L - std::cos(D));
    const L G = Dt - (D - std::sin(D)) / N;
    const L FDot = -std::sqrt(M * Semi) * std::sin(D) / (R * R0);
    const L GDot = 1.0L - Semi / R * (1.0L - std::cos(D));
    return {static_cast<double>(F * X + G * VX), static_cast<double>(F * Y + G * VY),
            static_cast<double>(FDot * X + GDot * VX), static_cast<double>(FDot * Y + GDot * VY)};
}

} // namespace

// Within a few units of round-off of the orbit's size for drifts up to an
// eighth of an orbit, and within what the problem's own conditioning allows
// for longer ones (measured worst: 4e-16 a for short drifts, 2.5e-14 a at
// e = 0.999; 1.2e-13 a for long ones, 1.1e-12 a at e = 0.999; the speed
// against the pericentre speed no worse).
TEST(KeplerDrift, FollowsTheClassicalSolution)
{
    const struct {
        double Eccentricity;
        double Short, Long; // the tolerances, in units of a
    } Orbits[] = {{0.0, 1e-15, 1e-13}, {0.2, 1e-15, 1e-13}, {0.9, 2e-15, 5e-13}, {0.999, 2e-13, 5e-12}};
    for (const auto& Orbit : Orbits) {
        const double E = Orbit.Eccentricity;
        const double Fastest = std::sqrt(Mu / A * (1.0 + E) / (1.0 - E));
        for (const double Phase : {0.0, 0.7, 2.5, 3.1, 5.0})
            for (const double Part : {1e-4, 0.011, 0.02, -0.02, 0.125, -0.3, 0.5, 1.7, -3.7}) {
                const TKeplerState Start = OnOrbit(E, Phase);
                const double Dt = Part * Period;
                const TKeplerState Expected = Classical(Start, Dt);
                TKeplerState Moved = Start;
                KeplerDrift(Moved, Mu, Dt);
                const double Tolerance = std::fabs(Part) <= 0.125 ? Orbit.Short : Orbit.Long;
                EXPECT_LT(std::hypot(Moved.X - Expected.X, Moved.Y - Expected.Y) / A, Tolerance)
                    << "e = " << E << ", mean anomaly " << Phase << ", " << Part << " of an orbit";
                EXPECT_LT(std::hypot(Moved.VX - Expected.VX, Moved.VY - Expected.VY) / Fastest, Tolerance)
                    << "speed, e = " << E << ", mean anomaly " << Phase << ", " << Part << " of an orbit";
            }
    }
}

// A drift and the drift back return to the start, and a drift of zero
// changes nothing.
TEST(KeplerDrift, ADriftBackReturnsAndNoDriftChangesNothing)
{
    for (const double E : {0.05, 0.6, 0.99}) {
        const TKeplerState Start = OnOrbit(E, 1.0);
        TKeplerState State = Start;
        KeplerDrift(State, Mu, 0.0);
        EXPECT_EQ(State.X, Start.X);
        EXPECT_EQ(State.VY, Start.VY);
        KeplerDrift(State, Mu, 0.37 * Period);
        KeplerDrift(State, Mu, -0.37 * Period);
        EXPECT_LT(std::hypot(State.X - Start.X, State.Y - Start.Y) / A, 1e-12) << "e = " << E;
    }
}
