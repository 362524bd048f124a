/*
 * Keeps the bodies in a vector in their given order; of the accesses by index, only At checks its
 * range.
 */
#include "engine/BodyList.h"

#include <algorithm>
#include <stdexcept>
#include <string>

PMasseObjekt TBodyList::At(std::int32_t Index) const
{
    if (Index < 0 || Index >= Count())
        throw std::out_of_range("List index (" + std::to_string(Index) + ") out of bounds (count " +
                                std::to_string(Count()) + ")");
    return Items[static_cast<std::size_t>(Index)];
}

void TBodyList::Add(PMasseObjekt Body)
{
    Items.push_back(Body);
    // Stays set after Delete and FreeAll, so an emptied list still differs from one never filled.
    HasHeld = true;
}

void TBodyList::Delete(std::int32_t Index)
{
    // Index is unchecked here; deleting 1 from a, b, c leaves c at 1.
    Items.erase(Items.begin() + Index);
}

std::int32_t TBodyList::IndexOf(PMasseObjekt Body) const
{
    auto It = std::find(Items.begin(), Items.end(), Body);
    return It == Items.end() ? -1 : static_cast<std::int32_t>(It - Items.begin());
}

void TBodyList::FreeAll()
{
    for (PMasseObjekt Body : Items)
        FreeObject(Body);
    Items.clear();
    ++FreeAllCount;
}
