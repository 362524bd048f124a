// An ordered list of owned body pointers that remembers whether it ever held a body.
//
// The order is what the physics depends on (which pairs come first, which body
// survives a merge), so deletion closes the gap instead of swapping. The list
// frees nothing by itself except in FreeAll; whoever takes a body out frees it.
#pragma once

#include "engine/MasseObjekt.h"

#include <cstdint>
#include <vector>

class TBodyList {
public:
    std::int32_t Count() const { return static_cast<std::int32_t>(Items.size()); }

    // Unchecked access for the hot loops; Index must be in 0 .. Count() - 1.
    PMasseObjekt operator[](std::int32_t Index) const { return Items[static_cast<std::size_t>(Index)]; }

    // Checked access: throws std::out_of_range outside 0 .. Count() - 1.
    PMasseObjekt At(std::int32_t Index) const;

    void Add(PMasseObjekt Body);
    // Removes the entry at Index without freeing the body; the entries behind move down.
    void Delete(std::int32_t Index);
    // Index of the first entry equal to Body, or -1.
    std::int32_t IndexOf(PMasseObjekt Body) const;
    // Frees every body from index 0 upwards and empties the list.
    void FreeAll();

    bool EverHeld() const { return HasHeld; }
    // How often FreeAll has run. A whole list is only ever replaced after a
    // FreeAll, so a new count says the records are new ones, even where the
    // allocator handed out the old addresses again.
    std::uint64_t Refills() const { return FreeAllCount; }
    const PMasseObjekt* Data() const { return Items.data(); }
    void Reserve(std::int32_t Capacity) { Items.reserve(static_cast<std::size_t>(Capacity)); }

private:
    std::vector<PMasseObjekt> Items;
    bool HasHeld = false;
    std::uint64_t FreeAllCount = 0;
};
