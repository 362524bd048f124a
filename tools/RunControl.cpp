/*
 * Reads the checkpoint, resume and progress options into a TRunControl one argument at a time,
 * judging each value as it is taken; the rule between options waits for CheckRunControl, as they
 * may come in any order.
 */
#include "tools/RunControl.h"

#include <limits>
#include <stdexcept>

bool TakeRunControlOption(const std::string& Arg, TCliArgs& Args, TRunControl& Control)
{
    if (Arg == "--checkpoint") {
        Control.CheckpointPath = Args.TakeText(Arg);
    } else if (Arg == "--every") {
        Control.EverySeconds = Args.TakeNumber(Arg);
        // Negated so that NaN is refused together with 0 and below.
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
        // Auto means neither option came before, so repeating the same one passes and only its
        // opposite is refused.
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
