#include "engine/SymplecticIntegrator.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<double, 1> LeapfrogWeights{1.0};
// w1 = 1 / (2 - 2^(1/3)) and w0 = 1 - 2 w1, to 20 digits.
constexpr std::array<double, 3> YoshidaWeights{1.3512071919596576340, -1.7024143839193152681, 1.3512071919596576340};

bool IsFourthOrder(TIntegratorKind Kind)
{
    return Kind == TIntegratorKind::Yoshida4 || Kind == TIntegratorKind::Yoshida4Kdk;
}

} // namespace

TSymplecticIntegrator::TSymplecticIntegrator(TIntegratorKind Kind)
    : Weights(IsFourthOrder(Kind) ? std::span<const double>(YoshidaWeights) : std::span<const double>(LeapfrogWeights))
    , DriftFirst(Kind == TIntegratorKind::Leapfrog || Kind == TIntegratorKind::Yoshida4)
{
}

void TSymplecticIntegrator::TakeAccelerations(const TBodyList& Objects)
{
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        const TMasseObjekt& Body = *Objects[I];
        AccX[static_cast<std::size_t>(I)] = Body.ForceX / Body.Mass;
        AccY[static_cast<std::size_t>(I)] = Body.ForceY / Body.Mass;
    }
}

// The speed update of the Euler step with the acceleration kept from the last
// evaluation.
void TSymplecticIntegrator::Kick(const TBodyList& Objects, double Dt) const
{
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        TMasseObjekt& Body = *Objects[I];
        Body.SpeedX = AccX[static_cast<std::size_t>(I)] * Dt + Body.SpeedX;
        Body.SpeedY = AccY[static_cast<std::size_t>(I)] * Dt + Body.SpeedY;
    }
}

void TSymplecticIntegrator::Drift(const TBodyList& Objects, double Dt)
{
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        TMasseObjekt& Body = *Objects[I];
        Body.PosX = Body.SpeedX * Dt + Body.PosX;
        Body.PosY = Body.SpeedY * Dt + Body.PosY;
    }
}

double TSymplecticIntegrator::Step(TGSystem& System, TForceField& Forces, double Requested, double Room, double)
{
    const TBodyList& Objects = System.Objects;
    const double H = Requested > 0.0 ? std::min(Requested, Room) : Requested;
    if (Objects.Count() < 2 || H == 0.0)
        return H;
    // Grows only with the body count.
    AccX.resize(static_cast<std::size_t>(Objects.Count()));
    AccY.resize(static_cast<std::size_t>(Objects.Count()));
    if (DriftFirst)
        StepDriftKickDrift(System, Forces, H);
    else
        StepKickDriftKick(System, Forces, H);
    return H;
}

void TSymplecticIntegrator::StepDriftKickDrift(TGSystem& System, TForceField& Forces, double H)
{
    const TBodyList& Objects = System.Objects;
    double Previous = 0.0;
    for (const double W : Weights) {
        Drift(Objects, (Previous + W) * H / 2.0);
        Forces.EvaluateForces();
        TakeAccelerations(Objects);
        Kick(Objects, W * H);
        Previous = W;
    }
    Drift(Objects, Previous * H / 2.0);
}

void TSymplecticIntegrator::StepKickDriftKick(TGSystem& System, TForceField& Forces, double H)
{
    const TBodyList& Objects = System.Objects;
    if (!Left.Match(Objects)) {
        Forces.EvaluateForces();
        TakeAccelerations(Objects);
    }
    // Forget first: a failed evaluation leaves the bodies half stepped.
    Left.Forget();
    double Previous = 0.0;
    for (const double W : Weights) {
        Kick(Objects, (Previous + W) * H / 2.0);
        Drift(Objects, W * H);
        Forces.EvaluateForces();
        TakeAccelerations(Objects);
        Previous = W;
    }
    Kick(Objects, Previous * H / 2.0);
    Left.Remember(Objects);
}
