// Whether the driver's workers make its steps faster or slower, measured.
//
// On a quiet machine the workers share every phase and the step is faster
// than the driver alone. When another program keeps a processor busy, the
// system shares the processors between it, the driver and the workers: a
// phase waits at its end for whichever thread was preempted last, or the
// system puts the driver and a worker on one processor at half speed each,
// where no worker is ever late and every step takes as long as the shared
// work on one processor, the pairs that two ranges both evaluate included.
// The late worker rule (PhasePlan.h) sees only the first. So now and then
// the driver times a few steps of each kind and keeps the faster one, and
// probes at once (no more often than every FirstInterval steps) when a
// shared step looks crowded: a late worker, or a driver that got less than
// CrowdedQuarters quarters of the step's wall time as processor time (its
// spinning counts, so only a processor shared with another thread takes it
// away; the crew then also cuts phases fine, as after a late worker).
// Probes grow rarer while the answer stays the same. Who computes a range
// changes no bit, so neither does the choice.
//
// A probe times the preferred kind, then the other: each ProbeSteps steps,
// or LeastProbeSteps once they took ProbeSpan, so that a probe of long steps
// costs a few steps, not seconds; the other kind stops after two steps that
// were both clearly slower (a probe on a quiet machine with many workers
// steps alone little). Each kind's slowest step is left out: one time slice
// lost to another program must not decide.
#pragma once

#include "driver/TimedRuns.h"

#include <chrono>
#include <cstdint>

class TSoloProbe {
public:
    static constexpr std::int32_t ProbeSteps = 8;
    static constexpr std::int32_t LeastProbeSteps = 3;
    static constexpr std::chrono::milliseconds ProbeSpan{20};
    // Steps before the first probe (the very first one pays for the
    // workers' start), then between probes: FirstInterval after a probe
    // that changed the choice, twice as many after each that kept it, up to
    // MostInterval steps or MostGap of time.
    static constexpr std::int32_t FirstWait = 2;
    static constexpr std::int32_t FirstInterval = 32;
    static constexpr std::int32_t MostInterval = 1024;
    static constexpr std::chrono::seconds MostGap{10};
    // Clearly slower: by a quarter.
    static constexpr std::int32_t ClearlySlowerQuarters = 5;
    // Shared steps from this long on have the driver's processor time
    // checked (the clock of a thread costs a system call); shorter ones
    // from CrowdCheckShort on every CrowdCheckEvery steps.
    static constexpr std::chrono::milliseconds CrowdCheckFrom{1};
    static constexpr std::chrono::microseconds CrowdCheckShort{100};
    static constexpr std::int32_t CrowdCheckEvery = 16;
    // Below this share of the wall time the step was crowded.
    static constexpr std::int32_t CrowdedQuarters = 3;

    // For the next step: whether the driver computes it alone.
    bool Alone() const noexcept { return Probing == 2 ? !PreferAlone : PreferAlone; }
    // For the next step: whether the caller should measure the driver's
    // processor time and report it with Record.
    bool WantsProcessorTime() const noexcept
    {
        return Probing == 0 && !PreferAlone &&
               (LastStep >= CrowdCheckFrom || (LastStep >= CrowdCheckShort && Unchecked >= CrowdCheckEvery));
    }

    // After each step that shared its phases with the workers or could
    // have (thread count above 0, no other process): its wall time, and the
    // driver's processor time when WantsProcessorTime asked for it (else
    // negative). Returns whether the step was crowded (and then probes
    // soon, as after Suspect): the caller's late worker rule should know.
    bool Record(std::chrono::nanoseconds Took,
                std::chrono::nanoseconds DriverProcessor = std::chrono::nanoseconds{-1}) noexcept;

    // A shared step looked crowded (a late worker): probe soon.
    void Suspect() noexcept;

    // The thread count changed, or the system: nothing measured holds.
    void Forget() noexcept { *this = TSoloProbe(); }

private:
    void StartProbe() noexcept;
    bool SideDone() const noexcept;
    void Decide() noexcept;

    bool PreferAlone = false;
    // 0 between probes, 1 timing the preferred kind, 2 timing the other.
    std::int32_t Probing = 0;
    std::int32_t UntilProbe = FirstWait;
    std::int32_t Interval = FirstInterval;
    // Steps since the last probe ended; whether a suspicion cut the wait
    // for the coming probe short; whether one may (not after an early probe
    // that kept the choice: the next waits for the regular probe).
    std::int32_t SinceProbe = 0;
    bool Early = false;
    bool HearsSuspicion = true;
    std::chrono::nanoseconds LastStep{0};
    std::int32_t Unchecked = 0;
    TTimedRuns Preferred;
    TTimedRuns Other;
};
