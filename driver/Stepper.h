// The stepper: one step of the system as the run asks for it. It chooses the
// step: the default one on the driver alone (thread count 0, exact forces,
// no share) or phased (a force phase, the contact pass, a move phase), one
// step of another method (TIntegrator) whose force evaluations are the force
// phase alone, the tree's forces (built on the driver before each force
// phase) or exact ones, and a step shared with other processes (TStepShare).
// Every phase it hands to the crew (Crew.h), which decides who computes which
// range; the arithmetic is the engine's.
//
// Everything here belongs to the driver thread (Synchronise also to a window
// that holds the driver's StepLock between steps); a value that the window
// thread reads is an atomic.
#pragma once

#include "driver/Crew.h"
#include "driver/share/StepShare.h"
#include "engine/ForceKind.h"
#include "engine/ForceTree.h"
#include "engine/GSystem.h"
#include "engine/GaussRadau15.h"
#include "engine/Integrator.h"
#include "engine/IntegratorKind.h"
#include "engine/SymplecticIntegrator.h"
#include "engine/WisdomHolman.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <limits>
#include <span>
#include <vector>

// What one step is asked to be.
struct TStepOrder {
    double TimeStep = 0.0; // requested; the adaptive method's first and largest (infinity: its own)
    // What a forward step may cover before the time limit (infinity: no limit).
    double Room = std::numeric_limits<double>::infinity();
    TIntegratorKind Method = TIntegratorKind::Euler;
    double Tolerance = DefaultTolerance;
    TForceKind Forces = TForceKind::Exact;
    double Theta = DefaultTheta;
    double Softening = 0.0; // m (TGSystem::SetSoftening)
    // The adaptive method's largest step apart from its first (0: TimeStep).
    double MaxStep = 0.0;
};

class TStepper final : private TForceField {
public:
    // Steps System with Crew. AbandonStep, set by a pause, gives up a default
    // step that is still in its force phase.
    TStepper(TGSystem& System, TCrew& Crew, const std::atomic<bool>& AbandonStep);

    // One step; on success Taken is the time step it covered. A step given
    // up for a pause (GivenUp) changed nothing and counts for nothing.
    std::exception_ptr Step(const TStepOrder& Order, double& Taken);
    bool GivenUp() const noexcept { return LastGivenUp; }

    // The time step of the step in progress or the last one (0.0 before the
    // first); with the adaptive method, the step it took last. Any thread.
    double TimeStep() const noexcept { return EffectiveTimeStep.load(std::memory_order_relaxed); }
    // Force evaluations made (the forces of every body once). Any thread.
    std::uint64_t ForceEvaluations() const noexcept { return Evaluations.load(std::memory_order_relaxed); }

    // What the method Current carries into its next step (TIntegrator::
    // SavedState): empty for the default step and for a method not stepped
    // with yet, which starts afresh anyway.
    std::vector<double> MethodState(TIntegratorKind Current) const;
    // Takes such a state back for the same bodies and makes Next the method
    // of the last step. Throws std::invalid_argument for a state that does
    // not fit.
    void ResumeMethod(TIntegratorKind Next, std::span<const double> State);

    // Brings the records to the bodies after the last step where the method
    // keeps a state of its own between steps (TIntegrator::Synchronise):
    // before anything reads or changes the bodies. Changes no bit of the
    // steps. The driver's or, between its steps, StepLock's holder's.
    std::exception_ptr Synchronise();
    bool Synchronised() const;

    // Set only while the driver is parked (or not started).
    void SetShare(TStepShare* Value) noexcept { Share = Value; }
    bool Shared() const noexcept { return Share != nullptr; }

private:
    std::exception_ptr PhasedStep(double TimeStep);
    std::exception_ptr MethodStep(TIntegratorKind Method, double Requested, double Room, double Accuracy,
                                  double& Taken);
    void EvaluateForces() override;
    std::exception_ptr ForcePhase(double TimeStep, TBodyRange Bodies);
    TIntegrator& IntegratorFor(TIntegratorKind Method);
    const TIntegrator& IntegratorFor(TIntegratorKind Method) const;

    TGSystem& System;
    TCrew& Crew;
    const std::atomic<bool>& AbandonStep;
    TStepShare* Share = nullptr;

    std::atomic<double> EffectiveTimeStep{0.0};
    // Written by the driver alone, read by anyone: a plain load and store,
    // no locked read-modify-write in every evaluation.
    std::atomic<std::uint64_t> Evaluations{0};
    void CountEvaluation() noexcept
    {
        Evaluations.store(Evaluations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    bool LastGivenUp = false;
    // The method of the last step, and every method's state (built here, so
    // that switching allocates nothing).
    TIntegratorKind Method = TIntegratorKind::Euler;
    TSymplecticIntegrator Leapfrog{TIntegratorKind::Leapfrog};
    TSymplecticIntegrator Yoshida{TIntegratorKind::Yoshida4};
    TSymplecticIntegrator LeapfrogKdk{TIntegratorKind::LeapfrogKdk};
    TSymplecticIntegrator YoshidaKdk{TIntegratorKind::Yoshida4Kdk};
    TGaussRadau15 Radau;
    TWisdomHolman WisdomHolman;
    // The forces of the step in progress, and the tree.
    bool TreeStep = false;
    double TreeTheta = DefaultTheta;
    TForceTree Tree;
};
