#include "driver/share/ShareCuts.h"

#include "driver/PhasePlan.h"

void ShareForceCuts(std::int32_t Bodies, std::span<std::int32_t> Cuts)
{
    const auto Shares = static_cast<std::int32_t>(Cuts.size()) - 1;
    for (std::int32_t K = 0; K <= Shares; ++K)
        Cuts[static_cast<std::size_t>(K)] = PhaseCut(Bodies, Shares, K);
}

void CutsAfterContacts(std::span<const PMasseObjekt> Before, const TBodyList& After, std::span<std::int32_t> Cuts)
{
    // The entries of Before are distinct and After keeps their order, so
    // walking both at once finds every survivor. A deleted record was freed,
    // but no record is made during the pass, so its address is in After
    // only if it survived.
    std::int32_t Survivors = 0;
    std::size_t Cut = 0;
    for (std::int32_t I = 0; I <= static_cast<std::int32_t>(Before.size()); ++I) {
        while (Cut < Cuts.size() && Cuts[Cut] == I)
            Cuts[Cut++] = Survivors;
        if (I < static_cast<std::int32_t>(Before.size()) && Survivors < After.Count() &&
            After[Survivors] == Before[static_cast<std::size_t>(I)])
            ++Survivors;
    }
}
