/*
 * Answers the crew's questions about bending a phase's plan: a stateless policy always answers no,
 * while the hook policy reads its switches afresh at each call.
 */
#include "driver/CrewPolicy.h"

namespace {

class TMachinePolicy final : public TCrewPolicy {
public:
    TPhaseForcing Forcing() const noexcept override { return {}; }
    TDriverTestHooks* RangeHooks() const noexcept override { return nullptr; }
    bool LetsProbe() const noexcept override { return true; }
    void StepGivenUp() const noexcept override { }
};

} // namespace

const TCrewPolicy& MachinePolicy() noexcept
{
    // Built on the first call and shared by every crew, which keeps only its address.
    static const TMachinePolicy Machine;
    return Machine;
}

TPhaseForcing THookPolicy::Forcing() const noexcept
{
    // One load serves the null test and all three switches, so hooks replaced meanwhile cannot mix
    // into this answer.
    const TDriverTestHooks* Test = Hooks.load(std::memory_order_acquire);
    if (Test == nullptr)
        return {};
    TPhaseForcing Forced;
    Forced.OfferEverything = Test->OfferEverything.load(std::memory_order_relaxed);
    // A worker that is to fail needs a range of its own.
    Forced.SplitEverything = Test->FailWorker.load(std::memory_order_relaxed) != 0;
    Forced.CutFine = Test->CutFine.load(std::memory_order_relaxed);
    return Forced;
}

void THookPolicy::StepGivenUp() const noexcept
{
    if (TDriverTestHooks* Test = Hooks.load(std::memory_order_acquire))
        Test->StepsAbandoned.fetch_add(1, std::memory_order_relaxed);
}
