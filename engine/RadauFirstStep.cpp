/*
 * Measures a timescale by probing the forces around the start. StartTimescale gets a trial H from
 * FreeFallTime, then TimescaleOver has AccelerationsAt move the bodies to +H and -H and feeds the
 * differences to a TRadauTimescale. A result out of proportion to H gives a new H and another try.
 * The records of Objects serve as scratch space, while X0, V0 and A0 stay unchanged and supply the
 * positions written back at the end.
 */
#include "engine/RadauFirstStep.h"

#include "engine/RadauTimescale.h"

#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

namespace {

// h as a part of the free-fall time, and of tau for another try.
constexpr double TryFraction = 0.01;
// The range of h / tau in which the differences are trusted.
constexpr double LongestFraction = 0.1;
constexpr double ShortestFraction = 1e-6;
constexpr int MostTries = 4;

// The shortest sqrt(r / |a|) of a body at distance r from the centre of the
// masses (their sizes: a negative mass must not move it), 0 for none.
double FreeFallTime(const TBodyList& Objects, std::span<const double> X0, std::span<const double> A0)
{
    double Mass = 0.0, CentreX = 0.0, CentreY = 0.0;
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        const double Weight = std::abs(Objects[I]->Mass);
        const std::size_t K = 2 * static_cast<std::size_t>(I);
        Mass += Weight;
        CentreX += Weight * X0[K];
        CentreY += Weight * X0[K + 1];
    }
    // Negated so that a NaN sum ends here too, like an empty list.
    if (!(Mass > 0.0))
        return 0.0;
    CentreX /= Mass;
    CentreY /= Mass;
    double Shortest2 = std::numeric_limits<double>::infinity(); // r / |a|
    for (std::size_t K = 0; K + 1 < X0.size(); K += 2) {
        const double DX = X0[K] - CentreX, DY = X0[K + 1] - CentreY;
        const double Distance2 = DX * DX + DY * DY;
        const double Acceleration2 = A0[K] * A0[K] + A0[K + 1] * A0[K + 1];
        // This root gives r / |a|, still a time squared; the return takes the second root. Zero
        // acceleration yields infinity or NaN and a body at the centre 0, which the next test
        // drops.
        const double Time2 = std::sqrt(Distance2 / Acceleration2);
        if (std::isfinite(Time2) && Time2 > 0.0 && Time2 < Shortest2)
            Shortest2 = Time2;
    }
    return std::isfinite(Shortest2) ? std::sqrt(Shortest2) : 0.0;
}

void AccelerationsAt(const TBodyList& Objects, TForceField& Forces, std::span<const double> X0,
                     std::span<const double> V0, std::span<const double> A0, double H, std::vector<double>& Into)
{
    const double Half = H * H / 2.0;
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        const std::size_t K = 2 * static_cast<std::size_t>(I);
        // Starts from X0, not from the record, so the call for -H carries nothing over from the
        // one for +H.
        Objects[I]->PosX = X0[K] + (H * V0[K] + Half * A0[K]);
        Objects[I]->PosY = X0[K + 1] + (H * V0[K + 1] + Half * A0[K + 1]);
    }
    Forces.EvaluateForces();
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        const TMasseObjekt& Body = *Objects[I];
        const std::size_t K = 2 * static_cast<std::size_t>(I);
        Into[K] = Body.ForceX / Body.Mass;
        Into[K + 1] = Body.ForceY / Body.Mass;
    }
}

// tau from the differences over +-H; 0 when they show no timescale.
double TimescaleOver(const TBodyList& Objects, TForceField& Forces, std::span<const double> X0,
                     std::span<const double> V0, std::span<const double> A0, double H)
{
    std::vector<double> Later(X0.size()), Earlier(X0.size());
    AccelerationsAt(Objects, Forces, X0, V0, A0, H, Later);
    AccelerationsAt(Objects, Forces, X0, V0, A0, -H, Earlier);
    TRadauTimescale Timescale;
    for (std::size_t K = 0; K + 1 < X0.size(); K += 2) {
        // The derivatives in units of H.
        const double A[2] = {A0[K], A0[K + 1]};
        // With H as the unit of time, a' needs no division by H and a'' none by H^2; the final
        // product with H restores seconds.
        const double J[2] = {(Later[K] - Earlier[K]) / 2.0, (Later[K + 1] - Earlier[K + 1]) / 2.0};
        const double S[2] = {Later[K] - 2.0 * A0[K] + Earlier[K], Later[K + 1] - 2.0 * A0[K + 1] + Earlier[K + 1]};
        Timescale.AddBody(A, J, S);
    }
    return std::sqrt(Timescale.Squared()) * H;
}

} // namespace

double StartTimescale(const TBodyList& Objects, TForceField& Forces, std::span<const double> X0,
                      std::span<const double> V0, std::span<const double> A0)
{
    double H = TryFraction * FreeFallTime(Objects, X0, A0);
    if (!(H > 0.0) || !std::isfinite(H))
        return 0.0;
    double Tau = 0.0;
    for (int Try = 0; Try < MostTries; ++Try) {
        Tau = TimescaleOver(Objects, Forces, X0, V0, A0, H);
        // For H = 1, a Tau of 50 is accepted (1 <= 5); a Tau of 5 is not (1 > 0.5), so H becomes
        // 0.05. The last try's Tau stands even outside the range.
        if (!(Tau > 0.0) || !std::isfinite(Tau) || (H <= LongestFraction * Tau && H >= ShortestFraction * Tau))
            break;
        H = TryFraction * Tau;
    }
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        const std::size_t K = 2 * static_cast<std::size_t>(I);
        Objects[I]->PosX = X0[K];
        Objects[I]->PosY = X0[K + 1];
    }
    return std::isfinite(Tau) ? Tau : 0.0;
}
