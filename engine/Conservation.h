// Total energy and momentum of a set of bodies, to show whether a run keeps
// them. The potential energy visits every pair, so callers run it on a copy
// of the bodies away from any thread that must stay responsive.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

class TGSystem;

// Positions, speeds and masses, one entry per body, as taken at one moment.
struct TConservationInput {
    std::vector<double> PosX, PosY, SpeedX, SpeedY, Mass;
    double Time = 0.0; // s, the simulated time the copy belongs to
    // The potential's softening (TGSystem::SetSoftening): its length squared.
    double SofteningSquared = 0.0;
};

struct TConservation {
    double Kinetic = 0.0;   // J, sum of m v^2 / 2
    double Potential = 0.0; // J, sum over pairs of -G mi mj / r (r softened)
    double MomentumX = 0.0; // kg m/s
    double MomentumY = 0.0;
    std::int32_t BodyCount = 0;
    double Time = 0.0; // s, that of the input
    double Energy() const { return Kinetic + Potential; }
};

// Copies what ComputeConservation needs; the caller holds the driver's lock.
TConservationInput TakeConservationInput(const TGSystem& System);

// Pairs at distance 0 (bodies on one spot, about to merge) add no potential
// energy rather than an infinite one. Cancel, when given and set, ends the
// pair sum early (the result is then meaningless), so that a window closing
// need not wait for tens of thousands of bodies to be summed.
TConservation ComputeConservation(const TConservationInput& Input, const std::atomic<bool>* Cancel = nullptr);
