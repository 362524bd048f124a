// Whether an exact force phase on several threads runs faster on the pair
// schedule (PairSchedule.h) or on the ranges, measured.
//
// The pair schedule evaluates each pair once, the ranges evaluate the pairs
// between two threads' ranges twice but never wait for one another. On a
// few threads the schedule wins by far; on many, a wavefront whose threads
// each wait for the strip before, and the one-thread stretch at its start
// and end, can cost more than the pairs it saves (on every core of a
// virtual machine, measured). So now and then the crew times a few phases
// of each kind, alternated, and keeps the faster. Probes grow rarer while
// the answer stays the same. Who computes which pair changes no bit, so
// neither does the choice.
#pragma once

#include "driver/TimedRuns.h"

#include <chrono>
#include <cstdint>

class TPairProbe {
public:
    // Phases before the first probe (the first ones pay for the workers'
    // start and the caches), then between probes: FirstInterval after a
    // probe that changed the choice, twice as many after each that kept it,
    // up to MostInterval.
    static constexpr std::int32_t FirstWait = 2;
    static constexpr std::int32_t FirstInterval = 64;
    static constexpr std::int32_t MostInterval = 4096;
    // Phases timed of each kind in a probe; the slowest of each is left
    // out (one time slice lost to another program must not decide). A
    // probe ends after ProbeLimit phases even when one kind did not run
    // enough (the stall rule kept the schedule out, PairSchedule.h).
    static constexpr std::int32_t ProbePhases = 4;
    static constexpr std::int32_t ProbeLimit = 4 * ProbePhases;

    // For the next eligible phase: whether it should run on the pair
    // schedule (in a probe the kinds alternate).
    bool Pairs() const noexcept { return Probing > 0 && Probing % 2 == 1 ? !PreferPairs : PreferPairs; }
    // After each eligible phase: whether it ran on the pair schedule, and
    // its wall time from the offer to the last thread's end.
    void Record(bool OnPairs, std::chrono::nanoseconds Took) noexcept;
    // The bodies of the phases or the thread count changed: nothing
    // measured holds.
    void Forget() noexcept { *this = TPairProbe(); }

private:
    void Decide() noexcept;

    bool PreferPairs = true;
    // 0 between probes, else 1 + the phases of the probe so far.
    std::int32_t Probing = 0;
    std::int32_t UntilProbe = FirstWait;
    std::int32_t Interval = FirstInterval;
    TTimedRuns OnPairs;
    TTimedRuns OnRanges;
};
