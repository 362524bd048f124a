// The wall times of the runs of one kind (steps, phases) that a probe
// compares with those of another kind (SoloProbe.h, PairProbe.h), and the
// margin by which the other kind must win.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>

struct TTimedRuns {
    std::int32_t Count = 0;
    std::chrono::nanoseconds Total{0};
    std::chrono::nanoseconds Slowest{0};
    std::chrono::nanoseconds Fastest{0};

    void Add(std::chrono::nanoseconds Took) noexcept
    {
        Fastest = Count == 0 ? Took : std::min(Fastest, Took);
        Slowest = std::max(Slowest, Took);
        Total += Took;
        ++Count;
    }
    // The mean run without the slowest one: one time slice lost to another
    // program must not decide.
    std::chrono::nanoseconds Mean() const noexcept { return Count < 2 ? Total : (Total - Slowest) / (Count - 1); }
};

// The other kind must be faster by a sixteenth: switching back and forth on
// noise would cost more than either.
inline constexpr std::int32_t ProbeMarginSixteenths = 15;
constexpr bool ClearlyFaster(std::chrono::nanoseconds Other, std::chrono::nanoseconds Kept) noexcept
{
    return Other * 16 < Kept * ProbeMarginSixteenths;
}
