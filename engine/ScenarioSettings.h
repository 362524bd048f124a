// How a scenario wants to be run, beside its bodies: the method, the time
// step and the simulated time per real second that show it best, the forces
// and their softening. Carried by
// scenario files as optional attributes of their document element, which
// readers that do not know them ignore; the defaults (nothing said) are not
// written, so a file without them keeps its bytes.
#pragma once

#include "engine/ForceKind.h"
#include "engine/IntegratorKind.h"

struct TScenarioSettings {
    TIntegratorKind Integrator = TIntegratorKind::Euler;
    double TimeStep = 0.0;      // s; 0 when the file gives none
    double TimePerSecond = 0.0; // simulated seconds per real second; 0 for none
    double Tolerance = 0.0;     // of the adaptive method; 0 for its default
    TForceKind Forces = TForceKind::Exact;
    double Theta = 0.0;     // the tree's opening angle; 0 for its default
    double Softening = 0.0; // m, the softening length (TGSystem::SetSoftening); 0 for none
    double MaxStep = 0.0;   // s, the adaptive method's largest step; 0: the time step

    bool operator==(const TScenarioSettings&) const = default;
};
