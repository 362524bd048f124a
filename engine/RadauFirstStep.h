// The adaptive method's first step when nobody asked for one (an infinite
// step requested): the step criterion's own timescale, measured at the start
// from the accelerations along the bodies' paths.
//
// The criterion needs a, a' and a'' of every body (RadauTimescale.h); at the
// start only a is known. In the manner of Hairer, Norsett & Wanner's
// starting step (Solving Ordinary Differential Equations I, II.4), the forces
// are evaluated a short time h before and after the start, at
// x(+-h) = x0 +- h v0 + h^2/2 a0, and the central differences give
//   a' = (a(h) - a(-h)) / 2h,  a'' = (a(h) - 2 a0 + a(-h)) / h^2
// to second order in h. Both terms matter: bodies at rest (Burrau's problem)
// have a' = 0 and only a'' shows their fall.
//
// The differences are right when h is well inside the timescale tau they
// give, and not drowned in round-off (a'' carries about 4e-16 |a| / h^2 of
// it). h starts at a hundredth of the shortest free-fall time
// sqrt(r / |a|) of a body at distance r from the centre of mass (the exact
// 1/omega on a circular orbit, an overestimate for a body bound to a near
// neighbour); when h comes out above tau / 10 or below 1e-6 tau it is taken
// again as tau / 100, at most four times in all. The estimate costs two
// force evaluations a try, usually one try; it sees the same bodies, forces
// and softening as the steps, so it is the same on every thread count.
// Nothing depends on the origin or on the frame's speed.
#pragma once

#include "engine/BodyList.h"
#include "engine/Integrator.h"

#include <span>

// The first step with nothing to measure (no body pulls another): any step
// is exact then, and the ones after it grow fourfold each.
inline constexpr double StepWithoutTimescale = 1.0; // s

// The timescale tau (s) of the step criterion at the start, for the bodies
// of Objects at positions X0 with speeds V0 and accelerations A0 (two
// numbers a body, the records' order); 0 when nothing sets one. Moves the
// records for its force evaluations and puts their positions back; their
// forces are then those of its last evaluation.
double StartTimescale(const TBodyList& Objects, TForceField& Forces, std::span<const double> X0,
                      std::span<const double> V0, std::span<const double> A0);
