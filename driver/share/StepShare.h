// One process's share of a phased step that several processes take together,
// each holding the whole body list (a run spread over the ranks of a
// cluster). The process computes the forces of one contiguous range of the
// bodies; then every process learns every body's merge partner, all run the
// same contact pass, each moves the survivors of its range, and all trade
// the moved bodies. So every process holds the same bodies after each step,
// bit for bit those of the phased step on one machine.
//
// The driver (TGSystemThread::SetStepShare) calls these on its own thread,
// in this order, once per step (ShareForces instead of the last three for
// each force evaluation of another method). They may block until the other processes
// have reached the same point.
#pragma once

#include "engine/GSystem.h"

#include <cstdint>
#include <exception>

struct TBodyRange {
    std::int32_t Start = 0;
    std::int32_t End = 0;
};

class TStepShare {
public:
    virtual ~TStepShare() = default;

    // The bodies whose forces this process computes in a step that starts
    // with Count bodies. Start is a multiple of KernelRangeAlignment.
    virtual TBodyRange ForceRange(std::int32_t Count) = 0;
    // Once the last range given is computed in System: another range of the
    // same force phase, for a share whose processes claim the ranges as they
    // go; an empty one ends the phase here.
    virtual TBodyRange NextForceRange(const TGSystem& System)
    {
        static_cast<void>(System);
        return {};
    }
    // After the force phase, also when it failed here (Failure is then its
    // error): tells the other processes, and gives every body the merge
    // partner its owner found. Throws when this or another process failed;
    // the step is then abandoned everywhere.
    virtual void ShareContacts(TGSystem& System, std::exception_ptr Failure) = 0;
    // After the contact pass: the bodies this process moves, the survivors
    // of its force range.
    virtual TBodyRange MoveRange(const TGSystem& System) = 0;
    // After the move phase: every body as its owner moved it.
    virtual void ShareMoves(TGSystem& System) = 0;

    // The other methods than the phased step evaluate forces alone, at
    // positions of their choosing, and every process then does the method's
    // arithmetic on every body, in the same order: after a force phase over
    // ForceRange, like ShareContacts, and besides gives every body the force
    // its owner computed.
    virtual void ShareForces(TGSystem& System, std::exception_ptr Failure) = 0;
};
