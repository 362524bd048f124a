#include "driver/PairProbe.h"

#include <algorithm>

void TPairProbe::TSide::Add(std::chrono::nanoseconds Took) noexcept
{
    ++Phases;
    Total += Took;
    Slowest = std::max(Slowest, Took);
}

std::chrono::nanoseconds TPairProbe::TSide::Mean() const noexcept
{
    return Phases > 1 ? (Total - Slowest) / (Phases - 1) : Total;
}

void TPairProbe::Record(bool Pairs, std::chrono::nanoseconds Took) noexcept
{
    if (Probing == 0) {
        if (--UntilProbe <= 0) {
            Probing = 1;
            OnPairs = TSide{};
            OnRanges = TSide{};
        }
        return;
    }
    (Pairs ? OnPairs : OnRanges).Add(Took);
    ++Probing;
    if ((OnPairs.Phases >= ProbePhases && OnRanges.Phases >= ProbePhases) || Probing > ProbeLimit)
        Decide();
}

void TPairProbe::Decide() noexcept
{
    Probing = 0;
    const TSide& Kept = PreferPairs ? OnPairs : OnRanges;
    const TSide& Other = PreferPairs ? OnRanges : OnPairs;
    // Two phases at least of each, so that the slowest can be left out.
    const bool Switch = Kept.Phases >= 2 && Other.Phases >= 2 && Other.Mean() * 16 < Kept.Mean() * MarginSixteenths;
    if (Switch) {
        PreferPairs = !PreferPairs;
        Interval = FirstInterval;
    } else {
        Interval = std::min(Interval * 2, MostInterval);
    }
    UntilProbe = Interval;
}
