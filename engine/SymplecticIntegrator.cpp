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

// Every body's arithmetic is its own, so ranges of bodies may run at once;
// a pass joins what the stages do one after the other to each body, so the
// bits are those of separate passes.
void TSymplecticIntegrator::Pass(const TBodyList& Objects, TRangeRunner& Runner, const TPass& What)
{
    RunRanges(Runner, Objects.Count(), [&](std::int32_t Begin, std::int32_t End) {
        for (std::int32_t I = Begin; I < End; ++I) {
            TMasseObjekt& Body = *Objects[I];
            const auto K = static_cast<std::size_t>(I);
            if (What.Take) {
                AccX[K] = Body.ForceX / Body.Mass;
                AccY[K] = Body.ForceY / Body.Mass;
            }
            // The speed update of the Euler step with the acceleration kept
            // from the last evaluation.
            if (What.Kicks) {
                Body.SpeedX = AccX[K] * What.Kick + Body.SpeedX;
                Body.SpeedY = AccY[K] * What.Kick + Body.SpeedY;
            }
            if (What.Drifts) {
                Body.PosX = Body.SpeedX * What.Drift + Body.PosX;
                Body.PosY = Body.SpeedY * What.Drift + Body.PosY;
            }
        }
    });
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
    Pass(Objects, Forces, {.Drifts = true, .Drift = Weights[0] * H / 2.0});
    for (std::size_t S = 0; S < Weights.size(); ++S) {
        const double W = Weights[S];
        Forces.EvaluateForces();
        // The kick, then the drift to the next evaluation (or the step's end).
        const double Next = S + 1 < Weights.size() ? (W + Weights[S + 1]) * H / 2.0 : W * H / 2.0;
        Pass(Objects, Forces, {.Take = true, .Kicks = true, .Kick = W * H, .Drifts = true, .Drift = Next});
    }
}

void TSymplecticIntegrator::StepKickDriftKick(TGSystem& System, TForceField& Forces, double H)
{
    const TBodyList& Objects = System.Objects;
    bool Take = false;
    if (!Left.Match(Objects)) {
        Forces.EvaluateForces();
        Take = true;
    }
    // Forget first: a failed evaluation leaves the bodies half stepped.
    Left.Forget();
    double Previous = 0.0;
    for (const double W : Weights) {
        Pass(Objects, Forces,
             {.Take = Take, .Kicks = true, .Kick = (Previous + W) * H / 2.0, .Drifts = true, .Drift = W * H});
        Forces.EvaluateForces();
        Take = true;
        Previous = W;
    }
    Pass(Objects, Forces, {.Take = true, .Kicks = true, .Kick = Previous * H / 2.0});
    Left.Remember(Objects);
}
