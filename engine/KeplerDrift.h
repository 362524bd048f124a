// The exact motion of one body about a fixed point mass over a given time:
// the Keplerian part of the Wisdom-Holman step (WisdomHolman.h).
//
// Solved in universal variables (the Stumpff functions c0..c3 of beta s^2,
// where beta = 2 mu / r - v^2 and s is the universal anomaly), so that one
// formula serves every eccentricity without a case for near-circular or
// near-parabolic orbits. Kepler's equation in s,
//     r0 s c1 + (r0 . v0) s^2 c2 + mu s^3 c3 = dt,
// has a derivative r(s) > 0, so it is monotone. Its root is found by
// Halley's method from the Taylor series of s(dt) to dt^4, which for a step
// short against the orbit is close enough that one iteration reaches
// round-off; when the iteration does not settle within a few dozen steps
// the root is bracketed and bisected, which always ends. The Stumpff
// functions come from their series wherever it converges fast (|beta s^2|
// <= 1), quadruplied from a quarter of the argument only beyond. The
// result is the f and g functions of the start state, applied as changes
// to it, accurate to a few units of round-off.
#pragma once

struct TKeplerState {
    double X, Y, VX, VY;
};

// Moves State by Dt (of either sign) about a mass whose G M is Mu (> 0).
// The orbit must be bound (2 Mu / r - v^2 > 0); the caller checks.
void KeplerDrift(TKeplerState& State, double Mu, double Dt);
