// What TForceTree holds between its build (ForceTreeBuild.cpp) and its walks
// (ForceTree.cpp): the bodies in tree order, the cells and the groups, and
// the build's scratch. Private to those two files.
#pragma once

#include "engine/ForceTree.h"
#include "engine/RangeRunner.h"

#include <atomic>
#include <cstdint>
#include <vector>

// Grows a scratch array to at least Size, by half again, never shrinking.
template <typename T>
void Room(std::vector<T>& Array, std::size_t Size)
{
    if (Array.size() < Size)
        Array.resize(Size + Size / 2);
}

struct TForceTree::TData {
    struct TBox {
        double MinX, MinY, MaxX, MaxY;
        double MaxD; // widest disc inside (-infinity when none has a diameter that can touch)
    };
    // What the walk reads of every cell it visits comes first, on one cache line.
    struct alignas(64) TNode {
        TBox Box;
        double ComX, ComY;
        double Open2; // squared gap between boxes beyond which the cell is taken whole
        double Safe2; // squared distance from the centre of mass to the farthest corner
        double Mass, Qxx, Qxy, Qyy;
        std::int32_t First;    // first body in tree order
        std::int32_t Count;    // bodies
        std::int32_t Child;    // first child, or -1 for a leaf
        std::int32_t Children; // 2 to 4 for an inner cell
    };
    // A block of bodies of the sort: its bounds.
    struct TBlock {
        double MinX, MinY, MaxX, MaxY;
        bool Holdable;
    };
    // A subtree built by one range: its root (a cell of the top of the tree),
    // its bodies, and where its cells and groups go.
    struct TTask {
        std::int32_t Node, Begin, End;
        std::int32_t Cells, Groups;         // counted
        std::int32_t FirstCell, FirstGroup; // placed
    };
    struct TCursor {
        std::int32_t Cell, Group;
    };

    std::int32_t Bodies = 0; // of the last build
    double Theta2 = 0.0;
    double Soft2 = 0.0;
    std::vector<std::uint64_t> Keys, KeysSwap;
    std::vector<std::int32_t> Order, OrderSwap; // tree position -> list index
    // In tree order, padded for whole vectors.
    std::vector<double> X, Y, M, D;
    // The cells of the last build: the first CellCount of Nodes, which never
    // shrinks (so that a build clears no memory it has cleared before).
    std::vector<TNode> Nodes;
    std::int32_t CellCount = 0;
    std::vector<std::int32_t> Groups; // in tree order
    // ForcesRange's ranges run at once: the lowest of their bodies with a
    // merge partner (the minimum, whoever comes first).
    mutable std::atomic<std::int32_t> FirstPartner{0};

    // The build's scratch, sized with the body count.
    std::int32_t BlockSize = 0;
    std::int32_t BlockCount = 0;
    std::vector<TBlock> Blocks;
    std::vector<std::int32_t> DigitStarts; // block-major: [block * 256 + digit]
    std::int32_t BucketStarts[257] = {};   // of each top digit, and the body count
    std::vector<TTask> Tasks;              // in tree order
    std::vector<std::int32_t> TopInner;    // inner cells above the tasks, parents first

    bool Sort(const TBodyList& Objects, TRangeRunner& Runner);
    void SortBucket(std::int32_t Begin, std::int32_t End);
    void Arrange(const TBodyList& Objects, TRangeRunner& Runner);
    void Top(std::int32_t Node, std::int32_t Begin, std::int32_t End, std::int32_t TaskSize);
    std::int32_t Quadrants(std::int32_t Begin, std::int32_t End, std::int32_t (&Cuts)[5]) const;
    void Count(std::int32_t Begin, std::int32_t End, bool InGroup, TTask& Task) const;
    void Split(std::int32_t Node, std::int32_t Begin, std::int32_t End, bool InGroup, TCursor& At);
    void LeafMoments(std::int32_t Node);
    void InnerMoments(std::int32_t Node);
    void Opening(std::int32_t Node);
};
