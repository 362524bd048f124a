// The choice of how the driver advances the bodies over one step, and what
// every method but the default shares.
//
// Euler is the semi-implicit Euler step of CalcStep and the phased step: the
// default, one force evaluation a step, first order. The others take the
// forces from the same kernels (TForceField) at positions of their choosing
// and merge touching bodies only at the end of each accepted step, by the
// contact pass of the phased step: a leapfrog (second order, symplectic)
// and Yoshida's fourth-order composition of it (Yoshida 1990), each
// drift-kick-drift or kick-drift-kick (SymplecticIntegrator.h), and an adaptive 15th-order Gauss-Radau predictor-corrector (Everhart
// 1985; Rein & Spiegel 2015) whose step follows the criterion of Pham, Rein
// & Spiegel (2024).
//
// Every arithmetic operation of a method runs on the driver in the order of
// the live list, and the forces are the same bits for every thread count, so
// a method gives the same bodies for every thread count.
#pragma once

#include "engine/GSystem.h"
#include "engine/IntegratorKind.h"

#include <cstdint>
#include <span>
#include <vector>

// Evaluates the forces for a method.
class TForceField {
public:
    // Sets ForceX, ForceY and MergePartner of every body of the live list for
    // the positions the records hold now. Throws when the evaluation fails.
    virtual void EvaluateForces() = 0;

protected:
    ~TForceField() = default;
};

// The bodies as a method left them after its last step: when the records no
// longer match (a merge, a body edited, added or deleted, another file), the
// method's memory of forces and predictions belongs to other bodies and it
// starts afresh. Compared bit for bit, so it costs one pass over the bodies.
class TLeftBodies {
public:
    bool Match(const TBodyList& Objects) const;
    void Remember(const TBodyList& Objects);
    void Forget() { Valid = false; }

private:
    struct TLeft {
        PMasseObjekt Body;
        double Mass, PosX, PosY, SpeedX, SpeedY;
    };
    bool Valid = false;
    // Grows with the body count only, so a step allocates nothing.
    std::vector<TLeft> Items;
};

class TIntegrator {
public:
    virtual ~TIntegrator() = default;
    // One accepted step of the live list, the forces taken from Forces; its
    // last evaluation is at the step's end or within its last stage, so the
    // merge partners it records are those of the contact pass that follows
    // (the caller runs it).
    // Requested is the time step set by a person: the fixed-step methods
    // take it, the adaptive one takes it as its first and largest step, and
    // an infinite one (none set) as leave to choose its first step itself.
    // Room (positive, or infinity) is the most a forward step may cover,
    // so that a run lands exactly on a set time. Returns the step taken.
    // With fewer than two bodies nothing moves, as in CalcStep.
    virtual double Step(TGSystem& System, TForceField& Forces, double Requested, double Room, double Tolerance) = 0;
    // Forgets cached forces and predictions; the next step starts afresh.
    virtual void Restart() = 0;

    // What the method carries from its last step into the next one beyond
    // the records (their positions, speeds and forces), for a checkpoint:
    // empty when the next step starts afresh anyway, as after a merge, or
    // when a fresh start gives the same bits. Resume takes it back for the
    // same bodies in another process; an empty state restarts. Throws
    // std::invalid_argument for a state that does not fit the bodies.
    virtual std::vector<double> SavedState(const TBodyList& Objects) const;
    virtual void Resume(const TBodyList& Objects, std::span<const double> State);

    // For a method that steps from a state of its own and maps it to the
    // bodies (the Wisdom-Holman method's correctors): on, the caller reads
    // the records only after Synchronise, so the mapping is paid only
    // there, and between steps the records hold the method's own state; off
    // (the default), the records hold the bodies after every step. Either
    // way Synchronise leaves the same bits. Nothing for the other methods.
    virtual void SetOutputOnDemand(bool) { }
    // Brings the records to the bodies after the last step, with the forces
    // that step was taken with; nothing when they hold them already. Throws
    // when an evaluation fails, the records then left as they were.
    virtual void Synchronise(TGSystem&, TForceField&) { }
    virtual bool Synchronised() const { return true; }
};
