// A self-gravitating disc galaxy, the scene on which approximate forces are
// measured besides the benchmark lattice: a core and stars of equal mass,
// spread evenly over a disc (radius sqrt(k / n), golden-angle turns), each
// on the circular orbit of the mass inside its radius. The stars together
// weigh as much as the core, so their pulls on each other matter.
#pragma once

#include "engine/GSystem.h"

#include <cstdint>

inline constexpr double DiscGalaxyRadius = 15.0 * 3.0857e19; // m, 15 kpc
inline constexpr double DiscGalaxyCoreMass = 1e41;           // kg

// Replaces the live bodies by a core and Stars stars; the backup stays.
void CreateDiscGalaxy(TGSystem& System, std::int32_t Stars);
