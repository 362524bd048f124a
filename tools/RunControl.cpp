#include "RunControl.h"

#include "RunOptions.h"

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
    // The driver's own step keeps nothing between steps; a checkpoint that
    // carries an integrator's state needs that integrator to go on exactly.
    if (!State.Integrator.empty())
        throw std::runtime_error(Refused + "it was written with the integrator '" + State.Integrator +
                                 "', which this kelvara-cli does not have");
    if (State.Steps > Options.Steps)
        throw std::runtime_error(Refused + "it is at step " + std::to_string(State.Steps) + ", past --steps " +
                                 std::to_string(Options.Steps));
    return {std::move(Checkpoint.System), State};
}
