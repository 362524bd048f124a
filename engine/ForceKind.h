// How the forces of a step are evaluated, and the names of the choice in
// files and on the command line.
//
// Exact, the default, sums every pair (GravityKernels.h). Tree approximates
// the pull of far groups of bodies by their mass, centre of mass and
// quadrupole moment (ForceTree.h), at a cost that grows with N log N instead
// of N squared; Theta sets how far is far.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class TForceKind : std::uint8_t { Exact, Tree };

// "exact", "tree".
std::string_view ForceName(TForceKind Kind);
std::optional<TForceKind> ForceFromName(std::string_view Name);

// A cell is opened when it looks larger than Theta (its side over its
// distance) from a group of bodies. 0.5 keeps the median force error well
// below 1e-3; the largest accepted is 1, where the error at the 99th
// percentile already passes a percent on a lattice.
inline constexpr double DefaultTheta = 0.5;
inline constexpr double MaxTheta = 1.0;
// Whether Theta is a usable opening angle (0 < Theta <= MaxTheta).
inline bool ValidTheta(double Theta)
{
    return Theta > 0.0 && Theta <= MaxTheta;
}
