// The adaptive 15th-order Gauss-Radau integrator (Everhart 1985), as
// refined by Rein & Spiegel (2015), with the step criterion of Pham, Rein &
// Spiegel (2024).
//
// Over a step the acceleration of every coordinate is a polynomial of degree
// 7 in the step fraction t, a(t) = a0 + b0 t + ... + b6 t^7, fitted through
// the forces at the seven Gauss-Radau spacings by a predictor-corrector
// iteration (until the last coefficient stops changing); positions and
// speeds at the end are its integrals. The coefficients of a step predict
// those of the next. The next step follows from how fast the accelerations
// change: a timescale tau of the bodies (below), times (7! Tolerance)^(1/7).
// A step whose successor would be less than a quarter of it is done again
// with the smaller one; a step grows at most fourfold, and never beyond the
// step a person set (or the largest one set apart from it). Asked for an
// infinite step (nobody set one), it chooses its first step from the bodies
// (RadauFirstStep.h) and only the largest step set bounds its steps.
// Positions, speeds and the b values are summed with compensation (Kahan),
// which keeps the round-off of millions of steps from adding up: the energy
// error then grows like the square root of time.
//
// The timescale. For accelerations a with derivatives a' and a'' (from the
// polynomial at the step's end) Pham, Rein & Spiegel's timescale is
//   tau^2 = 2 |a|^2 / (|a'|^2 + |a| |a''|).
// Taken with the squares summed over all bodies (tau_all), it is led by the
// bodies with the largest accelerations; a moon, whose acceleration is
// mostly the slow pull of the star but whose motion round its planet is
// faster than any planet's, barely enters the sums, and its orbit is
// under-resolved (the shipped solar system at tolerance 1e-5: the Moon
// 2.1e5 km off after 1000 years). Taken per body and the shortest kept
// (tau_min), it sees the moon, but a body passing through zero acceleration
// (the figure eight's middle star at a sixth of the period) has |a| -> 0 as
// a step ends nearer that moment, so tau and the step shrink together and
// the run stalls. The step uses
//   tau = min(tau_all, max(tau_min, tau_all / 8)).
// It sees the moon: a body whose own timescale is shorter than that of all
// bodies together sets the step, down to an eighth of tau_all (a moon's is
// about half of it in the solar system: 72 km after 1000 years at 1e-5). It
// never stalls: tau is at least tau_all / 8, and tau_all does not shrink at
// one body's zero of acceleration, since that body's terms vanish from the
// sums while the others' do not; so at such a moment the steps come down to
// an eighth of what the sums allow and no further, and pass it. And it is
// never longer than the step of the sums alone. With two bodies the per-body
// timescales equal the summed one (their accelerations are parallel and in
// the ratio of their masses), so a Kepler orbit steps as before.
//
// A step costs one evaluation at its end (whose merge partners the contact
// pass uses, and whose forces start the next step) and seven for each
// iteration, usually two.
#pragma once

#include "engine/Integrator.h"
#include "engine/RunState.h"

#include <array>
#include <limits>
#include <vector>

class TGaussRadau15 final : public TIntegrator {
public:
    double Step(TGSystem& System, TForceField& Forces, double Requested, double Room, double Tolerance) override;
    void Restart() override { Left.Forget(); }
    // The largest step from the next one on: 0 (the default) takes the
    // requested step as the largest (none for an infinite one), a positive
    // one (or infinity) lets the steps grow past the first one up to it.
    void SetLargestStep(double Value) { Largest = Value; }
    // The step it will propose, the last one done, the compensations of the
    // positions and speeds, the accelerations at the start, the predicted b
    // and e values and those of the last step: all of them shape the bits
    // of the steps to come.
    std::vector<double> SavedState(const TBodyList& Objects) const override;
    void Resume(const TBodyList& Objects, std::span<const double> State) override;
    // The parts of that state over Bodies bodies, in its order, by name.
    static std::vector<TStatePart> StateParts(std::size_t Bodies);

    // Predictor-corrector iterations of the last accepted step, and steps
    // done again with a smaller step since the start (tests and figures).
    std::int32_t LastIterations() const { return Iterations; }
    std::int64_t Rejections() const { return Rejected; }

private:
    using TCoefficients = std::array<std::vector<double>, 7>;

    void TakeStart(const TBodyList& Objects);
    void Begin(const TBodyList& Objects, TForceField& Forces);
    void TakeAccelerations(const TBodyList& Objects, std::vector<double>& Into) const;
    void Iterate(const TBodyList& Objects, TForceField& Forces, double Dt);
    double NextStep(double Dt, double Tolerance);
    // The first step when an infinite one was asked for (RadauFirstStep.h),
    // signed as Direction; after Begin.
    double FirstStep(const TBodyList& Objects, TForceField& Forces, double Tolerance, double Direction);
    // (Tolerance * 5040)^(1/7), the step's part of the timescale.
    double PowerFor(double Tolerance);
    void Accept(const TBodyList& Objects, double Dt);
    // From the coefficients of the step just done (LastB, LastE) those of a
    // step Ratio times as long that follows it.
    void Predict(double Ratio);

    std::size_t Coordinates = 0;      // two a body: x at 2 i, y at 2 i + 1
    std::vector<double> X0, V0, A0;   // at the start of the step
    std::vector<double> CompX, CompV; // compensation of X0 and V0
    std::vector<double> At;           // at the spacing being evaluated
    std::vector<double> NewG;         // the g value being divided out, a coordinate each
    TCoefficients B, G, E, LastB, LastE;
    TCoefficients CompB; // compensation of B over the iterations

    double Largest = 0.0;  // SetLargestStep
    double Proposal = 0.0; // the next step, signed
    // (tolerance * 5040)^(1/7) of the tolerance last asked for: the power
    // costs as much as a small system's step takes besides.
    double PowerOf = std::numeric_limits<double>::quiet_NaN();
    double Power = 0.0;
    double LastDone = 0.0; // the last accepted step, 0 after a start
    std::int32_t Iterations = 0;
    std::int64_t Rejected = 0;
    TLeftBodies Left;
};
