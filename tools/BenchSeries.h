// The benchmark's measuring protocol without a window: for each body count a
// new lattice, measured with each thread count in turn, the later thread
// counts continuing on the bodies the previous measurement left. Time is
// taken with a steady clock around each measurement, so the rate does not
// depend on how punctually anything else wakes up.
#pragma once

#include "engine/GSystem.h"
#include "engine/ForceKind.h"
#include "engine/IntegratorKind.h"

#include <cstdint>
#include <functional>
#include <vector>

struct TBenchPlan {
    std::vector<std::uint16_t> Bodies{25, 100, 400};
    std::vector<std::int32_t> Threads{0, 1, 2, 3, 4};
    double Seconds = 10.0; // per measurement
    TIntegratorKind Integrator = TIntegratorKind::Euler;
    TForceKind Forces = TForceKind::Exact;
    double Theta = DefaultTheta;
    // A disc galaxy of the same body count instead of the lattice.
    bool Disc = false;
};

struct TBenchMeasurement {
    std::int32_t Bodies = 0; // the lattice the measurement began on
    std::int32_t Threads = 0;
    std::uint64_t Steps = 0;       // steps completed
    std::uint64_t Evaluations = 0; // force evaluations, one a step with the default method
    double Seconds = 0.0;          // steady-clock time from the start to the parked driver
    double StepsPerSecond = 0.0;
};

// Runs Plan on a driver of its own and calls OnMeasured after each
// measurement, in order, with the driver parked: System is the measured
// system as the measurement left it, readable until OnMeasured returns.
// Throws std::runtime_error when a step fails; the driver is ended and
// released before the function returns, also then.
void RunBenchSeries(const TBenchPlan& Plan,
                    const std::function<void(const TBenchMeasurement&, const TGSystem& System)>& OnMeasured);
