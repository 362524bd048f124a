/*
 * Evaluates forces and contacts from a finished tree, group by group. For each group one walk
 * gathers far cells and near bodies into a list, the kernel sums that list for every body of the
 * group, and a second walk looks for touching bodies. Results go straight into the live bodies,
 * which are found through the tree's order. The tree itself is only read, apart from one atomic
 * minimum, and the working arrays belong to the thread, so disjoint ranges can run at once. The
 * object list must still match the one the tree was built from.
 */
#include "engine/ForceTree.h"

#include "engine/ForceTreeData.h"
#include "engine/ForceTreeKernels.h"
#include "engine/GSystem.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Each thread's interaction list and walk stack: grown on the first steps,
// then reused.
struct TScratch {
    std::vector<double> CellX, CellY, CellMass, CellQxx, CellQxy, CellQyy;
    std::vector<double> BodyX, BodyY, BodyMass;
    // Entries that fit in every array of the set, kept here so that the walk compares one number
    // instead of asking each vector. The arrays of a set must only grow together.
    std::size_t CellRoom = 0, BodyRoom = 0;

    void GrowCells(std::size_t Size)
    {
        for (auto* Array : {&CellX, &CellY, &CellMass, &CellQxx, &CellQxy, &CellQyy})
            Room(*Array, Size);
        CellRoom = CellX.size();
    }
    void GrowBodies(std::size_t Size)
    {
        for (auto* Array : {&BodyX, &BodyY, &BodyMass})
            Room(*Array, Size);
        BodyRoom = BodyX.size();
    }
    std::vector<double> Ax, Ay;
    std::vector<std::int32_t> Stack;
    std::vector<std::int32_t> Partner;
};

// Old contents stay between groups and calls; the counters in ForcesRange say how much is valid.
thread_local TScratch Scratch;

} // namespace

TForceTree::TForceTree() : Data(std::make_unique<TData>()) { }
// Defined here, where TData is complete; the header only declares it, and unique_ptr cannot delete
// an incomplete type.
TForceTree::~TForceTree() = default;

std::int32_t TForceTree::FirstPartner() const
{
    // Without a tree the answer is 0, so a contact pass starting there skips no body.
    return Ready ? Data->FirstPartner.load(std::memory_order_relaxed) : 0;
}

std::int32_t TForceTree::CellCount() const
{
    return Ready ? Data->CellCount : 0;
}

void TForceTree::ForcesRange(const TBodyList& Objects, std::int32_t Start, std::int32_t End) const
{
    if (!Ready)
        return;
    const TData& T = *Data;
    const auto& Nodes = T.Nodes;
    TScratch& S = Scratch;
    Room(S.Stack, static_cast<std::size_t>(4 * 64 + 4));
    // The groups whose first body falls into the range.
    const auto FirstGroup = std::partition_point(T.Groups.begin(), T.Groups.end(), [&](std::int32_t Group) {
        return Nodes[static_cast<std::size_t>(Group)].First < Start;
    });
    for (auto It = FirstGroup; It != T.Groups.end(); ++It) {
        const auto& Group = Nodes[static_cast<std::size_t>(*It)];
        if (Group.First >= End)
            break;
        const auto& GroupBox = Group.Box;
        const std::int32_t Begin = Group.First, Count = Group.Count;

        // The interaction list.
        std::int32_t Cells = 0, Bodies = 0, Top = 0;
        S.Stack[static_cast<std::size_t>(Top++)] = 0;
        while (Top > 0) {
            const std::int32_t Node = S.Stack[static_cast<std::size_t>(--Top)];
            const auto& C = Nodes[static_cast<std::size_t>(Node)];
            const auto& B = C.Box;
            // The gap between the boxes along one axis, 0 where they overlap. A group over 0 .. 2
            // and a cell over 5 .. 9 give max(5 - 2, 0 - 9) = 3.
            const double Gx = std::max(std::max(B.MinX - GroupBox.MaxX, GroupBox.MinX - B.MaxX), 0.0);
            const double Gy = std::max(std::max(B.MinY - GroupBox.MaxY, GroupBox.MinY - B.MaxY), 0.0);
            // The second distance runs from the group's box to the cell's centre of mass, for the
            // test against Safe2.
            const double Dx = std::max(std::max(GroupBox.MinX - C.ComX, C.ComX - GroupBox.MaxX), 0.0);
            const double Dy = std::max(std::max(GroupBox.MinY - C.ComY, C.ComY - GroupBox.MaxY), 0.0);
            const bool Far = (Gx * Gx + Gy * Gy > C.Open2) & (Dx * Dx + Dy * Dy > C.Safe2);
            if (Far) {
                // Such a cell pulls nothing. Its bodies can still touch others, which the second
                // walk finds on its own.
                if (C.Mass == 0.0)
                    continue;
                const auto K = static_cast<std::size_t>(Cells++);
                if (K == S.CellRoom)
                    S.GrowCells(K + 1);
                S.CellX[K] = C.ComX;
                S.CellY[K] = C.ComY;
                S.CellMass[K] = C.Mass;
                S.CellQxx[K] = C.Qxx;
                S.CellQxy[K] = C.Qxy;
                S.CellQyy[K] = C.Qyy;
            } else if (C.Child < 0) {
                // Room for the whole leaf at once, so the copy loop needs no check.
                if (static_cast<std::size_t>(Bodies) + static_cast<std::size_t>(C.Count) > S.BodyRoom)
                    S.GrowBodies(static_cast<std::size_t>(Bodies) + static_cast<std::size_t>(C.Count));
                for (std::int32_t J = C.First; J < C.First + C.Count; ++J) {
                    const auto K = static_cast<std::size_t>(Bodies++);
                    S.BodyX[K] = T.X[static_cast<std::size_t>(J)];
                    S.BodyY[K] = T.Y[static_cast<std::size_t>(J)];
                    S.BodyMass[K] = T.M[static_cast<std::size_t>(J)];
                }
            } else {
                Room(S.Stack, static_cast<std::size_t>(Top) + static_cast<std::size_t>(C.Children));
                // Pushed last to first, visited first to last.
                for (std::int32_t K = C.Children; K-- > 0;)
                    S.Stack[static_cast<std::size_t>(Top++)] = C.Child + K;
            }
        }
        Room(S.Ax, static_cast<std::size_t>(Count) + TreeKernelPadding);
        Room(S.Ay, S.Ax.size());
        const TTreeList List{S.CellX.data(),   S.CellY.data(), S.CellMass.data(), S.CellQxx.data(), S.CellQxy.data(),
                             S.CellQyy.data(), Cells,          S.BodyX.data(),    S.BodyY.data(),   S.BodyMass.data(),
                             Bodies,           T.Soft2};
        // The sums come back without the body's own mass and the gravity constant; the last loop
        // multiplies them in.
        TreeListForces(T.X.data() + Begin, T.Y.data() + Begin, Count, List, S.Ax.data(), S.Ay.data());

        // The touching bodies: every cell whose box may hold a disc that
        // reaches one of the group's (the file comment has why this misses none).
        Room(S.Partner, static_cast<std::size_t>(Count));
        // Below every list index, so the first touching body replaces it and -1 left over means no
        // contact.
        std::fill_n(S.Partner.begin(), Count, -1);
        Top = 0;
        S.Stack[static_cast<std::size_t>(Top++)] = 0;
        while (Top > 0) {
            const std::int32_t Node = S.Stack[static_cast<std::size_t>(--Top)];
            const auto& C = Nodes[static_cast<std::size_t>(Node)];
            const auto& B = C.Box;
            const double Gx = std::max(std::max(B.MinX - GroupBox.MaxX, GroupBox.MinX - B.MaxX), 0.0);
            const double Gy = std::max(std::max(B.MinY - GroupBox.MaxY, GroupBox.MinY - B.MaxY), 0.0);
            // Softening is left out here: it only lengthens distances, so the test without it
            // prunes no cell that holds a contact. A gap of 3 by 4 gives 5 * 2 = 10, so the cell
            // is visited only if the widest diameters sum to more than 10.
            if (!(std::sqrt(Gy * Gy + Gx * Gx) * 2.0 < GroupBox.MaxD + B.MaxD))
                continue;
            if (C.Child >= 0) {
                Room(S.Stack, static_cast<std::size_t>(Top) + static_cast<std::size_t>(C.Children));
                for (std::int32_t K = C.Children; K-- > 0;)
                    S.Stack[static_cast<std::size_t>(Top++)] = C.Child + K;
                continue;
            }
            for (std::int32_t I = 0; I < Count; ++I) {
                const auto A = static_cast<std::size_t>(Begin) + static_cast<std::size_t>(I);
                const std::int32_t Self = T.Order[A];
                std::int32_t& Partner = S.Partner[static_cast<std::size_t>(I)];
                for (std::int32_t J = C.First; J < C.First + C.Count; ++J) {
                    const auto Other = static_cast<std::size_t>(J);
                    const double Dx = T.X[A] - T.X[Other];
                    const double Dy = T.Y[A] - T.Y[Other];
                    const double R2 = Dy * Dy + Dx * Dx + T.Soft2;
                    const double Reach = T.D[A] + T.D[Other];
                    // Beyond the sum of the diameters squared the doubled
                    // distance exceeds that sum by far: no root needed.
                    if (R2 > Reach * Reach)
                        continue;
                    // Touching means closer than half the sum of the diameters. With Reach = 10,
                    // R2 = 24 touches (about 9.8) and R2 = 25 does not. The group meets its own
                    // bodies too, hence the check against Self.
                    if (std::sqrt(R2) * 2.0 < Reach && T.Order[Other] != Self)
                        Partner = std::max(Partner, T.Order[Other]);
                }
            }
        }

        // The body count stands for no contact in this group.
        std::int32_t First = T.Bodies;
        for (std::int32_t I = 0; I < Count; ++I) {
            const auto K = static_cast<std::size_t>(Begin) + static_cast<std::size_t>(I);
            TMasseObjekt& Body = *Objects[T.Order[K]];
            if (S.Partner[static_cast<std::size_t>(I)] >= 0)
                First = std::min(First, T.Order[K]);
            const double Pull = T.M[K] * GravityConstant;
            Body.ForceX = S.Ax[static_cast<std::size_t>(I)] * Pull;
            Body.ForceY = S.Ay[static_cast<std::size_t>(I)] * Pull;
            const std::int32_t P = S.Partner[static_cast<std::size_t>(I)];
            // Written without a contact as well, so that no partner of an earlier step survives.
            Body.MergePartner = P >= 0 ? Objects[P] : nullptr;
        }
        // Lowers the shared minimum without a lock. A failed exchange reloads Seen: with First =
        // 12 and Seen = 40, another thread storing 9 ends the loop, since 12 is no longer lower.
        for (std::int32_t Seen = T.FirstPartner.load(std::memory_order_relaxed);
             First < Seen && !T.FirstPartner.compare_exchange_weak(Seen, First, std::memory_order_relaxed);) { }
    }
}
