// A copy of the window's session for the autosave: the bodies and where the
// run stands, the scenario around them included (TRunState::Scenario).
#pragma once

#include "engine/MasseObjekt.h"
#include "files/Checkpoint.h"

#include <vector>

struct TSessionCopy {
    std::vector<TMasseObjekt> Bodies;
    TRunState State;
};
