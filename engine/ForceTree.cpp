#include "engine/ForceTree.h"

#include "engine/ForceKind.h"
#include "engine/ForceTreeKernels.h"
#include "engine/GSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr int KeyBits = 30; // per axis
constexpr double KeyCells = static_cast<double>(1u << KeyBits);
constexpr std::uint32_t KeyMax = (1u << KeyBits) - 1;

// Bit i of X to bit 2i, of Y to bit 2i + 1.
std::uint64_t Spread(std::uint32_t V)
{
    std::uint64_t X = V;
    X = (X | (X << 16)) & 0x0000FFFF0000FFFFull;
    X = (X | (X << 8)) & 0x00FF00FF00FF00FFull;
    X = (X | (X << 4)) & 0x0F0F0F0F0F0F0F0Full;
    X = (X | (X << 2)) & 0x3333333333333333ull;
    X = (X | (X << 1)) & 0x5555555555555555ull;
    return X;
}

std::uint32_t Quantise(double Offset, double Scale)
{
    const double Q = Offset * Scale;
    return Q >= static_cast<double>(KeyMax) ? KeyMax : static_cast<std::uint32_t>(Q);
}

// The largest of the two, NaN never: a disc of NaN diameter touches nothing.
double Wider(double A, double B)
{
    return B > A ? B : A;
}

// Grows a scratch array to at least Size, by half again, never shrinking.
template <typename T>
void Room(std::vector<T>& Array, std::size_t Size)
{
    if (Array.size() < Size)
        Array.resize(Size + Size / 2);
}

// The same for an array of one entry a body: sized exactly the first time
// (at 10^6 bodies a margin of half costs tens of megabytes, and the body
// count only grows when a person adds bodies), by half again after that.
template <typename T>
void RoomForBodies(std::vector<T>& Array, std::size_t Size)
{
    if (Array.empty())
        Array.resize(Size);
    else
        Room(Array, Size);
}

} // namespace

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

    double Theta2 = 0.0;
    double Soft2 = 0.0;
    std::vector<std::uint64_t> Keys, KeysSwap;
    std::vector<std::int32_t> Order, OrderSwap; // tree position -> list index
    // In tree order, padded for whole vectors.
    std::vector<double> X, Y, M, D;
    std::vector<TNode> Nodes;
    std::vector<std::int32_t> Groups; // in tree order

    bool Sort(const TBodyList& Objects);
    void Split(std::int32_t Node, std::int32_t Begin, std::int32_t End, bool InGroup);
    void LeafMoments(std::int32_t Node);
    void InnerMoments(std::int32_t Node);
};

namespace {

// Each thread's interaction list and walk stack: grown on the first steps,
// then reused.
struct TScratch {
    std::vector<double> CellX, CellY, CellMass, CellQxx, CellQxy, CellQyy;
    std::vector<double> BodyX, BodyY, BodyMass;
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

thread_local TScratch Scratch;

} // namespace

TForceTree::TForceTree() : Data(std::make_unique<TData>()) { }
TForceTree::~TForceTree() = default;

std::int32_t TForceTree::CellCount() const
{
    return Ready ? static_cast<std::int32_t>(Data->Nodes.size()) : 0;
}

// Keys over the square around every body, and the bodies in key order
// (equal keys in list order: the radix sort is stable).
bool TForceTree::TData::Sort(const TBodyList& Objects)
{
    const std::int32_t N = Objects.Count();
    double MinX = std::numeric_limits<double>::infinity(), MinY = MinX;
    double MaxX = -MinX, MaxY = -MinX;
    for (std::int32_t I = 0; I < N; ++I) {
        const TMasseObjekt& B = *Objects[I];
        if (!std::isfinite(B.PosX) || !std::isfinite(B.PosY) || !std::isfinite(B.Mass) || B.Mass < 0.0)
            return false;
        MinX = std::min(MinX, B.PosX);
        MaxX = std::max(MaxX, B.PosX);
        MinY = std::min(MinY, B.PosY);
        MaxY = std::max(MaxY, B.PosY);
    }
    const double Side = std::max(MaxX - MinX, MaxY - MinY);
    if (!std::isfinite(Side))
        return false;
    const double Scale = Side > 0.0 ? KeyCells / Side : 0.0;
    RoomForBodies(Keys, static_cast<std::size_t>(N));
    RoomForBodies(KeysSwap, static_cast<std::size_t>(N));
    RoomForBodies(Order, static_cast<std::size_t>(N));
    RoomForBodies(OrderSwap, static_cast<std::size_t>(N));
    for (std::int32_t I = 0; I < N; ++I) {
        const TMasseObjekt& B = *Objects[I];
        Keys[static_cast<std::size_t>(I)] = Spread(Quantise(B.PosX - MinX, Scale)) |
                                            (Spread(Quantise(B.PosY - MinY, Scale)) << 1);
        Order[static_cast<std::size_t>(I)] = I;
    }
    // Least significant byte first; a byte all keys share costs no pass.
    for (int Shift = 0; Shift < 2 * KeyBits; Shift += 8) {
        std::int32_t Counts[257] = {};
        for (std::int32_t I = 0; I < N; ++I)
            ++Counts[((Keys[static_cast<std::size_t>(I)] >> Shift) & 0xFF) + 1];
        if (Counts[((Keys[0] >> Shift) & 0xFF) + 1] == N)
            continue;
        for (int B = 0; B < 256; ++B)
            Counts[B + 1] += Counts[B];
        for (std::int32_t I = 0; I < N; ++I) {
            const std::uint64_t Key = Keys[static_cast<std::size_t>(I)];
            const auto To = static_cast<std::size_t>(Counts[(Key >> Shift) & 0xFF]++);
            KeysSwap[To] = Key;
            OrderSwap[To] = Order[static_cast<std::size_t>(I)];
        }
        Keys.swap(KeysSwap);
        Order.swap(OrderSwap);
    }
    return true;
}

void TForceTree::TData::LeafMoments(std::int32_t Node)
{
    TNode& C = Nodes[static_cast<std::size_t>(Node)];
    TBox& Box = Nodes[static_cast<std::size_t>(Node)].Box;
    const std::int32_t Begin = C.First, End = C.First + C.Count;
    double Mass = 0.0, Mx = 0.0, My = 0.0;
    Box = {X[Begin], Y[Begin], X[Begin], Y[Begin], -std::numeric_limits<double>::infinity()};
    for (std::int32_t J = Begin; J < End; ++J) {
        Mass = Mass + M[J];
        Mx = Mx + M[J] * X[J];
        My = My + M[J] * Y[J];
        Box.MinX = std::min(Box.MinX, X[J]);
        Box.MaxX = std::max(Box.MaxX, X[J]);
        Box.MinY = std::min(Box.MinY, Y[J]);
        Box.MaxY = std::max(Box.MaxY, Y[J]);
        Box.MaxD = Wider(Box.MaxD, D[J]);
    }
    C.Mass = Mass;
    // Massless bodies pull nothing: their cell sits at its box's centre.
    C.ComX = Mass > 0.0 ? Mx / Mass : (Box.MinX + Box.MaxX) / 2.0;
    C.ComY = Mass > 0.0 ? My / Mass : (Box.MinY + Box.MaxY) / 2.0;
    double Qxx = 0.0, Qxy = 0.0, Qyy = 0.0;
    for (std::int32_t J = Begin; J < End; ++J) {
        const double Dx = X[J] - C.ComX;
        const double Dy = Y[J] - C.ComY;
        Qxx = Qxx + M[J] * (2.0 * Dx * Dx - Dy * Dy);
        Qxy = Qxy + M[J] * (3.0 * Dx * Dy);
        Qyy = Qyy + M[J] * (2.0 * Dy * Dy - Dx * Dx);
    }
    C.Qxx = Qxx;
    C.Qxy = Qxy;
    C.Qyy = Qyy;
}

void TForceTree::TData::InnerMoments(std::int32_t Node)
{
    TNode& C = Nodes[static_cast<std::size_t>(Node)];
    TBox& Box = Nodes[static_cast<std::size_t>(Node)].Box;
    Box = Nodes[static_cast<std::size_t>(C.Child)].Box;
    double Mass = 0.0, Mx = 0.0, My = 0.0;
    for (std::int32_t K = C.Child; K < C.Child + C.Children; ++K) {
        const TNode& Sub = Nodes[static_cast<std::size_t>(K)];
        const TBox& SubBox = Sub.Box;
        Mass = Mass + Sub.Mass;
        Mx = Mx + Sub.Mass * Sub.ComX;
        My = My + Sub.Mass * Sub.ComY;
        Box.MinX = std::min(Box.MinX, SubBox.MinX);
        Box.MaxX = std::max(Box.MaxX, SubBox.MaxX);
        Box.MinY = std::min(Box.MinY, SubBox.MinY);
        Box.MaxY = std::max(Box.MaxY, SubBox.MaxY);
        Box.MaxD = Wider(Box.MaxD, SubBox.MaxD);
    }
    C.Mass = Mass;
    C.ComX = Mass > 0.0 ? Mx / Mass : (Box.MinX + Box.MaxX) / 2.0;
    C.ComY = Mass > 0.0 ? My / Mass : (Box.MinY + Box.MaxY) / 2.0;
    // The children's quadrupoles moved to the common centre (parallel axes).
    double Qxx = 0.0, Qxy = 0.0, Qyy = 0.0;
    for (std::int32_t K = C.Child; K < C.Child + C.Children; ++K) {
        const TNode& Sub = Nodes[static_cast<std::size_t>(K)];
        const double Dx = Sub.ComX - C.ComX;
        const double Dy = Sub.ComY - C.ComY;
        Qxx = Qxx + (Sub.Qxx + Sub.Mass * (2.0 * Dx * Dx - Dy * Dy));
        Qxy = Qxy + (Sub.Qxy + Sub.Mass * (3.0 * Dx * Dy));
        Qyy = Qyy + (Sub.Qyy + Sub.Mass * (2.0 * Dy * Dy - Dx * Dx));
    }
    C.Qxx = Qxx;
    C.Qxy = Qxy;
    C.Qyy = Qyy;
}

// Node covers the sorted bodies Begin .. End - 1; makes its children and
// its moments. The recursion is at most one level per bit pair of the keys.
void TForceTree::TData::Split(std::int32_t Node, std::int32_t Begin, std::int32_t End, bool InGroup)
{
    const std::uint64_t Diff = Keys[static_cast<std::size_t>(Begin)] ^ Keys[static_cast<std::size_t>(End - 1)];
    const bool Leaf = End - Begin <= LeafSize || Diff == 0;
    // A group is the first cell down from the root small enough, or a leaf
    // of bodies on one key however many.
    if (!InGroup && (End - Begin <= GroupSize || Leaf)) {
        Groups.push_back(Node);
        InGroup = true;
    }
    {
        TNode& C = Nodes[static_cast<std::size_t>(Node)];
        C.First = Begin;
        C.Count = End - Begin;
        C.Child = -1;
        C.Children = 0;
    }
    if (Leaf) {
        LeafMoments(Node);
    } else {
        // The keys share every bit above the highest pair in which the first
        // and the last differ; that pair (the quadrant) cuts the range.
        const int Shift = (63 - std::countl_zero(Diff)) & ~1;
        std::int32_t Cuts[5];
        std::int32_t Parts = 0;
        std::int32_t From = Begin;
        const auto KeyBegin = Keys.begin();
        for (std::uint64_t Quadrant = 0; Quadrant < 4 && From < End; ++Quadrant) {
            const auto To = std::partition_point(KeyBegin + From, KeyBegin + End,
                                                 [&](std::uint64_t Key) { return ((Key >> Shift) & 3) <= Quadrant; });
            const auto Cut = static_cast<std::int32_t>(To - KeyBegin);
            if (Cut > From) {
                Cuts[Parts++] = From;
                From = Cut;
            }
        }
        Cuts[Parts] = End;
        const auto Child = static_cast<std::int32_t>(Nodes.size());
        Nodes.resize(Nodes.size() + static_cast<std::size_t>(Parts));
        Nodes[static_cast<std::size_t>(Node)].Child = Child;
        Nodes[static_cast<std::size_t>(Node)].Children = Parts;
        for (std::int32_t K = 0; K < Parts; ++K)
            Split(Child + K, Cuts[K], Cuts[K + 1], InGroup);
        InnerMoments(Node);
    }
    // A cell is taken whole from a group farther from its centre of mass
    // than its side over Theta (Barnes & Hut's measure, the side being that
    // of the box around its bodies), and never nearer than its farthest
    // corner: there the expansion about the centre of mass holds for every
    // body of the group, and a group inside the box never takes its own
    // cell whole.
    TNode& C = Nodes[static_cast<std::size_t>(Node)];
    const TBox& Box = Nodes[static_cast<std::size_t>(Node)].Box;
    const double Bx = std::max(C.ComX - Box.MinX, Box.MaxX - C.ComX);
    const double By = std::max(C.ComY - Box.MinY, Box.MaxY - C.ComY);
    const double Side = std::max(Box.MaxX - Box.MinX, Box.MaxY - Box.MinY);
    C.Open2 = (Side * Side) / Theta2;
    C.Safe2 = Bx * Bx + By * By;
}

bool TForceTree::Build(const TBodyList& Objects, double Theta, double SofteningSquared)
{
    Ready = false;
    TData& T = *Data;
    const std::int32_t N = Objects.Count();
    if (N < 2 || !ValidTheta(Theta) || !T.Sort(Objects))
        return false;
    T.Theta2 = Theta * Theta;
    T.Soft2 = SofteningSquared;
    const auto Padded = static_cast<std::size_t>(N) + TreeKernelPadding;
    RoomForBodies(T.X, Padded);
    RoomForBodies(T.Y, Padded);
    RoomForBodies(T.M, Padded);
    RoomForBodies(T.D, Padded);
    for (std::int32_t K = 0; K < N; ++K) {
        const TMasseObjekt& B = *Objects[T.Order[static_cast<std::size_t>(K)]];
        T.X[static_cast<std::size_t>(K)] = B.PosX;
        T.Y[static_cast<std::size_t>(K)] = B.PosY;
        T.M[static_cast<std::size_t>(K)] = B.Mass;
        T.D[static_cast<std::size_t>(K)] = B.Diameter;
    }
    // A lattice, cut into quarters down to its leaves, makes about one cell
    // per six bodies; more only where bodies cluster into small leaves.
    const std::size_t Expected = static_cast<std::size_t>(N / 4) + 16;
    if (T.Nodes.capacity() < Expected) {
        T.Nodes.reserve(Expected + Expected / 2);
        T.Groups.reserve(Expected + Expected / 2);
    }
    T.Nodes.resize(1);
    T.Groups.clear();
    T.Split(0, 0, N, false);
    Ready = true;
    return true;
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
            const double Gx = std::max(std::max(B.MinX - GroupBox.MaxX, GroupBox.MinX - B.MaxX), 0.0);
            const double Gy = std::max(std::max(B.MinY - GroupBox.MaxY, GroupBox.MinY - B.MaxY), 0.0);
            const double Dx = std::max(std::max(GroupBox.MinX - C.ComX, C.ComX - GroupBox.MaxX), 0.0);
            const double Dy = std::max(std::max(GroupBox.MinY - C.ComY, C.ComY - GroupBox.MaxY), 0.0);
            const bool Far = (Gx * Gx + Gy * Gy > C.Open2) & (Dx * Dx + Dy * Dy > C.Safe2);
            if (Far) {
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
        TreeListForces(T.X.data() + Begin, T.Y.data() + Begin, Count, List, S.Ax.data(), S.Ay.data());

        // The touching bodies: every cell whose box may hold a disc that
        // reaches one of the group's (the file comment has why this misses none).
        Room(S.Partner, static_cast<std::size_t>(Count));
        std::fill_n(S.Partner.begin(), Count, -1);
        Top = 0;
        S.Stack[static_cast<std::size_t>(Top++)] = 0;
        while (Top > 0) {
            const std::int32_t Node = S.Stack[static_cast<std::size_t>(--Top)];
            const auto& C = Nodes[static_cast<std::size_t>(Node)];
            const auto& B = C.Box;
            const double Gx = std::max(std::max(B.MinX - GroupBox.MaxX, GroupBox.MinX - B.MaxX), 0.0);
            const double Gy = std::max(std::max(B.MinY - GroupBox.MaxY, GroupBox.MinY - B.MaxY), 0.0);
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
                    if (std::sqrt(R2) * 2.0 < Reach && T.Order[Other] != Self)
                        Partner = std::max(Partner, T.Order[Other]);
                }
            }
        }

        for (std::int32_t I = 0; I < Count; ++I) {
            const auto K = static_cast<std::size_t>(Begin) + static_cast<std::size_t>(I);
            TMasseObjekt& Body = *Objects[T.Order[K]];
            const double Pull = T.M[K] * GravityConstant;
            Body.ForceX = S.Ax[static_cast<std::size_t>(I)] * Pull;
            Body.ForceY = S.Ay[static_cast<std::size_t>(I)] * Pull;
            const std::int32_t P = S.Partner[static_cast<std::size_t>(I)];
            Body.MergePartner = P >= 0 ? Objects[P] : nullptr;
        }
    }
}
