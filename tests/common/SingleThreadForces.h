// The forces of a method's evaluation on the calling thread: the force phase
// of the phased step as one range, which is what the driver computes for
// every thread count. Counts the evaluations.
#pragma once

#include "engine/GSystem.h"
#include "engine/Integrator.h"

#include <cstdint>

class TSingleThreadForces final : public TForceField {
public:
    explicit TSingleThreadForces(TGSystem& System) : System(System) { }

    void EvaluateForces() override
    {
        System.PrepareStep();
        System.CalcForcesRange(0, System.GetCount());
        ++Count;
    }

    std::uint64_t Count = 0;

private:
    TGSystem& System;
};
