/*
 * Maps integrator kinds to their text names and back through one table, and keeps the bit-exact
 * snapshot that tells whether the bodies are still as a method left them. Remember takes the
 * snapshot after a step, and Match later holds the live list against it. The base class's
 * SavedState and Resume serve methods that carry no state between steps.
 */
#include "engine/Integrator.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace {

constexpr std::array<std::pair<TIntegratorKind, std::string_view>, 6> Names{{
    {TIntegratorKind::Euler, "euler"},
    {TIntegratorKind::Leapfrog, "leapfrog"},
    {TIntegratorKind::Yoshida4, "yoshida4"},
    {TIntegratorKind::Ias15, "ias15"},
    {TIntegratorKind::LeapfrogKdk, "leapfrog-kdk"},
    {TIntegratorKind::Yoshida4Kdk, "yoshida4-kdk"},
}};

// Bit for bit: a position that moved by one ulp is an edit, and 0.0 and
// -0.0 are different positions a person may have typed.
bool Same(double A, double B)
{
    // Comparing bytes also lets a NaN match itself, which == would never do.
    return std::memcmp(&A, &B, sizeof A) == 0;
}

} // namespace

std::string_view IntegratorName(TIntegratorKind Kind)
{
    for (const auto& [Each, Name] : Names)
        if (Each == Kind)
            return Name;
    return "euler";
}

std::optional<TIntegratorKind> IntegratorFromName(std::string_view Name)
{
    for (const auto& [Kind, Each] : Names)
        if (Each == Name)
            return Kind;
    return std::nullopt;
}

std::string IntegratorChoices()
{
    std::string Text;
    for (std::size_t I = 0; I < Names.size(); ++I) {
        // The last name gets " or " before it, the others a comma: three names would read "a, b or
        // c".
        if (I > 0)
            Text += I + 1 == Names.size() ? " or " : ", ";
        Text += Names[I].second;
    }
    return Text;
}

bool TLeftBodies::Match(const TBodyList& Objects) const
{
    // Forget clears only Valid, so old Items may remain; equal counts keep the indexing below in
    // range.
    if (!Valid || static_cast<std::size_t>(Objects.Count()) != Items.size())
        return false;
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        const TLeft& Left = Items[static_cast<std::size_t>(I)];
        const TMasseObjekt& Body = *Objects[I];
        // Records are compared by address and place, so a reordered list fails even with equal
        // values.
        if (Left.Body != Objects[I] || !Same(Left.Mass, Body.Mass) || !Same(Left.PosX, Body.PosX) ||
            !Same(Left.PosY, Body.PosY) || !Same(Left.SpeedX, Body.SpeedX) || !Same(Left.SpeedY, Body.SpeedY))
            return false;
    }
    return true;
}

void TLeftBodies::Remember(const TBodyList& Objects)
{
    Items.resize(static_cast<std::size_t>(Objects.Count()));
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        const TMasseObjekt& Body = *Objects[I];
        Items[static_cast<std::size_t>(I)] = {Objects[I], Body.Mass, Body.PosX, Body.PosY, Body.SpeedX, Body.SpeedY};
    }
    Valid = true;
}

std::vector<double> TIntegrator::SavedState(const TBodyList&) const
{
    return {};
}

void TIntegrator::Resume(const TBodyList&, std::span<const double> State)
{
    // Checked before Restart, so a refused state leaves the method untouched.
    if (!State.empty())
        throw std::invalid_argument("this method carries no state from one step to the next");
    Restart();
}
