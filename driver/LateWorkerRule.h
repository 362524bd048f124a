// The late worker rule's bookkeeping: after a worker that held a phase up,
// how the next steps' phases are cut (PhasePlan.h states the rule and its
// stretches). A pure state machine fed with what each waited-for phase
// showed, so that it can be checked step by step.
//
// Late over a coarse range: phases are cut fine for a stretch. Late over
// one short range of a fine phase: where the solo probe judges the step
// (SoloProbe.h), the probe is called soon and the phases stay cut fine,
// since on many workers a fine phase with one of them late still beats the
// driver alone by far and only a measurement can tell; elsewhere (a step
// shared with other processes, whose waiting no probe may add to) the driver
// steps alone for a stretch.
#pragma once

#include <cstdint>

class TLateWorkerRule {
public:
    // Before each step: the stretches count down.
    void BeginStep() noexcept
    {
        if (FineStepsLeft > 0)
            --FineStepsLeft;
        if (AloneStepsLeft > 0)
            --AloneStepsLeft;
    }
    // For this step's shared phases.
    bool CutsFine() const noexcept { return FineStepsLeft > 0; }
    // Judged: the solo probe chooses for this step, so no stretch alone
    // applies (one set before the probe judged is over too).
    bool StepsAlone(bool Judged) const noexcept { return !Judged && AloneStepsLeft > 0; }

    // After a phase that waited for a worker: whether the worker was late,
    // whether the phase was cut fine, and whether the probe judges the
    // step. Returns whether the probe should be called soon.
    bool Note(bool Late, bool Fine, bool Judged) noexcept;

private:
    std::int32_t FineStepsLeft = 0;
    std::int32_t AloneStepsLeft = 0;
    // The length of the last stretch.
    std::int32_t Stretch = 0;
};
