#include "driver/SoloProbe.h"

#include <algorithm>

void TSoloProbe::Record(std::chrono::nanoseconds Took) noexcept
{
    if (Took > ProbeStepLimit) {
        // Long steps: back to the workers, and no probe until steps are short.
        Forget();
        return;
    }
    if (Probing == 0) {
        if (--UntilProbe > 0)
            return;
        Probing = 1;
        Counted = 0;
        Preferred = Other = std::chrono::nanoseconds{0};
        return;
    }
    (Probing == 1 ? Preferred : Other) += Took;
    if (++Counted < ProbeSteps)
        return;
    Counted = 0;
    if (Probing == 1) {
        Probing = 2;
        return;
    }
    Probing = 0;
    // The other kind must win clearly: timing a few steps is noisy, and
    // switching back and forth on noise would cost more than either.
    const bool Switch = Other * 10 < Preferred * 9;
    if (Switch) {
        PreferAlone = !PreferAlone;
        Interval = FirstInterval;
    } else {
        Interval = std::min(Interval * 2, MostInterval);
    }
    UntilProbe = Interval;
}
