// The methods the driver can step with, and their names in files and on the
// command line. What they are: Integrator.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

enum class TIntegratorKind : std::uint8_t { Euler, Leapfrog, Yoshida4, Ias15 };

// "euler", "leapfrog", "yoshida4", "ias15".
std::string_view IntegratorName(TIntegratorKind Kind);
std::optional<TIntegratorKind> IntegratorFromName(std::string_view Name);

// The adaptive method's tolerance when nobody sets one: energy kept to about
// machine precision over long runs (Rein & Spiegel 2015 use the same value).
inline constexpr double DefaultTolerance = 1e-9;
