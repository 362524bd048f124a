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
// change: the smallest timescale over the bodies, times (7! Tolerance)^(1/7).
// A step whose successor would be less than a quarter of it is done again
// with the smaller one; a step grows at most fourfold, and never beyond the
// step a person set. Positions, speeds and the b values are summed with
// compensation (Kahan), which keeps the round-off of millions of steps from
// adding up: the energy error then grows like the square root of time.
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
    void Accept(const TBodyList& Objects, double Dt);
    // From the coefficients of the step just done (LastB, LastE) those of a
    // step Ratio times as long that follows it.
    void Predict(double Ratio);

    std::size_t Coordinates = 0; // two a body: x at 2 i, y at 2 i + 1
    std::vector<double> X0, V0, A0;   // at the start of the step
    std::vector<double> CompX, CompV; // compensation of X0 and V0
    std::vector<double> At;           // at the spacing being evaluated
    std::vector<double> NewG;         // the g value being divided out, a coordinate each
    TCoefficients B, G, E, LastB, LastE;
    TCoefficients CompB; // compensation of B over the iterations

    double Proposal = 0.0;  // the next step, signed
    // (tolerance * 5040)^(1/7) of the tolerance last asked for: the power
    // costs as much as a small system's step takes besides.
    double PowerOf = std::numeric_limits<double>::quiet_NaN();
    double Power = 0.0;
    double LastDone = 0.0;  // the last accepted step, 0 after a start
    std::int32_t Iterations = 0;
    std::int64_t Rejected = 0;
    TLeftBodies Left;
};
