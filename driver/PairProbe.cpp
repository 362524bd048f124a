/*
 * Counts phases down to a probe, collects its timings by the kind that actually ran, then keeps or
 * flips the preference and sets the next wait.
 */
#include "driver/PairProbe.h"

#include <algorithm>

void TPairProbe::Record(bool Pairs, std::chrono::nanoseconds Took) noexcept
{
    if (Probing == 0) {
        if (--UntilProbe <= 0) {
            Probing = 1;
            OnPairs = TTimedRuns{};
            OnRanges = TTimedRuns{};
        }
        return;
    }
    (Pairs ? OnPairs : OnRanges).Add(Took);
    ++Probing;
    // Strict alternation ends a probe after 8 phases; otherwise Probing, starting at 1, exceeds 16
    // after the sixteenth.
    if ((OnPairs.Count >= ProbePhases && OnRanges.Count >= ProbePhases) || Probing > ProbeLimit)
        Decide();
}

void TPairProbe::Decide() noexcept
{
    Probing = 0;
    const TTimedRuns& Kept = PreferPairs ? OnPairs : OnRanges;
    const TTimedRuns& Other = PreferPairs ? OnRanges : OnPairs;
    // Two phases at least of each, so that the slowest can be left out.
    const bool Switch = Kept.Count >= 2 && Other.Count >= 2 && ClearlyFaster(Other.Mean(), Kept.Mean());
    if (Switch) {
        PreferPairs = !PreferPairs;
        Interval = FirstInterval;
    } else {
        // Too few timings of either kind also land here, doubling the wait, as from 64 to 128.
        Interval = std::min(Interval * 2, MostInterval);
    }
    UntilProbe = Interval;
}
