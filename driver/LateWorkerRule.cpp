#include "driver/LateWorkerRule.h"

#include "driver/PhasePlan.h"

#include <algorithm>

bool TLateWorkerRule::Note(bool Late, bool Fine, bool Judged) noexcept
{
    if (!Late) {
        Stretch /= 2;
        return false;
    }
    Stretch = std::clamp(Stretch * 2, LateStretchFirst, LateStretchMost);
    // The rest of this step, then the stretch.
    (Fine && !Judged ? AloneStepsLeft : FineStepsLeft) = Stretch + 1;
    return Judged;
}
