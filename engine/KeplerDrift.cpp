#include "engine/KeplerDrift.h"

#include <array>
#include <cmath>

namespace {

// The series of c2 and c3 in w = -z: c2 = sum w^k / (2k+2)!, c3 = sum w^k /
// (2k+3)!, to k = 9. For |z| <= 1 the first term left out is below 1e-21 of
// the sum; for |z| <= 0.05 (every planet of the solar system over half of a
// four-day step) six terms are enough, the seventh being below 4e-19.
constexpr int Terms = 10;
constexpr int ShortTerms = 6;
constexpr double ShortRange = 0.05;
constexpr double SeriesRange = 1.0;

constexpr std::array<double, Terms> Series(int First)
{
    std::array<double, Terms> Coefficients{};
    double Factorial = 1.0;
    for (int K = 2; K <= First; ++K)
        Factorial = Factorial * K;
    for (int K = 0; K < Terms; ++K) {
        Coefficients[static_cast<std::size_t>(K)] = 1.0 / Factorial;
        Factorial = Factorial * (First + 2 * K + 1) * (First + 2 * K + 2);
    }
    return Coefficients;
}

constexpr std::array<double, Terms> C2Series = Series(2);
constexpr std::array<double, Terms> C3Series = Series(3);

// The universal functions of s: G0 = c0(beta s^2), G1 = s c1, G2 = s^2 c2,
// G3 = s^3 c3. G3' = G2, G2' = G1, G1' = G0 and G0' = -beta G1.
struct TUniversal {
    double G0, G1, G2, G3;
};

// From c0..c3 of Z = beta s^2: by their series where |Z| <= 1, otherwise at
// Z / 4^n within it and brought back by the quadruplication formulas. Each
// quadruplication multiplies the rounding error of c0 by up to four, so the
// series covers as much as it can (a range of 0.1 lost a factor of ten in
// the energy of drifts over an eighth of an eccentric orbit).
[[gnu::always_inline]] inline TUniversal Universal(double S, double Beta)
{
    double Z = Beta * S * S;
    int Quarterings = 0;
    while (std::fabs(Z) > SeriesRange) {
        Z = Z / 4.0;
        ++Quarterings;
    }
    const double W = -Z;
    const int Last = (Quarterings == 0 && std::fabs(Z) <= ShortRange ? ShortTerms : Terms) - 1;
    double C2 = C2Series[static_cast<std::size_t>(Last)];
    double C3 = C3Series[static_cast<std::size_t>(Last)];
    for (int K = Last - 1; K >= 0; --K) {
        C2 = C2Series[static_cast<std::size_t>(K)] + W * C2;
        C3 = C3Series[static_cast<std::size_t>(K)] + W * C3;
    }
    double C1 = 1.0 - Z * C3;
    double C0 = 1.0 - Z * C2;
    for (; Quarterings > 0; --Quarterings) {
        C3 = (C2 + C0 * C3) / 4.0;
        C2 = C1 * C1 / 2.0;
        C1 = C0 * C1;
        C0 = 2.0 * C0 * C0 - 1.0;
    }
    const double S2 = S * S;
    return {C0, S * C1, S2 * C2, S2 * S * C3};
}

// The universal functions at S + D from those at S, for |D| within 1e-6 of
// |S|: by their Taylor series to D^2, the next term being below 1e-18 of
// each.
TUniversal Shifted(const TUniversal& G, double D, double Beta)
{
    const double Half = D / 2.0;
    return {G.G0 - D * Beta * (G.G1 + Half * G.G0), G.G1 + D * (G.G0 - Half * Beta * G.G1),
            G.G2 + D * (G.G1 + Half * G.G0), G.G3 + D * (G.G2 + Half * G.G1)};
}

// The first guess: the Taylor series of s(dt), ds/dt = 1/r, to dt^4. With
// u = 1/r, eta = r . v and w = v^2 - mu / r (so r' = eta / r, eta' = w and
// w' = -mu eta / r^3):
//     u' = -eta / r^3,  u'' = (3 eta^2 / r^2 - w) / r^3,
//     u''' = (mu eta / r^3 + 9 w eta / r^2 - 15 eta^3 / r^4) / r^3.
// Its error is of order (n dt)^5 against s: 1e-7 or less for Mercury over
// half of a four-day step, so that one iteration of Halley's method reaches
// round-off.
double FirstGuess(double Dt, double InvR0, double Eta0, double W, double Mu)
{
    const double InvR2 = InvR0 * InvR0;
    const double InvR3 = InvR2 * InvR0;
    const double U1 = -Eta0 * InvR3;
    const double U2 = (3.0 * Eta0 * Eta0 * InvR2 - W) * InvR3;
    const double U3 = (Mu * Eta0 * InvR3 + 9.0 * W * Eta0 * InvR2 - 15.0 * Eta0 * Eta0 * Eta0 * InvR2 * InvR2) * InvR3;
    const double S = Dt * (InvR0 + Dt * (U1 / 2.0 + Dt * (U2 / 6.0 + Dt * (U3 / 24.0))));
    // Far beyond the series' reach (a drift of a good part of an orbit):
    // the root lies between 0 and dt / r_min, and dt / r0 is a safe start.
    if (!(S * Dt > 0.0 && std::fabs(S) <= 2.0 * std::fabs(Dt) * InvR0))
        return Dt * InvR0;
    return S;
}

} // namespace

void KeplerDrift(TKeplerState& State, double Mu, double Dt)
{
    if (Dt == 0.0)
        return;
    const double R0 = std::sqrt(State.X * State.X + State.Y * State.Y);
    const double InvR0 = 1.0 / R0;
    const double Eta0 = State.X * State.VX + State.Y * State.VY;
    const double V2 = State.VX * State.VX + State.VY * State.VY;
    // Divided, not multiplied by 1 / r0: near the pericentre of an eccentric
    // orbit the two terms nearly cancel, and a second rounding would show.
    const double Beta = 2.0 * Mu / R0 - V2;
    const double Zeta = Mu - Beta * R0;

    // Kepler's equation F(s) = 0, F'(s) = r(s) and F''(s) = eta0 G0 + zeta G1.
    TUniversal G{};
    double F = 0.0;
    double R = R0;
    const auto Evaluate = [&] {
        F = R0 * G.G1 + Eta0 * G.G2 + Mu * G.G3 - Dt;
        R = R0 + Eta0 * G.G1 + Zeta * G.G2;
    };

    // Halley's method, cubic: its error after a correction c is about
    // |F''^2 / (4 F'^2) - F''' / (6 F')| c^3 (F''' = zeta G0 - eta0 beta
    // G1). Once that is below 1e-18 of s and c within 1e-6 of it (so that
    // the estimate holds), the iteration stops, and the functions at the
    // corrected s follow from those at the last one by a short Taylor
    // series instead of another evaluation: for the planets a single
    // iteration (1.06 evaluations a drift, against three before).
    double S = FirstGuess(Dt, InvR0, Eta0, V2 - Mu * InvR0, Mu);
    bool Settled = false;
    for (int Iteration = 0; Iteration < 40; ++Iteration) {
        G = Universal(S, Beta);
        Evaluate();
        const double Second = Eta0 * G.G0 + Zeta * G.G1;
        const double Correction = 2.0 * F * R / (2.0 * R * R - F * Second);
        if (!std::isfinite(Correction))
            break;
        S = S - Correction;
        // Halley's error after this correction, to leading order.
        const double Third = Zeta * G.G0 - Eta0 * Beta * G.G1;
        const double Cubic = std::fabs(Second * Second / (4.0 * R * R) - Third / (6.0 * R));
        const double Left = Cubic * Correction * Correction * std::fabs(Correction);
        if (std::fabs(Correction) <= 1e-6 * std::fabs(S) && Left <= 1e-18 * std::fabs(S)) {
            G = Shifted(G, -Correction, Beta);
            Evaluate();
            Settled = true;
            break;
        }
    }
    if (!Settled || !std::isfinite(S)) {
        // Bisection on a bracket: F is increasing in s and r is at least the
        // pericentre distance, so the root lies within |dt| / r_min of zero;
        // the bracket grows until it holds the root.
        const auto Above = [&](double At) {
            G = Universal(At, Beta);
            Evaluate();
            return (Dt > 0.0) == (F > 0.0);
        };
        double Low = 0.0;
        double High = Dt * InvR0;
        for (int Grow = 0; Grow < 2000 && !Above(High); ++Grow) {
            Low = High;
            High = High * 2.0;
        }
        for (int Iteration = 0; Iteration < 200; ++Iteration) {
            const double Middle = Low + (High - Low) / 2.0;
            if (Middle == Low || Middle == High)
                break;
            if (Above(Middle))
                High = Middle;
            else
                Low = Middle;
        }
        S = Low + (High - Low) / 2.0;
        G = Universal(S, Beta);
        Evaluate();
    }
    // The f and g functions, applied as changes to the start state: the
    // change is rounded to its own size, not to that of 1 and dt.
    const double FLess1 = -Mu * G.G2 / R0;
    const double Gc = Dt - Mu * G.G3;
    const double FDot = -Mu * G.G1 / (R * R0);
    const double GDotLess1 = -Mu * G.G2 / R;
    const TKeplerState Start = State;
    State.X = Start.X + (FLess1 * Start.X + Gc * Start.VX);
    State.Y = Start.Y + (FLess1 * Start.Y + Gc * Start.VY);
    State.VX = Start.VX + (FDot * Start.X + GDotLess1 * Start.VX);
    State.VY = Start.VY + (FDot * Start.Y + GDotLess1 * Start.VY);
}
