/*
 * Completes and strips down run settings, with a default-constructed TScenarioSettings standing
 * for none at all. SettingsToRun turns what a scenario carries into a set to run with;
 * SettingsToSave goes the other way and gives the empty record when nothing in use differs from
 * the start's settings.
 */
#include "simulator/RunSettings.h"

namespace {

// The settings without what their method and forces do not use.
TScenarioSettings WhatApplies(const TScenarioSettings& S)
{
    TScenarioSettings Used;
    Used.Integrator = S.Integrator;
    Used.TimeStep = S.TimeStep;
    Used.TimePerSecond = S.TimePerSecond;
    if (S.Integrator == TIntegratorKind::Ias15)
        Used.Tolerance = S.Tolerance;
    Used.Forces = S.Forces;
    if (S.Forces == TForceKind::Tree)
        Used.Theta = S.Theta;
    Used.Softening = S.Softening;
    if (S.Integrator == TIntegratorKind::Ias15)
        Used.MaxStep = S.MaxStep;
    return Used;
}

} // namespace

TScenarioSettings StartRunSettings()
{
    TScenarioSettings S;
    S.Integrator = TIntegratorKind::Euler;
    S.TimeStep = 1.0;
    S.TimePerSecond = 0.0;
    S.Tolerance = DefaultTolerance;
    S.Forces = TForceKind::Exact;
    S.Theta = DefaultTheta;
    return S;
}

TScenarioSettings SettingsToRun(const TScenarioSettings& Carried, const TScenarioSettings& Own)
{
    if (Carried == TScenarioSettings{})
        return Own;
    TScenarioSettings S = Carried;
    // Written as a negation so that NaN is replaced too, not only zero and negative steps.
    if (!(S.TimeStep > 0.0))
        S.TimeStep = Own.TimeStep;
    if (!(S.TimePerSecond > 0.0))
        S.TimePerSecond = 0.0;
    if (!(S.Tolerance > 0.0))
        S.Tolerance = DefaultTolerance;
    if (!ValidTheta(S.Theta))
        S.Theta = DefaultTheta;
    return S;
}

TScenarioSettings SettingsToSave(const TScenarioSettings& InForce)
{
    const TScenarioSettings Used = WhatApplies(InForce);
    // Both sides are stripped first: Euler with a changed tolerance still equals the start, since
    // only Ias15 keeps that field.
    if (Used == WhatApplies(StartRunSettings()))
        return {};
    return Used;
}
