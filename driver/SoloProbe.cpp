#include "driver/SoloProbe.h"

#include <algorithm>

bool TSoloProbe::Record(std::chrono::nanoseconds Took, std::chrono::nanoseconds DriverProcessor) noexcept
{
    LastStep = Took;
    const bool Checked = DriverProcessor.count() >= 0;
    Unchecked = Checked ? 0 : Unchecked + 1;
    const bool Crowded = Checked && DriverProcessor * 4 < Took * CrowdedQuarters;
    if (Probing == 0) {
        if (Crowded)
            Suspect();
        ++SinceProbe;
        if (--UntilProbe <= 0)
            StartProbe();
        return Crowded;
    }
    (Probing == 1 ? Preferred : Other).Add(Took);
    if (SideDone()) {
        if (Probing == 1)
            Probing = 2;
        else
            Decide();
    }
    return Crowded;
}

void TSoloProbe::Suspect() noexcept
{
    if (Probing != 0 || PreferAlone || !HearsSuspicion)
        return;
    const std::int32_t Soonest = std::max(1, FirstInterval - SinceProbe);
    if (Soonest < UntilProbe) {
        UntilProbe = Soonest;
        Early = true;
    }
}

void TSoloProbe::StartProbe() noexcept
{
    Probing = 1;
    Preferred = Other = TTimedRuns{};
}

bool TSoloProbe::SideDone() const noexcept
{
    const TTimedRuns& Side = Probing == 1 ? Preferred : Other;
    if (Side.Count >= ProbeSteps || (Side.Count >= LeastProbeSteps && Side.Total >= ProbeSpan))
        return true;
    // Two steps of the other kind, even the faster one clearly slower: it
    // cannot win, and on many workers each of its steps alone costs several.
    return Probing == 2 && Side.Count >= 2 && Side.Fastest * 4 > Preferred.Mean() * ClearlySlowerQuarters;
}

void TSoloProbe::Decide() noexcept
{
    Probing = 0;
    SinceProbe = 0;
    const std::chrono::nanoseconds Kept = Preferred.Mean();
    if (ClearlyFaster(Other.Mean(), Kept)) {
        PreferAlone = !PreferAlone;
        Interval = FirstInterval;
        HearsSuspicion = true;
    } else if (Early) {
        // The suspicion was wrong: the regular wait, as if it had not been.
        HearsSuspicion = false;
    } else {
        HearsSuspicion = true;
        if (Kept * (Interval * 2) <= MostGap)
            Interval = std::min(Interval * 2, MostInterval);
    }
    Early = false;
    UntilProbe = Interval;
}
