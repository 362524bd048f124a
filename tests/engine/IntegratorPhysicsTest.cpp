// The accuracy the methods promise, on orbits whose energy is known: the
// adaptive method keeps it to round-off (growing at most like the square
// root of time, Brouwer's law) with few force evaluations, the fourth-order
// method keeps its error bounded at a fixed step. Each bound fails with a
// wrong coefficient. Release builds only: these run for a second.
#include <gtest/gtest.h>

#include "engine/GaussRadau15.h"
#include "tests/common/MakeBody.h"
#include "tests/common/SingleThreadForces.h"
#include "engine/SymplecticIntegrator.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

struct TTwoBodies {
    TGSystem System;
    double Period = 0.0;

    // A star and a body of mass Light on an orbit of eccentricity E and
    // semi-major axis 1 AU, started at pericentre, the pair's centre at rest.
    TTwoBodies(double Heavy, double Light, double E)
    {
        const double A = AstronomicalUnit;
        const double Mu = GravityConstant * (Heavy + Light);
        const double R = A * (1.0 - E), V = std::sqrt(Mu / A * (1.0 + E) / (1.0 - E));
        const double Share = Light / (Heavy + Light);
        System.AddObject(MakeBody("Sonne", Heavy, 1e3, -Share * R, 0.0, 0.0, -Share * V));
        System.AddObject(MakeBody("Planet", Light, 1e3, (1.0 - Share) * R, 0.0, 0.0, (1.0 - Share) * V));
        Period = 2.0 * std::numbers::pi * std::sqrt(A * A * A / Mu);
    }

    double Energy() const
    {
        const TMasseObjekt& S = *System.GetObject(0);
        const TMasseObjekt& P = *System.GetObject(1);
        return 0.5 * S.Mass * (S.SpeedX * S.SpeedX + S.SpeedY * S.SpeedY) +
               0.5 * P.Mass * (P.SpeedX * P.SpeedX + P.SpeedY * P.SpeedY) -
               GravityConstant * S.Mass * P.Mass / std::hypot(S.PosX - P.PosX, S.PosY - P.PosY);
    }
};

constexpr double SolarMass = 1.98847e30;
constexpr double EarthMass = 5.9722e24;

} // namespace

// Eccentricity 0.9: the step shrinks twentyfold at pericentre. The energy
// error stays at round-off, within 5e-15 times the square root of the
// orbits (measured: 1.6e-15 after 10 orbits, 9.4e-15 after 100, 1.7e-14
// after 1,000, 1.0e-13 after 10,000).
TEST(IntegratorPhysics, AdaptiveKeepsAnEccentricOrbitsEnergyToRoundOff)
{
    TTwoBodies Orbit(SolarMass, 1.0, 0.9);
    TGaussRadau15 Radau;
    TSingleThreadForces Forces(Orbit.System);
    const double Start = Orbit.Energy();
    double Time = 0.0;
    for (const int Orbits : {10, 100}) {
        while (Time < Orbits * Orbit.Period)
            Time += Radau.Step(Orbit.System, Forces, Orbit.Period, Orbits * Orbit.Period - Time, DefaultTolerance);
        EXPECT_LT(std::abs(Orbit.Energy() / Start - 1.0), 5e-15 * std::sqrt(Orbits)) << Orbits << " orbits";
    }
    // A few hundred evaluations an orbit.
    EXPECT_LT(static_cast<double>(Forces.Count) / 100.0, 3000.0);
}

// The Earth round the Sun for 1,000 orbits: the default step needs 8.8
// million evaluations for an error of 5.8e-9; the adaptive method stays
// below 1e-12 with a tenth of them.
TEST(IntegratorPhysics, AdaptiveEarthOrbitWithATenthOfTheEvaluations)
{
    TTwoBodies Orbit(SolarMass, EarthMass, 0.0);
    TGaussRadau15 Radau;
    TSingleThreadForces Forces(Orbit.System);
    const double Start = Orbit.Energy();
    const double End = 1000.0 * Orbit.Period;
    for (double Time = 0.0; Time < End;)
        Time += Radau.Step(Orbit.System, Forces, 1e7, End - Time, DefaultTolerance);
    EXPECT_LT(std::abs(Orbit.Energy() / Start - 1.0), 1e-12);
    EXPECT_LE(Forces.Count, 880000u);
}

// Yoshida's method at 1,000 steps an orbit: its own error is below the
// round-off here, and the energy error only wanders with the round-off
// (measured: at most 2.5e-13 in any hundred orbits, up and down), where a
// method that is not symplectic would drift away. A wrong weight leaves a
// second-order method with errors near 1e-5.
TEST(IntegratorPhysics, FourthOrderEnergyErrorStaysBounded)
{
    TTwoBodies Orbit(SolarMass, EarthMass, 0.0);
    TSymplecticIntegrator Yoshida(TIntegratorKind::Yoshida4);
    TSingleThreadForces Forces(Orbit.System);
    const double Start = Orbit.Energy();
    double Worst = 0.0;
    for (int Step = 1; Step <= 1000 * 1000; ++Step) {
        Yoshida.Step(Orbit.System, Forces, Orbit.Period / 1000.0, Infinity, 0.0);
        if (Step % 10 == 0)
            Worst = std::max(Worst, std::abs(Orbit.Energy() / Start - 1.0));
    }
    EXPECT_LT(Worst, 5e-13);
}

// Eccentricity 0.9, 100 orbits at 10,000 steps an orbit: how far the planet
// ends from where it started, in semi-major axes. Drift-kick-drift keeps it
// an order of magnitude closer than kick-drift-kick at the same cost
// (measured: leapfrog 0.126 a against 1.26 a, Yoshida's method 2.9e-4 a
// against 1.0e-3 a).
TEST(IntegratorPhysics, DriftKickDriftReturnsCloserOnAnEccentricOrbit)
{
    const struct {
        TIntegratorKind Kind;
        double Bound;
    } Cases[] = {
        {TIntegratorKind::Leapfrog, 0.2},
        {TIntegratorKind::Yoshida4, 4e-4},
        {TIntegratorKind::LeapfrogKdk, 2.0},
        {TIntegratorKind::Yoshida4Kdk, 2e-3},
    };
    for (const auto& Case : Cases) {
        TTwoBodies Orbit(SolarMass, 1.0, 0.9);
        const double StartX = Orbit.System.GetObject(1)->PosX - Orbit.System.GetObject(0)->PosX;
        TSymplecticIntegrator Method(Case.Kind);
        TSingleThreadForces Forces(Orbit.System);
        for (int Step = 0; Step < 100 * 10000; ++Step)
            Method.Step(Orbit.System, Forces, Orbit.Period / 10000.0, Infinity, 0.0);
        const TMasseObjekt& S = *Orbit.System.GetObject(0);
        const TMasseObjekt& P = *Orbit.System.GetObject(1);
        const double Miss = std::hypot(P.PosX - S.PosX - StartX, P.PosY - S.PosY) / AstronomicalUnit;
        EXPECT_LT(Miss, Case.Bound) << IntegratorName(Case.Kind);
    }
}
