// The status lines of the conservation readout: total energy and momentum
// now, and how far they moved since the reference point.
#pragma once

#include "engine/Conservation.h"

#include <QStringList>

#include <optional>

// Now empty: no result yet, the values read "…". Reference empty: the
// changes read "…". A body count below the reference's means bodies merged,
// which loses energy by nature; the change says so.
// The energy's change relative to the reference's, as the readout shows it;
// nothing for a reference of zero energy, which has no scale to compare with.
std::optional<double> RelativeEnergyChange(const TConservation& Now, const TConservation& Reference);

// A number as the lines show it: six significant digits, the locale's
// separator ("-1,97055E35").
QString ConservationNumber(double Value);

QStringList ConservationLines(const std::optional<TConservation>& Now, const std::optional<TConservation>& Reference);
