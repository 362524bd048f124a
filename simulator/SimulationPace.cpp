// TSimulation's pace: the time step and its buttons, the time-per-second
// mode (a re-sized step for the default method, the driver's time limit for
// the others) and the rates the measuring tick takes.
#include "simulator/Simulation.h"

#include "driver/GSystemThread.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double StepFactor = 0.8; // one step slower; faster divides by it

} // namespace

void TSimulation::SetTimeStep(double Step)
{
    SystemThread->SetTimeStep(Step);
    Own.TimeStep = Step;
}

void TSimulation::Slower()
{
    if (PaceHeld && Rate.CalcsPerSecond > 0.0)
        PaceTarget = PaceTarget * StepFactor;
    else
        SystemThread->SetTimeStep(SystemThread->GetTimeStep() * StepFactor);
    // On the person's own settings the buttons change them; on a
    // scenario's, only what runs now.
    if (OwnInForce) {
        Own.TimeStep = SystemThread->GetRequestedTimeStep();
        if (PaceHeld)
            Own.TimePerSecond = PaceTarget;
    }
}

void TSimulation::Faster()
{
    if (PaceHeld && Rate.CalcsPerSecond > 0.0)
        PaceTarget = PaceTarget / StepFactor;
    else
        SystemThread->SetTimeStep(SystemThread->GetTimeStep() / StepFactor);
    if (OwnInForce) {
        Own.TimeStep = SystemThread->GetRequestedTimeStep();
        if (PaceHeld)
            Own.TimePerSecond = PaceTarget;
    }
}

void TSimulation::EndTimePerSecond()
{
    EndPace();
    Own.TimePerSecond = 0.0;
}

void TSimulation::HoldTimePerSecond(double Target)
{
    HoldPace(Target);
    Own.TimePerSecond = Target;
}

void TSimulation::EndPace()
{
    PaceHeld = false;
    RestartPace();
}

void TSimulation::HoldPace(double Target)
{
    PaceTarget = Target;
    PaceHeld = true;
    RestartPace();
}

void TSimulation::Measure()
{
    if (RatesForgotten) {
        // The time jumped since the last call (a reset, a load, an undo): the
        // difference is no progress. The next call measures again; until then
        // the last rates stay.
        RatesForgotten = false;
        Rate.LastElapsed = SystemThread->GetElapsedTime();
        Rate.PrevElapsed = Rate.LastElapsed;
        LastSteps = SystemThread->GetStepCount();
        emit Measured();
        return;
    }
    Rate.PrevElapsed = Rate.LastElapsed;
    Rate.LastElapsed = SystemThread->GetElapsedTime();
    Rate.BridgedTime = Rate.LastElapsed - Rate.PrevElapsed;
    const std::uint64_t Steps = SystemThread->GetStepCount();
    const std::uint64_t StepsMade = Steps - LastSteps;
    LastSteps = Steps;
    const double TimeStep = SystemThread->GetTimeStep();
    if (SystemThread->GetIntegrator() == TIntegratorKind::Euler)
        Rate.CalcsPerSecond = TimeStep == 0.0 ? 0.0 : Rate.BridgedTime / TimeStep;
    else
        // Counted: the other methods' steps vary in length (the adaptive
        // one's, and the last before a time limit), so no one step's length
        // divides the interval's time into its steps.
        Rate.CalcsPerSecond = static_cast<double>(StepsMade);
    // The other methods are paced by the driver's time limit instead.
    if (PaceHeld && Rate.CalcsPerSecond > 0.0 && SystemThread->GetIntegrator() == TIntegratorKind::Euler)
        SystemThread->SetTimeStep(PaceTarget / Rate.CalcsPerSecond);
    emit Measured();
}

void TSimulation::ForceRates(double CalcsPerSecond, double BridgedTime)
{
    Rate.CalcsPerSecond = CalcsPerSecond;
    Rate.BridgedTime = BridgedTime;
}

void TSimulation::ForgetRates()
{
    RatesForgotten = true;
    // Nor is it owed the time up to a limit set before the jump.
    RestartPace();
}

void TSimulation::AdvancePace(double RealSeconds)
{
    // A parked driver is owed no simulated time for the real time it rests.
    if (Parked())
        return;
    UpdatePaceLimit(RealSeconds);
}

bool TSimulation::PacedByLimit() const
{
    return PaceHeld && SystemThread->GetIntegrator() != TIntegratorKind::Euler;
}

void TSimulation::RestartPace()
{
    constexpr double None = std::numeric_limits<double>::infinity();
    const double Limit = PacedByLimit() ? SystemThread->GetElapsedTime() : None;
    if (SystemThread->GetTimeLimit() != Limit)
        SystemThread->SetTimeLimit(Limit);
}

void TSimulation::UpdatePaceLimit(double RealSeconds)
{
    if (!PacedByLimit()) {
        RestartPace();
        return;
    }
    const double Elapsed = SystemThread->GetElapsedTime();
    const double Limit = SystemThread->GetTimeLimit();
    // On from where the last tick asked for, or from now when the time
    // jumped past it (an undo, a load); a driver that falls behind is asked
    // for no more than a second's worth ahead of where it is.
    const double From = std::isfinite(Limit) ? std::max(Limit, Elapsed) : Elapsed;
    SystemThread->SetTimeLimit(std::min(From + PaceTarget * RealSeconds, Elapsed + PaceTarget));
}
