// Fixed-step symplectic methods built from kick-drift-kick leapfrog stages.
//
// A step of h is a sequence of drifts by Weights[s] h with kicks in between:
// kick by Weights[0] h / 2, drift by Weights[0] h, kick by
// (Weights[0] + Weights[1]) h / 2, ..., drift by Weights[S-1] h, kick by
// Weights[S-1] h / 2. One weight of 1 is the leapfrog (second order,
// time-reversible); Yoshida's three weights (Yoshida 1990: w1, w0, w1 with
// w1 = 1 / (2 - 2^(1/3)), w0 = 1 - 2 w1) make it fourth order. Each drift is
// followed by one force evaluation; the last one, at the end of the step,
// also serves the first kick of the next step, so a step costs S
// evaluations. Speeds and positions belong to the same time at the end of
// every step, so energy read between steps is the method's own.
//
// What it carries between steps, the accelerations at the positions the
// records hold, a fresh start evaluates again at the same positions to the
// same bits; so a checkpoint needs no state of its own for it.
#pragma once

#include "engine/Integrator.h"

#include <span>
#include <vector>

class TSymplecticIntegrator final : public TIntegrator {
public:
    // Leapfrog or Yoshida4.
    explicit TSymplecticIntegrator(TIntegratorKind Kind);

    double Step(TGSystem& System, TForceField& Forces, double Requested, double Room, double Tolerance) override;
    void Restart() override { Left.Forget(); }

private:
    void TakeAccelerations(const TBodyList& Objects);
    void Kick(const TBodyList& Objects, double Dt) const;
    static void Drift(const TBodyList& Objects, double Dt);

    std::span<const double> Weights;
    // The acceleration of every body at the positions the records hold.
    std::vector<double> AccX, AccY;
    TLeftBodies Left;
};
