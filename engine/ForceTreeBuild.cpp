// The tree's build (ForceTree.h has what it makes), cut into ranges that
// any thread may compute (TRangeRunner): each range writes only its own
// blocks, bodies or subtrees, and every sum runs in the order the whole
// build on one thread takes, so the tree has the same bits however the
// build was cut.
//   1. Bounds: per block of bodies; the blocks combined in order.
//   2. Keys: per block, with the counts of their top byte.
//   3. A stable sort: on the top byte first (the counts give every block's
//      start for each digit, digit by digit and blocks in order: exactly
//      where a one-thread pass puts them; each range scatters its blocks),
//      then each top digit's bodies on their own, stable radix passes on
//      the lower bytes (those that every key shares left out). The order is
//      the one stable order by key: equal keys in list order.
//   4. The bodies' positions, masses and diameters in tree order; the top
//      of the tree on one thread, down to cells of at most TaskSize bodies;
//      below each, the cells and groups of its subtree counted.
//   5. The subtrees built and their moments summed, a subtree a task; then
//      the top cells' moments, bottom up.
#include "engine/ForceKind.h"
#include "engine/ForceTreeData.h"
#include "engine/ForceTreeKernels.h"
#include "engine/GSystem.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <utility>

namespace {

constexpr int KeyBits = 30; // per axis
constexpr double KeyCells = static_cast<double>(1u << KeyBits);
constexpr std::uint32_t KeyMax = (1u << KeyBits) - 1;
constexpr int Digits = 256; // a byte of the key a pass
// The first pass sorts on the top byte of the keys (the first four levels of
// the tree), each top digit's bodies are then sorted on their own.
constexpr int TopShift = 2 * KeyBits - 8;
// Below this, a top digit's bodies are sorted by insertion.
constexpr std::size_t InsertionLimit = 32;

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

// An array of one entry a body: sized exactly the first time (at 10^6
// bodies a margin of half costs tens of megabytes, and the body count only
// grows when a person adds bodies), by half again after that.
template <typename T>
void RoomForBodies(std::vector<T>& Array, std::size_t Size)
{
    if (Array.empty())
        Array.resize(Size);
    else
        Room(Array, Size);
}

// Calls Body(K, Begin, End) for each block K of Size bodies (of Count) whose
// first body lies in From .. To - 1: ranges that cut 0 .. Count reach every
// block once.
template <typename F>
void ForBlocks(std::int32_t From, std::int32_t To, std::int32_t Size, std::int32_t Count, F&& Body)
{
    for (std::int32_t K = (From + Size - 1) / Size; K * Size < To; ++K)
        Body(static_cast<std::size_t>(K), K * Size, std::min(Count, K * Size + Size));
}

std::size_t At(std::int32_t I)
{
    return static_cast<std::size_t>(I);
}

} // namespace

// Keys over the square around every body, and the bodies in key order
// (equal keys in list order: every pass of the sort is stable).
bool TForceTree::TData::Sort(const TBodyList& Objects, TRangeRunner& Runner)
{
    const std::int32_t N = Bodies;
    // A few hundred blocks: enough to share among threads, few enough that
    // the digit counts stay small. A function of the body count alone.
    BlockSize = std::max<std::int32_t>(512, N / 256);
    BlockCount = (N + BlockSize - 1) / BlockSize;
    Room(Blocks, At(BlockCount));
    Room(DigitStarts, At(BlockCount) * Digits);
    RunRanges(Runner, N, [&](std::int32_t From, std::int32_t To) {
        ForBlocks(From, To, BlockSize, N, [&](std::size_t K, std::int32_t Begin, std::int32_t End) {
            TBlock& B = Blocks[K];
            B.MinX = B.MinY = std::numeric_limits<double>::infinity();
            B.MaxX = B.MaxY = -std::numeric_limits<double>::infinity();
            B.Holdable = true;
            for (std::int32_t I = Begin; I < End; ++I) {
                const TMasseObjekt& Body = *Objects[I];
                B.Holdable = B.Holdable && std::isfinite(Body.PosX) && std::isfinite(Body.PosY) &&
                             std::isfinite(Body.Mass) && Body.Mass >= 0.0;
                B.MinX = std::min(B.MinX, Body.PosX);
                B.MaxX = std::max(B.MaxX, Body.PosX);
                B.MinY = std::min(B.MinY, Body.PosY);
                B.MaxY = std::max(B.MaxY, Body.PosY);
            }
        });
    });
    double MinX = std::numeric_limits<double>::infinity(), MinY = MinX;
    double MaxX = -MinX, MaxY = -MinX;
    for (std::size_t K = 0; K < At(BlockCount); ++K) {
        if (!Blocks[K].Holdable)
            return false;
        MinX = std::min(MinX, Blocks[K].MinX);
        MaxX = std::max(MaxX, Blocks[K].MaxX);
        MinY = std::min(MinY, Blocks[K].MinY);
        MaxY = std::max(MaxY, Blocks[K].MaxY);
    }
    const double Side = std::max(MaxX - MinX, MaxY - MinY);
    if (!std::isfinite(Side))
        return false;
    const double Scale = Side > 0.0 ? KeyCells / Side : 0.0;
    RoomForBodies(Keys, At(N));
    RoomForBodies(KeysSwap, At(N));
    RoomForBodies(Order, At(N));
    RoomForBodies(OrderSwap, At(N));
    const auto BlockTotal = At(BlockCount);
    RunRanges(Runner, N, [&](std::int32_t From, std::int32_t To) {
        ForBlocks(From, To, BlockSize, N, [&](std::size_t K, std::int32_t Begin, std::int32_t End) {
            std::int32_t Counts[Digits] = {};
            for (std::int32_t I = Begin; I < End; ++I) {
                const TMasseObjekt& B = *Objects[I];
                const std::uint64_t Key = Spread(Quantise(B.PosX - MinX, Scale)) |
                                          (Spread(Quantise(B.PosY - MinY, Scale)) << 1);
                Keys[At(I)] = Key;
                ++Counts[Key >> TopShift];
            }
            std::copy_n(Counts, Digits, DigitStarts.begin() + static_cast<std::ptrdiff_t>(K * Digits));
        });
    });
    // Digit by digit, and within a digit block by block: the stable order.
    // (Each block's counts lie together, so that the blocks counted at once
    // share no cache line.)
    // Both passes run through the counts in memory order.
    std::int32_t* Next = BucketStarts;
    std::fill_n(Next, Digits, 0);
    for (std::size_t K = 0; K < BlockTotal; ++K)
        for (std::size_t Digit = 0; Digit < Digits; ++Digit)
            Next[Digit] += DigitStarts[K * Digits + Digit];
    std::int32_t Start = 0;
    for (std::size_t Digit = 0; Digit < Digits; ++Digit)
        Start += std::exchange(Next[Digit], Start);
    BucketStarts[Digits] = N;
    std::int32_t Running[Digits];
    std::copy_n(Next, Digits, Running);
    for (std::size_t K = 0; K < BlockTotal; ++K)
        for (std::size_t Digit = 0; Digit < Digits; ++Digit)
            Running[Digit] += std::exchange(DigitStarts[K * Digits + Digit], Running[Digit]);
    // A range scatters its blocks in one go from the starts of its first
    // block: each digit's bodies of the range then land side by side, and
    // threads share a cache line only at the ends of those runs.
    RunRanges(Runner, N, [&](std::int32_t From, std::int32_t To) {
        const std::int32_t First = (From + BlockSize - 1) / BlockSize;
        const std::int32_t Begin = First * BlockSize;
        const std::int32_t End = std::min(N, (To + BlockSize - 1) / BlockSize * BlockSize);
        if (Begin >= End)
            return;
        std::int32_t Next[Digits];
        for (std::size_t Digit = 0; Digit < Digits; ++Digit)
            Next[Digit] = DigitStarts[At(First) * Digits + Digit];
        for (std::int32_t I = Begin; I < End; ++I) {
            const std::uint64_t Key = Keys[At(I)];
            const auto Place = At(Next[Key >> TopShift]++);
            KeysSwap[Place] = Key;
            OrderSwap[Place] = I;
        }
    });
    // Each top digit's bodies sorted on the lower bits, by the range its
    // first body falls into.
    RunRanges(Runner, N, [&](std::int32_t From, std::int32_t To) {
        for (std::size_t Digit = 0; Digit < Digits; ++Digit) {
            const std::int32_t Begin = BucketStarts[Digit];
            const std::int32_t End = BucketStarts[Digit + 1];
            if (Begin >= From && Begin < To && End > Begin)
                SortBucket(Begin, End);
        }
    });
    return true;
}

// The bodies Begin .. End - 1 of KeysSwap and OrderSwap, which share their
// top digit, stably sorted on the bits below it into Keys and Order.
void TForceTree::TData::SortBucket(std::int32_t Begin, std::int32_t End)
{
    std::uint64_t* From = KeysSwap.data() + Begin;
    std::int32_t* FromOrder = OrderSwap.data() + Begin;
    std::uint64_t* To = Keys.data() + Begin;
    std::int32_t* ToOrder = Order.data() + Begin;
    const auto Count = At(End - Begin);
    if (Count <= InsertionLimit) {
        // Few bodies: insertion, which moves a body only past greater keys.
        for (std::size_t I = 0; I < Count; ++I) {
            std::size_t J = I;
            for (; J > 0 && To[J - 1] > From[I]; --J) {
                To[J] = To[J - 1];
                ToOrder[J] = ToOrder[J - 1];
            }
            To[J] = From[I];
            ToOrder[J] = FromOrder[I];
        }
        return;
    }
    std::uint64_t Or = 0, And = ~std::uint64_t{0};
    for (std::size_t I = 0; I < Count; ++I) {
        Or |= From[I];
        And &= From[I];
    }
    // Least significant byte first; a byte all keys share costs no pass.
    for (int Shift = 0; Shift < TopShift; Shift += 8) {
        if ((((Or ^ And) >> Shift) & 0xFF) == 0)
            continue;
        std::int32_t Next[Digits] = {};
        for (std::size_t I = 0; I < Count; ++I)
            ++Next[(From[I] >> Shift) & 0xFF];
        std::int32_t Start = 0;
        for (std::int32_t& Each : Next)
            Start += std::exchange(Each, Start);
        for (std::size_t I = 0; I < Count; ++I) {
            const auto Place = At(Next[(From[I] >> Shift) & 0xFF]++);
            To[Place] = From[I];
            ToOrder[Place] = FromOrder[I];
        }
        std::swap(From, To);
        std::swap(FromOrder, ToOrder);
    }
    // The last pass wrote From.
    if (From != Keys.data() + Begin) {
        std::copy_n(From, Count, Keys.data() + Begin);
        std::copy_n(FromOrder, Count, Order.data() + Begin);
    }
}

// The bodies in tree order, the top of the tree, and the size of each
// subtree below it.
void TForceTree::TData::Arrange(const TBodyList& Objects, TRangeRunner& Runner)
{
    const std::int32_t N = Bodies;
    const auto Padded = At(N) + TreeKernelPadding;
    RoomForBodies(X, Padded);
    RoomForBodies(Y, Padded);
    RoomForBodies(M, Padded);
    RoomForBodies(D, Padded);
    // A lattice, cut into quarters down to its leaves, makes about one cell
    // per six bodies; more only where bodies cluster into small leaves.
    const std::size_t Expected = At(N / 4) + 16;
    if (Nodes.capacity() < Expected) {
        Nodes.reserve(Expected + Expected / 2);
        Groups.reserve(Expected + Expected / 2);
    }
    // Tasks of a few hundred bodies and more: a function of the body count
    // alone, so that the cells are numbered alike for every thread count.
    const std::int32_t TaskSize = std::max<std::int32_t>(4 * GroupSize, N / 512);
    const std::size_t ExpectedTasks = 16 * At(N / TaskSize) + 64;
    if (Tasks.capacity() < ExpectedTasks) {
        Tasks.reserve(ExpectedTasks);
        TopInner.reserve(ExpectedTasks);
    }
    CellCount = 1;
    if (Nodes.empty())
        Nodes.resize(1);
    Tasks.clear();
    TopInner.clear();
    Top(0, 0, N, TaskSize);
    RunRanges(Runner, N, [&](std::int32_t From, std::int32_t To) {
        for (std::int32_t K = From; K < To; ++K) {
            const TMasseObjekt& B = *Objects[Order[At(K)]];
            X[At(K)] = B.PosX;
            Y[At(K)] = B.PosY;
            M[At(K)] = B.Mass;
            D[At(K)] = B.Diameter;
        }
        auto Task = std::partition_point(Tasks.begin(), Tasks.end(), [&](const TTask& T) { return T.Begin < From; });
        for (; Task != Tasks.end() && Task->Begin < To; ++Task) {
            Task->Cells = 0;
            Task->Groups = 0;
            Count(Task->Begin, Task->End, false, *Task);
        }
    });
}

// Cuts Begin .. End - 1 (bodies whose keys differ) at the highest bit pair
// in which the first and the last key differ: the keys share every bit
// above it, and that pair (the quadrant) orders them. Cuts gets the first
// body of each non-empty quadrant and End behind them; returns how many.
std::int32_t TForceTree::TData::Quadrants(std::int32_t Begin, std::int32_t End, std::int32_t (&Cuts)[5]) const
{
    const std::uint64_t Diff = Keys[At(Begin)] ^ Keys[At(End - 1)];
    const int Shift = (63 - std::countl_zero(Diff)) & ~1;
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
    return Parts;
}

namespace {

bool IsLeaf(std::int32_t Begin, std::int32_t End, std::uint64_t First, std::uint64_t Last)
{
    return End - Begin <= TForceTree::LeafSize || First == Last;
}

} // namespace

// The cells above the tasks: cells of more than TaskSize bodies that are not
// leaves (none of them a group, which has GroupSize bodies at most).
void TForceTree::TData::Top(std::int32_t Node, std::int32_t Begin, std::int32_t End, std::int32_t TaskSize)
{
    TNode& C = Nodes[At(Node)];
    C.First = Begin;
    C.Count = End - Begin;
    C.Child = -1;
    C.Children = 0;
    if (End - Begin <= TaskSize || IsLeaf(Begin, End, Keys[At(Begin)], Keys[At(End - 1)])) {
        Tasks.push_back(TTask{Node, Begin, End, 0, 0, 0, 0});
        return;
    }
    TopInner.push_back(Node);
    std::int32_t Cuts[5];
    const std::int32_t Parts = Quadrants(Begin, End, Cuts);
    const std::int32_t Child = CellCount;
    CellCount += Parts;
    if (Nodes.size() < At(CellCount))
        Nodes.resize(At(CellCount));
    Nodes[At(Node)].Child = Child;
    Nodes[At(Node)].Children = Parts;
    for (std::int32_t K = 0; K < Parts; ++K)
        Top(Child + K, Cuts[K], Cuts[K + 1], TaskSize);
}

// The cells below a task's root and its groups, as Split will make them.
void TForceTree::TData::Count(std::int32_t Begin, std::int32_t End, bool InGroup, TTask& Task) const
{
    const bool Leaf = IsLeaf(Begin, End, Keys[At(Begin)], Keys[At(End - 1)]);
    if (!InGroup && (End - Begin <= GroupSize || Leaf)) {
        ++Task.Groups;
        InGroup = true;
    }
    if (Leaf)
        return;
    std::int32_t Cuts[5];
    const std::int32_t Parts = Quadrants(Begin, End, Cuts);
    Task.Cells += Parts;
    for (std::int32_t K = 0; K < Parts; ++K)
        Count(Cuts[K], Cuts[K + 1], InGroup, Task);
}

void TForceTree::TData::LeafMoments(std::int32_t Node)
{
    TNode& C = Nodes[At(Node)];
    TBox& Box = C.Box;
    const std::int32_t Begin = C.First, End = C.First + C.Count;
    double Mass = 0.0, Mx = 0.0, My = 0.0;
    Box = {X[At(Begin)], Y[At(Begin)], X[At(Begin)], Y[At(Begin)], -std::numeric_limits<double>::infinity()};
    for (std::int32_t J = Begin; J < End; ++J) {
        Mass = Mass + M[At(J)];
        Mx = Mx + M[At(J)] * X[At(J)];
        My = My + M[At(J)] * Y[At(J)];
        Box.MinX = std::min(Box.MinX, X[At(J)]);
        Box.MaxX = std::max(Box.MaxX, X[At(J)]);
        Box.MinY = std::min(Box.MinY, Y[At(J)]);
        Box.MaxY = std::max(Box.MaxY, Y[At(J)]);
        Box.MaxD = Wider(Box.MaxD, D[At(J)]);
    }
    C.Mass = Mass;
    // Massless bodies pull nothing: their cell sits at its box's centre.
    C.ComX = Mass > 0.0 ? Mx / Mass : (Box.MinX + Box.MaxX) / 2.0;
    C.ComY = Mass > 0.0 ? My / Mass : (Box.MinY + Box.MaxY) / 2.0;
    double Qxx = 0.0, Qxy = 0.0, Qyy = 0.0;
    for (std::int32_t J = Begin; J < End; ++J) {
        const double Dx = X[At(J)] - C.ComX;
        const double Dy = Y[At(J)] - C.ComY;
        Qxx = Qxx + M[At(J)] * (2.0 * Dx * Dx - Dy * Dy);
        Qxy = Qxy + M[At(J)] * (3.0 * Dx * Dy);
        Qyy = Qyy + M[At(J)] * (2.0 * Dy * Dy - Dx * Dx);
    }
    C.Qxx = Qxx;
    C.Qxy = Qxy;
    C.Qyy = Qyy;
}

void TForceTree::TData::InnerMoments(std::int32_t Node)
{
    TNode& C = Nodes[At(Node)];
    TBox& Box = C.Box;
    Box = Nodes[At(C.Child)].Box;
    double Mass = 0.0, Mx = 0.0, My = 0.0;
    for (std::int32_t K = C.Child; K < C.Child + C.Children; ++K) {
        const TNode& Sub = Nodes[At(K)];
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
        const TNode& Sub = Nodes[At(K)];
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

// A cell is taken whole from a group farther from its centre of mass than
// its side over Theta (Barnes & Hut's measure, the side being that of the
// box around its bodies), and never nearer than its farthest corner: there
// the expansion about the centre of mass holds for every body of the group,
// and a group inside the box never takes its own cell whole.
void TForceTree::TData::Opening(std::int32_t Node)
{
    TNode& C = Nodes[At(Node)];
    const TBox& Box = C.Box;
    const double Bx = std::max(C.ComX - Box.MinX, Box.MaxX - C.ComX);
    const double By = std::max(C.ComY - Box.MinY, Box.MaxY - C.ComY);
    const double Side = std::max(Box.MaxX - Box.MinX, Box.MaxY - Box.MinY);
    C.Open2 = (Side * Side) / Theta2;
    C.Safe2 = Bx * Bx + By * By;
}

// Node covers the sorted bodies Begin .. End - 1; makes its children (Next
// holds the next free cell and group) and its moments. The recursion is at most
// one level per bit pair of the keys.
void TForceTree::TData::Split(std::int32_t Node, std::int32_t Begin, std::int32_t End, bool InGroup, TCursor& Next)
{
    const bool Leaf = IsLeaf(Begin, End, Keys[At(Begin)], Keys[At(End - 1)]);
    // A group is the first cell down from the root small enough, or a leaf
    // of bodies on one key however many.
    if (!InGroup && (End - Begin <= GroupSize || Leaf)) {
        Groups[At(Next.Group++)] = Node;
        InGroup = true;
    }
    TNode& C = Nodes[At(Node)];
    C.First = Begin;
    C.Count = End - Begin;
    C.Child = -1;
    C.Children = 0;
    if (Leaf) {
        LeafMoments(Node);
    } else {
        std::int32_t Cuts[5];
        const std::int32_t Parts = Quadrants(Begin, End, Cuts);
        const std::int32_t Child = Next.Cell;
        Next.Cell += Parts;
        C.Child = Child;
        C.Children = Parts;
        for (std::int32_t K = 0; K < Parts; ++K)
            Split(Child + K, Cuts[K], Cuts[K + 1], InGroup, Next);
        InnerMoments(Node);
    }
    Opening(Node);
}

bool TForceTree::Build(const TBodyList& Objects, double Theta, double SofteningSquared, TRangeRunner& Runner)
{
    Ready = false;
    TData& T = *Data;
    T.Bodies = Objects.Count();
    if (T.Bodies < 2 || !ValidTheta(Theta) || !T.Sort(Objects, Runner))
        return false;
    T.Theta2 = Theta * Theta;
    T.Soft2 = SofteningSquared;
    T.Arrange(Objects, Runner);
    T.FirstPartner.store(T.Bodies, std::memory_order_relaxed);
    // Every subtree's cells and groups in place, in tree order.
    std::int32_t Cells = T.CellCount, Groups = 0;
    for (TData::TTask& Task : T.Tasks) {
        Task.FirstCell = std::exchange(Cells, Cells + Task.Cells);
        Task.FirstGroup = std::exchange(Groups, Groups + Task.Groups);
    }
    T.CellCount = Cells;
    if (T.Nodes.size() < At(Cells))
        T.Nodes.resize(At(Cells));
    T.Groups.resize(At(Groups));
    RunRanges(Runner, T.Bodies, [&](std::int32_t From, std::int32_t To) {
        auto Task = std::partition_point(T.Tasks.begin(), T.Tasks.end(),
                                         [&](const TData::TTask& Each) { return Each.Begin < From; });
        for (; Task != T.Tasks.end() && Task->Begin < To; ++Task) {
            TData::TCursor Next{Task->FirstCell, Task->FirstGroup};
            T.Split(Task->Node, Task->Begin, Task->End, false, Next);
        }
    });
    // The top cells, children before parents.
    for (auto Node = T.TopInner.rbegin(); Node != T.TopInner.rend(); ++Node) {
        T.InnerMoments(*Node);
        T.Opening(*Node);
    }
    Ready = true;
    return true;
}
