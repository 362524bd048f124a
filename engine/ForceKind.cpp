/*
 * Turns the force choice into its text and back; text that matches neither name exactly gives
 * nullopt.
 */
#include "engine/ForceKind.h"

std::string_view ForceName(TForceKind Kind)
{
    return Kind == TForceKind::Tree ? "tree" : "exact";
}

std::optional<TForceKind> ForceFromName(std::string_view Name)
{
    if (Name == "exact")
        return TForceKind::Exact;
    if (Name == "tree")
        return TForceKind::Tree;
    return std::nullopt;
}
