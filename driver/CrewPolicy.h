// What the crew's plans follow besides the machine and the late worker rule.
//
// Programs plan every phase as the machine and the workers' lateness say
// (MachinePolicy). Tests bend the plans to produce schedules that real
// systems rarely do: every range offered, one range per thread, phases cut
// fine, a failing, held or slowed worker (TDriverTestHooks). The crew asks
// its policy once per phase and never looks at a test hook itself; the hooks
// that a range follows travel with its order (TCalcOrder::Hooks).
#pragma once

#include "driver/DriverTestHooks.h"

#include <atomic>

// How a phase's plan is bent (TPlanInput): nothing, for programs.
struct TPhaseForcing {
    bool OfferEverything = false; // one range per thread, every worker offered its range
    bool SplitEverything = false; // one range per thread, offered as usual
    bool CutFine = false;         // cut fine whenever the phase is shared
    bool Any() const noexcept { return OfferEverything || SplitEverything || CutFine; }
};

class TCrewPolicy {
public:
    virtual ~TCrewPolicy() = default;
    virtual TPhaseForcing Forcing() const noexcept = 0;
    // The hooks each range of the phase follows, or null.
    virtual TDriverTestHooks* RangeHooks() const noexcept = 0;
    // Whether the solo probe may choose who steps (SoloProbe.h): not while
    // a test asks for schedules of its own.
    virtual bool LetsProbe() const noexcept = 0;
    // A step was given up for a pause.
    virtual void StepGivenUp() const noexcept = 0;
};

// The policy of programs: bends nothing.
const TCrewPolicy& MachinePolicy() noexcept;

// Follows the switches of one TDriverTestHooks, which may be replaced while
// the driver steps (a phase sees the old or the new ones).
class THookPolicy final : public TCrewPolicy {
public:
    void SetHooks(TDriverTestHooks* Value) noexcept { Hooks.store(Value, std::memory_order_release); }
    TPhaseForcing Forcing() const noexcept override;
    TDriverTestHooks* RangeHooks() const noexcept override { return Hooks.load(std::memory_order_acquire); }
    bool LetsProbe() const noexcept override { return Hooks.load(std::memory_order_relaxed) == nullptr; }
    void StepGivenUp() const noexcept override;

private:
    std::atomic<TDriverTestHooks*> Hooks{nullptr};
};
