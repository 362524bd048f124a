// Whether the driver's workers make its steps faster or slower, measured.
//
// On a quiet machine the workers share every phase and the step is faster
// than the driver alone. When another program keeps a processor busy, the
// system shares the processors between it, the driver and the workers, and a
// phase waits at its end for whichever thread was preempted last; the late
// worker rule (PhasePlan.h) sees the long delays, but delays of a wake-up or
// a time slice's end, each shorter than it can call late, add up to steps
// slower than the driver's alone. So now and then the driver times a few
// steps of each kind and keeps the faster one, probing seldom while the
// answer stays the same. Who computes a range changes no bit, so neither does
// the choice.
//
// Steps longer than ProbeStepLimit are left to the late worker rule: a
// probe there would cost seconds, and against steps that long a preemption
// is short.
#pragma once

#include <chrono>
#include <cstdint>

class TSoloProbe {
public:
    static constexpr std::chrono::milliseconds ProbeStepLimit{20};
    // Steps timed of each kind in a probe.
    static constexpr std::int32_t ProbeSteps = 8;
    // Steps between probes: the first after FirstInterval, twice as many
    // after each probe that keeps the choice, up to MostInterval.
    static constexpr std::int32_t FirstInterval = 32;
    static constexpr std::int32_t MostInterval = 1024;

    // For the next step: whether the driver computes it alone.
    bool Alone() const noexcept { return Probing == 2 ? !PreferAlone : PreferAlone; }

    // After each step that shared its phases with the workers or could
    // have (thread count above 0, no other process): its wall time.
    void Record(std::chrono::nanoseconds Took) noexcept;

    // The thread count changed, or the system: nothing measured holds.
    void Forget() noexcept { *this = TSoloProbe(); }

private:
    bool PreferAlone = false;
    // 0 between probes, 1 timing the preferred kind, 2 timing the other.
    std::int32_t Probing = 0;
    std::int32_t Counted = 0;
    std::int32_t UntilProbe = FirstInterval;
    std::int32_t Interval = FirstInterval;
    std::chrono::nanoseconds Preferred{0};
    std::chrono::nanoseconds Other{0};
};
