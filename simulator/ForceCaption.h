// The kinds of forces as a person reads them, in the window's language: the
// choice "Kräfte" and the status line name them alike.
#pragma once

#include "engine/ForceKind.h"

#include <QString>

#include <array>

// Every kind in the order the choice lists them, the default first.
inline constexpr std::array<TForceKind, 2> ListedForces{TForceKind::Exact, TForceKind::Tree};

QString ForceCaption(TForceKind Kind);
