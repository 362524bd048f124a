// The methods the driver can step with, and their names in files and on the
// command line. What they are: Integrator.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The values are what ranks exchange and what a window stores: new methods
// go at the end.
enum class TIntegratorKind : std::uint8_t { Euler, Leapfrog, Yoshida4, Ias15, LeapfrogKdk, Yoshida4Kdk, WisdomHolman };

// "euler", "leapfrog", "yoshida4", "ias15", "leapfrog-kdk", "yoshida4-kdk",
// "wisdom-holman".
// "leapfrog" and "yoshida4" are the drift-kick-drift forms; files and
// checkpoints written before there was a choice of order name the
// kick-drift-kick ones so (a checkpoint's integrator section says which it
// means by its version).
std::string_view IntegratorName(TIntegratorKind Kind);
std::optional<TIntegratorKind> IntegratorFromName(std::string_view Name);
// Every name, for a message: "euler, leapfrog, ... or wisdom-holman".
std::string IntegratorChoices();

// The adaptive method's tolerance when nobody sets one: energy kept to about
// machine precision over long runs (Rein & Spiegel 2015 use the same value).
inline constexpr double DefaultTolerance = 1e-9;
