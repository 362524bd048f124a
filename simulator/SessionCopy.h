// The bodies and where the run stands, as the window holds them, and the
// scenario around them (the reset point, the run settings): what the model
// copies for the autosave (TSimulation::CopyForAutosave) and the autosave
// writes when it changed (TSessionAutosave).
#pragma once

#include "engine/MasseObjekt.h"
#include "engine/RunState.h"
#include "files/Checkpoint.h"

#include <optional>
#include <vector>

struct TSessionCopy {
    std::vector<TMasseObjekt> Bodies;
    TRunState State;
    std::optional<TScenarioState> Scenario;
};
