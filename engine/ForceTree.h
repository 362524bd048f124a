// Approximate forces by a quadtree (Barnes & Hut 1986), and the exact contact
// search on the same tree.
//
// Build (before the force phase; in ranges that any thread may compute, see
// ForceTreeBuild.cpp, to the same bits however they are cut):
//   1. The bodies' positions are quantised on a square over all of them to
//      30 bits per axis and interleaved into a Morton key; a stable radix
//      sort orders the bodies by key, equal keys by list index.
//   2. The sorted keys are cut recursively at the highest bit pair in which
//      the first and last key of a range differ, so every inner cell has two
//      to four non-empty children and no chains of single children appear
//      however tightly bodies cluster. A range of at most LeafSize bodies (or
//      of bodies on one key) is a leaf.
//   3. Bottom up, in child order: each cell's mass, centre of mass,
//      traceless quadrupole about it, the box around its bodies and their
//      widest disc.
//
// Walk (the force phase, one group at a time on any thread): a group is the
// first cell down from the root with at most GroupSize bodies, and its bodies
// share one interaction list. From the root, a cell enters the list whole (a
// quadrupole) when the gap between its box and the group's box exceeds the
// box's longer side over Theta (Barnes & Hut's measure, taken between boxes
// so that no body of the group is nearer than that), and the group lies
// beyond the cell's farthest corner from its centre of mass (where the
// expansion holds; so a group never takes its own cell whole). Otherwise its
// children are visited, and an open leaf enters body by body (the group's
// own bodies included: a body at distance zero adds nothing, as in the exact
// pair). The list is then summed for each body of the group, a vector lane
// per body (ForceTreeKernels.h), cells first, bodies next, each in the order
// of the walk. The walk and the order depend only on the positions, so every
// body's force has the same bits for every thread count, vector unit and
// width.
//
// Contacts stay exact: a second walk from the group visits only cells whose
// box could hold a disc touching one of the group's discs, and tests those
// bodies with Attract's own rule. That a pruned cell holds no touching body
// rests on monotony alone: the gaps between two boxes are rounded
// differences no larger than those between any two of their bodies, and the
// rounded square, sum, root, doubling and sum of diameters never decrease
// when their arguments grow. So each body finds exactly the touching bodies
// the all-pairs pass finds, and keeps the highest list index of them, as
// that pass does; the contact pass then merges in the same order.
//
// Bodies the tree cannot hold (a position or mass that is not finite, a
// negative mass, a box too large to subtract in) make Build return false; the
// caller evaluates those steps exactly.
//
// Storage grows with the body count only (by half again), so a step after
// the first allocates nothing unless the bodies cluster into more cells than
// ever before.
#pragma once

#include "engine/BodyList.h"
#include "engine/RangeRunner.h"

#include <cstdint>
#include <memory>
#include <vector>

class TForceTree {
public:
    // Bodies of a leaf, at most, unless they share one key. Small leaves
    // keep the near field exact; the groups keep the lists long.
    static constexpr std::int32_t LeafSize = 16;
    // Bodies of a group that shares one interaction list, at most (unless
    // they share one key).
    static constexpr std::int32_t GroupSize = 64;

    TForceTree();
    ~TForceTree();
    TForceTree(const TForceTree&) = delete;
    TForceTree& operator=(const TForceTree&) = delete;

    // Builds the tree over the positions and masses of the live list. Returns
    // false (and leaves no tree) when the bodies cannot be held, see above,
    // or Theta is not valid (ValidTheta). SofteningSquared softens every
    // pull and contact as TGSystem::Attract does (a cell's pull as that of
    // its moments at the softened distance).
    // Runner computes the build's ranges (the default: all on this thread);
    // an error of a range leaves no tree and is thrown on.
    bool Build(const TBodyList& Objects, double Theta, double SofteningSquared = 0.0,
               TRangeRunner& Runner = OneRange());
    bool Built() const { return Ready; }

    // Forces and merge partners of the bodies of every leaf whose first body
    // in tree order lies in Start .. End - 1: the ranges that cut 0 .. the
    // body count cover every body once. Writes only those bodies' ForceX,
    // ForceY and MergePartner, so ranges run at once.
    void ForcesRange(const TBodyList& Objects, std::int32_t Start, std::int32_t End) const;

    // The lowest list index of a body that ForcesRange gave a merge partner
    // since the last build, or the body count: the contact pass need not
    // look at the bodies before it (TGSystem::ResolveContacts).
    std::int32_t FirstPartner() const;

    // Cells of the last build (measurements).
    std::int32_t CellCount() const;

private:
    struct TData;
    std::unique_ptr<TData> Data;
    bool Ready = false;
};
