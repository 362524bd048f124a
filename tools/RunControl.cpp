#include "tools/RunControl.h"

#include "engine/NumberText.h"
#include "tools/RunOptions.h"

#include <limits>
#include <stdexcept>

bool TakeRunControlOption(const std::string& Arg, TCliArgs& Args, TRunControl& Control)
{
    if (Arg == "--checkpoint") {
        Control.CheckpointPath = Args.TakeText(Arg);
    } else if (Arg == "--every") {
        Control.EverySeconds = Args.TakeNumber(Arg);
        if (!(Control.EverySeconds > 0.0))
            throw TUsageError("--every needs a number of seconds above 0");
    } else if (Arg == "--every-steps") {
        Control.EverySteps = Args.TakeCount(Arg, std::numeric_limits<std::int64_t>::max());
        if (Control.EverySteps == 0)
            throw TUsageError("--every-steps needs a step count of at least 1");
    } else if (Arg == "--resume") {
        Control.ResumePath = Args.TakeText(Arg);
    } else if (Arg == "--progress" || Arg == "--quiet") {
        const TProgressMode Mode = Arg == "--progress" ? TProgressMode::On : TProgressMode::Off;
        if (Control.Progress != TProgressMode::Auto && Control.Progress != Mode)
            throw TUsageError("give only one of --progress and --quiet");
        Control.Progress = Mode;
    } else {
        return false;
    }
    return true;
}

void CheckRunControl(const TRunControl& Control)
{
    if ((Control.EverySeconds > 0.0 || Control.EverySteps > 0) && !Control.CheckpointPath)
        throw TUsageError("--every and --every-steps need --checkpoint FILE");
}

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
    if (!State.Integrator.empty()) {
        const std::optional<TIntegratorKind> Kind = IntegratorFromName(State.Integrator);
        if (!Kind || *Kind == TIntegratorKind::Euler)
            throw std::runtime_error(Refused + "it was written with the integrator '" + State.Integrator +
                                     "', which this kelvara-cli does not have");
    }
    const TIntegratorKind Written = CheckpointIntegrator(State);
    if (Options.IntegratorGiven && Options.Integrator != Written)
        throw std::runtime_error(Refused + "it goes on with the method it was written with, " +
                                 std::string(IntegratorName(Written)) + ", not " +
                                 std::string(IntegratorName(Options.Integrator)));
    if (Options.ToleranceGiven && !State.IntegratorState.empty() && State.IntegratorState[0] != Options.Tolerance)
        throw std::runtime_error(Refused + "it goes on with the tolerance it was written with, " +
                                 FormatGeneral(State.IntegratorState[0]) + ", not " + FormatGeneral(Options.Tolerance));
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

TIntegratorKind CheckpointIntegrator(const TRunState& State)
{
    return State.Integrator.empty() ? TIntegratorKind::Euler
                                    : IntegratorFromName(State.Integrator).value_or(TIntegratorKind::Euler);
}

void SetRunMethod(TGSystemThread& Driver, const TRunControl& Control, TIntegratorKind Method, double Tolerance,
                  const TRunState& State)
{
    if (!Control.ResumePath) {
        Driver.SetIntegrator(Method);
        Driver.SetTolerance(Tolerance);
        return;
    }
    try {
        Driver.ResumeIntegrator(Method, State.IntegratorState);
    } catch (const std::invalid_argument& Error) {
        throw std::runtime_error("Cannot resume from checkpoint \"" + *Control.ResumePath + "\": " + Error.what());
    }
}
