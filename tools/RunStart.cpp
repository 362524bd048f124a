#include "tools/RunStart.h"

#include "engine/NumberText.h"
#include "tools/RunOptions.h"

#include <stdexcept>
#include <string>

TStartPoint StartOfRun(const TRunOptions& Options)
{
    if (!Options.Control.ResumePath) {
        TStartPoint Start{BuildStart(Options), {}};
        Start.State.TimeStep = Options.TimeStep;
        return Start;
    }
    const std::string& Path = *Options.Control.ResumePath;
    TCheckpoint Checkpoint = ReadCheckpoint(Path);
    const TRunState& State = Checkpoint.State;
    const std::string Refused = "Cannot resume from checkpoint \"" + Path + "\": ";
    // The method goes on from its own state; no other method can.
    const TIntegratorKind Written = State.Method;
    if (Options.IntegratorGiven && Options.Integrator != Written)
        throw std::runtime_error(Refused + "it goes on with the method it was written with, " +
                                 std::string(IntegratorName(Written)) + ", not " +
                                 std::string(IntegratorName(Options.Integrator)));
    if (Options.ToleranceGiven && Written != TIntegratorKind::Euler && State.Tolerance != Options.Tolerance)
        throw std::runtime_error(Refused + "it goes on with the tolerance it was written with, " +
                                 FormatGeneral(State.Tolerance) + ", not " + FormatGeneral(Options.Tolerance));
    if (Options.ForcesGiven && Options.Forces != State.Forces)
        throw std::runtime_error(Refused + "it goes on with the forces it was written with, " +
                                 std::string(ForceName(State.Forces)) + ", not " +
                                 std::string(ForceName(Options.Forces)));
    if (Options.ThetaGiven && State.Forces == TForceKind::Tree && Options.Theta != State.Theta)
        throw std::runtime_error(Refused + "it goes on with the theta it was written with, " +
                                 FormatGeneral(State.Theta) + ", not " + FormatGeneral(Options.Theta));
    if (State.Steps > Options.Steps)
        throw std::runtime_error(Refused + "it is at step " + std::to_string(State.Steps) + ", past --steps " +
                                 std::to_string(Options.Steps));
    return {std::move(Checkpoint.System), State};
}

TRunState NewRunState(const TRunOptions& Options)
{
    TRunState State;
    State.TimeStep = Options.TimeStep;
    State.Method = Options.Integrator;
    State.Tolerance = Options.Tolerance;
    State.Forces = Options.Forces;
    State.Theta = Options.Theta;
    return State;
}

void TakeStart(TGSystemThread& Driver, const TRunControl& Control, const TRunState& State)
{
    try {
        Driver.TakeRunState(State);
    } catch (const std::invalid_argument& Error) {
        if (!Control.ResumePath)
            throw;
        throw std::runtime_error("Cannot resume from checkpoint \"" + *Control.ResumePath + "\": " + Error.what());
    }
}
