// The exact motion of one body about a fixed point mass over a given time:
// the Keplerian part of the Wisdom-Holman step (WisdomHolman.h).
//
// Solved in universal variables (the Stumpff functions c0..c3 of beta s^2,
// where beta = 2 mu / r - v^2 and s is the universal anomaly), so that one
// formula serves every eccentricity without a case for near-circular or
// near-parabolic orbits. Kepler's equation in s,
//     r0 s c1 + (r0 . v0) s^2 c2 + mu s^3 c3 = dt,
// has a derivative r(s) > 0, so it is monotone: Newton's iteration from a
// guess converges for every orbit of interest, and when it does not settle
// within a few dozen iterations the root is bracketed and bisected, which
// always ends. The result is the f and g functions of the start state,
// accurate to round-off.
#pragma once

struct TKeplerState {
    double X, Y, VX, VY;
};

// Moves State by Dt (of either sign) about a mass whose G M is Mu (> 0).
// The orbit must be bound (2 Mu / r - v^2 > 0); the caller checks.
void KeplerDrift(TKeplerState& State, double Mu, double Dt);
