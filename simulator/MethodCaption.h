// The integration methods as a person reads them, in the window's language:
// the choice "Verfahren" and the status line name them alike.
#pragma once

#include "engine/IntegratorKind.h"

#include <QString>

#include <array>

// Every method in the order the choice lists them, the default first; the
// kick-drift-kick orders after the general methods, for files that ask for
// them, and the method for one dominant mass last.
inline constexpr std::array<TIntegratorKind, 7> ListedMethods{
    TIntegratorKind::Euler,       TIntegratorKind::Leapfrog,    TIntegratorKind::Yoshida4,    TIntegratorKind::Ias15,
    TIntegratorKind::LeapfrogKdk, TIntegratorKind::Yoshida4Kdk, TIntegratorKind::WisdomHolman};

QString MethodCaption(TIntegratorKind Kind);
