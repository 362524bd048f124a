// The run settings of a scenario as the window applies and saves them. A
// scenario either carries settings (an example, a saved file) or carries
// none (the default file, a generated system, an older file); one that
// carries none runs with the person's own, what they last chose themselves.
#pragma once

#include "engine/ScenarioSettings.h"

// What a person has before choosing anything: the default method at a step
// of one second, no pace, the adaptive method's default tolerance, exact
// forces at the default angle. Every field set.
TScenarioSettings StartRunSettings();

// The complete settings to run a scenario with. A scenario that carries
// none runs with Own itself. One that carries some names its method and
// forces by saying none (the default ones), a constant step by naming no
// pace, and the default tolerance and angle by giving none; only a step it
// leaves out is the person's own.
TScenarioSettings SettingsToRun(const TScenarioSettings& Carried, const TScenarioSettings& Own);

// What a file saved with these settings in force carries: nothing when they
// run as the start's do, so that such a file keeps its bytes; otherwise the
// method and the step, and only what applies besides: the pace when it is
// held, the tolerance for the adaptive method, the angle for the tree.
TScenarioSettings SettingsToSave(const TScenarioSettings& InForce);
