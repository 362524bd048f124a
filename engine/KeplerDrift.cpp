#include "engine/KeplerDrift.h"

#include <cmath>

namespace {

struct TStumpff {
    double C0, C1, C2, C3;
};

// c0..c3 of Z. Evaluated by their series at Z / 4^n, small enough for the
// series to converge to round-off in a few terms, and then brought back by
// the quadruplication formulas; this avoids the cancellation of 1 - cos and
// x - sin near zero.
TStumpff Stumpff(double Z)
{
    int Halvings = 0;
    while (std::fabs(Z) > 0.1) {
        Z = Z / 4.0;
        ++Halvings;
    }
    // c2 = sum (-Z)^k / (2k+2)!, c3 = sum (-Z)^k / (2k+3)!, to k = 7 (the
    // next term is below 0.1^8 / 18! relative), in Horner's form:
    // c2 = 1/2! (1 - Z/(3*4) (1 - Z/(5*6) (...))).
    double C2 = 1.0;
    double C3 = 1.0;
    for (int K = 7; K >= 1; --K) {
        C2 = 1.0 - Z * C2 / ((2.0 * K + 1.0) * (2.0 * K + 2.0));
        C3 = 1.0 - Z * C3 / ((2.0 * K + 2.0) * (2.0 * K + 3.0));
    }
    C2 = C2 / 2.0;
    C3 = C3 / 6.0;
    double C1 = 1.0 - Z * C3;
    double C0 = 1.0 - Z * C2;
    for (; Halvings > 0; --Halvings) {
        C3 = (C2 + C0 * C3) / 4.0;
        C2 = C1 * C1 / 2.0;
        C1 = C0 * C1;
        C0 = 2.0 * C0 * C0 - 1.0;
        Z = Z * 4.0;
    }
    return {C0, C1, C2, C3};
}

} // namespace

void KeplerDrift(TKeplerState& State, double Mu, double Dt)
{
    if (Dt == 0.0)
        return;
    const double R0 = std::sqrt(State.X * State.X + State.Y * State.Y);
    const double Eta0 = State.X * State.VX + State.Y * State.VY;
    const double V2 = State.VX * State.VX + State.VY * State.VY;
    const double Beta = 2.0 * Mu / R0 - V2;
    const double Zeta = Mu - Beta * R0;

    // Kepler's equation F(s) = 0 and F'(s) = r(s).
    TStumpff C{};
    const auto Evaluate = [&](double S, double& F, double& R) {
        C = Stumpff(Beta * S * S);
        F = R0 * S * C.C1 + Eta0 * S * S * C.C2 + Mu * S * S * S * C.C3 - Dt;
        R = R0 + Eta0 * S * C.C1 + Zeta * S * S * C.C2;
    };

    // A guess good for steps short against the orbit (the series of Kepler's
    // equation to second order), then Halley's variant of Newton's method
    // (F'' = eta0 c0 + zeta s c1). Its convergence is cubic: once a
    // correction is below 1e-6 of s, the next would be below round-off, so
    // the iteration stops there.
    double S = Dt / R0 - Eta0 * Dt * Dt / (2.0 * R0 * R0 * R0);
    if (!(std::fabs(S) <= 2.0 * std::fabs(Dt) / R0))
        S = Dt / R0;
    double F = 0.0;
    double R = R0;
    bool Settled = false;
    for (int Iteration = 0; Iteration < 40; ++Iteration) {
        Evaluate(S, F, R);
        const double Second = Eta0 * C.C0 + Zeta * S * C.C1;
        const double Correction = F / (R - F * Second / (2.0 * R));
        if (!std::isfinite(Correction))
            break;
        S = S - Correction;
        if (std::fabs(Correction) <= 1e-9 * std::fabs(S)) {
            Settled = true;
            break;
        }
    }
    if (!Settled || !std::isfinite(S)) {
        // Bisection on a bracket: F is increasing in s and r is at least the
        // pericentre distance, so the root lies within |dt| / r_min of zero;
        // the bracket grows until it holds the root.
        double Low = 0.0;
        double High = Dt / R0;
        for (int Grow = 0; Grow < 2000; ++Grow) {
            Evaluate(High, F, R);
            if ((Dt > 0.0) == (F > 0.0))
                break;
            Low = High;
            High = High * 2.0;
        }
        for (int Iteration = 0; Iteration < 200; ++Iteration) {
            const double Middle = Low + (High - Low) / 2.0;
            if (Middle == Low || Middle == High)
                break;
            Evaluate(Middle, F, R);
            if ((Dt > 0.0) == (F > 0.0))
                High = Middle;
            else
                Low = Middle;
        }
        S = Low + (High - Low) / 2.0;
    }
    Evaluate(S, F, R);
    const double S2C2 = S * S * C.C2;
    const double Fc = 1.0 - Mu * S2C2 / R0;
    const double Gc = Dt - Mu * S * S * S * C.C3;
    const double FDot = -Mu * S * C.C1 / (R * R0);
    const double GDot = 1.0 - Mu * S2C2 / R;
    const TKeplerState Start = State;
    State.X = Fc * Start.X + Gc * Start.VX;
    State.Y = Fc * Start.Y + Gc * Start.VY;
    State.VX = FDot * Start.X + GDot * Start.VX;
    State.VY = FDot * Start.Y + GDot * Start.VY;
}
