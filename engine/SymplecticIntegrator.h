// Fixed-step symplectic methods built from leapfrog stages, in either order.
//
// A step of h is a sequence of stages of Weights[s] h each. Drift-kick-drift
// (the default order): drift by Weights[0] h / 2, kick by Weights[0] h,
// drift by (Weights[0] + Weights[1]) h / 2, ..., kick by Weights[S-1] h,
// drift by Weights[S-1] h / 2; each kick takes a force evaluation at the
// positions just reached. Kick-drift-kick: kick by Weights[0] h / 2, drift
// by Weights[0] h, kick by (Weights[0] + Weights[1]) h / 2, ..., drift by
// Weights[S-1] h, kick by Weights[S-1] h / 2; each drift is followed by one
// evaluation, and the last one, at the end of the step, also serves the
// first kick of the next step. Either way a step costs S evaluations.
//
// One weight of 1 is the leapfrog (second order, time-reversible);
// Yoshida's three weights (Yoshida 1990: w1, w0, w1 with
// w1 = 1 / (2 - 2^(1/3)), w0 = 1 - 2 w1) make it fourth order. Both orders
// have the same order and cost, but not the same error: drift-kick-drift
// evaluates the force where the kick's speed change is centred in time, and
// on an eccentric orbit its error at pericentre is an order of magnitude
// smaller (leapfrog on e = 0.9 at 10,000 steps an orbit: 0.13 a from the
// start after 100 orbits against 1.3 a).
//
// Speeds and positions belong to the same time at the end of every step, so
// energy read between steps is the method's own. The last evaluation of a
// drift-kick-drift step is half a stage before its end: the merge partners
// it records are the bodies that touched during the step's last stage.
//
// What kick-drift-kick carries between steps, the accelerations at the
// positions the records hold, a fresh start evaluates again at the same
// positions to the same bits; drift-kick-drift carries nothing. So a
// checkpoint needs no state of its own for either.
#pragma once

#include "engine/Integrator.h"

#include <span>
#include <vector>

class TSymplecticIntegrator final : public TIntegrator {
public:
    // Leapfrog, Yoshida4, LeapfrogKdk or Yoshida4Kdk.
    explicit TSymplecticIntegrator(TIntegratorKind Kind);

    double Step(TGSystem& System, TForceField& Forces, double Requested, double Room, double Tolerance) override;
    void Restart() override { Left.Forget(); }

private:
    void StepKickDriftKick(TGSystem& System, TForceField& Forces, double H);
    void StepDriftKickDrift(TGSystem& System, TForceField& Forces, double H);
    // One pass over the bodies, each body in this order: its acceleration
    // from its force (Take), a kick and a drift (each only when asked for:
    // even a kick by 0 would turn a speed of -0 into +0).
    struct TPass {
        bool Take = false;
        bool Kicks = false;
        double Kick = 0.0;
        bool Drifts = false;
        double Drift = 0.0;
    };
    void Pass(const TBodyList& Objects, TRangeRunner& Runner, const TPass& What);

    std::span<const double> Weights;
    bool DriftFirst = true;
    // The acceleration of every body at the positions the records hold (kick-
    // drift-kick), or at the positions of the last evaluation.
    std::vector<double> AccX, AccY;
    TLeftBodies Left;
};
