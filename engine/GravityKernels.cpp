// The force kernels, compiled once per vector unit and chosen at run time.
//
// Every pair is evaluated with the operations of Attract, lane by lane:
//   dx := Xa - Xb; dy := Ya - Yb; r := sqrt(dy*dy + dx*dx);
//   k := (((Ma * Mb) / (r*r)) * G) / r; fx := dx * k; fy := dy * k
// with a separate multiply and add each (the build forbids contraction into
// fused multiply-add), so a lane's result is the scalar result bit for bit.
// What the vector code must add is the order: every body's force receives its
// contributions in the order of the other bodies' indexes.
//
// Force slice (each pair from both sides): each lane owns one body of the
// slice and runs over all bodies in index order, skipping itself.
//
// Single-thread step (each pair once, both bodies written): a block of W rows
// (W = lanes of a vector) is paired with a tile of W columns at a time:
//
//            columns j0 .. j0+W-1
//   row i0   c c c c        lane l of step t holds the pull between body
//   ...      c c c c        i0+l and body j0+t; body i0+l takes it at once,
//   i0+W-1   c c c c        so its columns arrive in index order.
//
// The W x W contributions are then transposed, so that lane t of vector l
// holds the pull of row i0+l on column body j0+t; adding vector l = 0, 1, ...
// gives every column body its rows in index order as well. The block of rows
// against itself is evaluated from both sides (like a slice), which gives a
// row body its earlier rows in order, then its later ones.
//
// A pull that Attract skips (two bodies on one point) enters as +0.0. A force
// sum starts at +0.0 and a sum of two numbers is -0.0 only if both are, so no
// sum is ever -0.0 and adding +0.0 leaves every sum, NaN included, unchanged.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "GravityKernels.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include <hwy/highway.h>

#include "GSystem.h"
#include "GravityKernels.h"

#include <algorithm>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace kelvara {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// At most four doubles a vector, also where the unit holds eight: the square
// root and the divisions, which bound every kernel here, take as long per
// lane in 512-bit vectors as in 256-bit ones on the machines we measured, and
// the single-thread step's transposes and diagonal blocks cost less at four
// (see bench/kernels). The 512-bit unit still lends its masks and encodings.
using D = hn::CappedTag<double, 4>;
using V = hn::Vec<D>;
using M = hn::Mask<D>;
constexpr std::int32_t W = static_cast<std::int32_t>(hn::MaxLanes(D()));

struct TPull {
    V Fx, Fy;
    M HasForce; // false where Attract adds no force (distance squared is 0)
    M Touch;    // the two discs overlap
};

HWY_INLINE TPull Pull(V Xa, V Ya, V Ma, V Da, V Xb, V Yb, V Mb, V Db)
{
    const D d;
    const V Dx = Xa - Xb;
    const V Dy = Ya - Yb;
    const V R = hn::Sqrt(Dy * Dy + Dx * Dx);
    const V R2 = R * R;
    const V F = ((Ma * Mb) / R2) * hn::Set(d, GravityConstant);
    const V K = F / R;
    TPull P;
    P.Fx = Dx * K;
    P.Fy = Dy * K;
    // Attract tests R2 != 0, which holds for NaN; the vector "not equal"
    // is an ordered compare, so spell it as "not (equal)".
    P.HasForce = hn::Not(hn::Eq(R2, hn::Zero(d)));
    P.Touch = hn::Lt(R * hn::Set(d, 2.0), Da + Db);
    return P;
}

// Rows[l] lane t -> Rows[t] lane l, for a W x W block.
HWY_INLINE void Transpose(V* Rows)
{
#if HWY_TARGET == HWY_SCALAR
    (void)Rows;
#elif HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
    static_assert(W == 4, "256-bit vectors of doubles");
    const D d;
    const V T0 = hn::InterleaveLower(d, Rows[0], Rows[1]); // r00 r10 | r02 r12
    const V T1 = hn::InterleaveUpper(d, Rows[0], Rows[1]); // r01 r11 | r03 r13
    const V T2 = hn::InterleaveLower(d, Rows[2], Rows[3]); // r20 r30 | r22 r32
    const V T3 = hn::InterleaveUpper(d, Rows[2], Rows[3]); // r21 r31 | r23 r33
    Rows[0] = hn::ConcatLowerLower(d, T2, T0);
    Rows[1] = hn::ConcatLowerLower(d, T3, T1);
    Rows[2] = hn::ConcatUpperUpper(d, T2, T0);
    Rows[3] = hn::ConcatUpperUpper(d, T3, T1);
#else
    static_assert(W == 2, "128-bit vectors of doubles");
    const D d;
    const V T0 = hn::InterleaveLower(d, Rows[0], Rows[1]);
    const V T1 = hn::InterleaveUpper(d, Rows[0], Rows[1]);
    Rows[0] = T0;
    Rows[1] = T1;
#endif
}

// One tile of the single-thread step: rows I0 .. I0+W-1 (all present) against
// columns J0 .. J0+Cols-1, all behind the rows. Adds to the row sums in
// AccX/AccY and to the column sums in the copies, after saving those in the
// undo arrays. Returns false, before writing anything, if a pair touches.
template <bool Full>
HWY_INLINE bool RowTile(TGravityCopies& C, std::int32_t J0, std::int32_t Cols, V Xi, V Yi, V Mi, V Di, V& AccX,
                        V& AccY)
{
    const D d;
    V Cx[W];
    V Cy[W];
    M Touch = hn::FirstN(d, 0);
    for (std::int32_t T = 0; T < W; ++T) {
        if (!Full && T >= Cols) {
            Cx[T] = hn::Zero(d);
            Cy[T] = hn::Zero(d);
            continue;
        }
        const std::int32_t J = J0 + T;
        const TPull P = Pull(Xi, Yi, Mi, Di, hn::Set(d, C.PosX[J]), hn::Set(d, C.PosY[J]), hn::Set(d, C.Mass[J]),
                             hn::Set(d, C.Diameter[J]));
        Cx[T] = hn::IfThenElseZero(P.HasForce, P.Fx);
        Cy[T] = hn::IfThenElseZero(P.HasForce, P.Fy);
        AccX = AccX - Cx[T];
        AccY = AccY - Cy[T];
        Touch = hn::Or(Touch, P.Touch);
    }
    if (!hn::AllFalse(d, Touch))
        return false;
    Transpose(Cx);
    Transpose(Cy);
    V Fx = hn::LoadU(d, C.ForceX + J0);
    V Fy = hn::LoadU(d, C.ForceY + J0);
    hn::StoreU(Fx, d, C.UndoX + J0);
    hn::StoreU(Fy, d, C.UndoY + J0);
    for (std::int32_t L = 0; L < W; ++L) {
        Fx = Fx + Cx[L];
        Fy = Fy + Cy[L];
    }
    hn::StoreU(Fx, d, C.ForceX + J0);
    hn::StoreU(Fy, d, C.ForceY + J0);
    return true;
}

std::int32_t PairRows(TGravityCopies* Copies, std::int32_t First, std::int32_t* BlockEnd)
{
    const D d;
    TGravityCopies& C = *Copies;
    const std::int32_t N = C.Count;
    const V LaneIndex = hn::Iota(d, 0.0);
    for (std::int32_t I0 = First; I0 < N - 1; I0 += W) {
        const std::int32_t Rows = std::min(W, N - I0);
        const V Xi = hn::LoadU(d, C.PosX + I0);
        const V Yi = hn::LoadU(d, C.PosY + I0);
        const V Mi = hn::LoadU(d, C.Mass + I0);
        const V Di = hn::LoadU(d, C.Diameter + I0);
        V AccX = hn::LoadU(d, C.ForceX + I0);
        V AccY = hn::LoadU(d, C.ForceY + I0);

        // The block against itself, from both sides: row body l takes the
        // rows before it (as the plain loop adds them while running those
        // rows) and then its own row, all in index order.
        const M Present = hn::FirstN(d, static_cast<std::size_t>(Rows));
        M Touch = hn::FirstN(d, 0);
        for (std::int32_t T = 0; T < Rows; ++T) {
            const std::int32_t J = I0 + T;
            const TPull P = Pull(Xi, Yi, Mi, Di, hn::Set(d, C.PosX[J]), hn::Set(d, C.PosY[J]),
                                 hn::Set(d, C.Mass[J]), hn::Set(d, C.Diameter[J]));
            const M Other = hn::Ne(LaneIndex, hn::Set(d, static_cast<double>(T)));
            const M Apply = hn::And(Other, P.HasForce);
            AccX = hn::IfThenElse(Apply, AccX - P.Fx, AccX);
            AccY = hn::IfThenElse(Apply, AccY - P.Fy, AccY);
            Touch = hn::Or(Touch, hn::And(hn::And(Other, Present), P.Touch));
        }
        bool Clean = hn::AllFalse(d, Touch);

        std::int32_t J0 = I0 + W; // the first tile not yet added
        while (Clean && J0 < N) {
            const std::int32_t Cols = std::min(W, N - J0);
            Clean = Cols == W ? RowTile<true>(C, J0, W, Xi, Yi, Mi, Di, AccX, AccY)
                              : RowTile<false>(C, J0, Cols, Xi, Yi, Mi, Di, AccX, AccY);
            if (Clean)
                J0 += W;
        }
        if (!Clean) {
            // Undo the tiles of this block before the one that touched; the
            // row sums were never stored.
            for (std::int32_t J = I0 + W; J < J0 && J < N; ++J) {
                C.ForceX[J] = C.UndoX[J];
                C.ForceY[J] = C.UndoY[J];
            }
            *BlockEnd = I0 + Rows;
            return I0;
        }
        hn::StoreU(AccX, d, C.ForceX + I0);
        hn::StoreU(AccY, d, C.ForceY + I0);
    }
    *BlockEnd = N;
    return -1;
}

// Where a slice reads the other bodies from: the gathered copies or the records.
struct TFromCopies {
    const TGravityCopies& C;
    HWY_INLINE void Get(std::int32_t I, V& X, V& Y, V& Mass, V& Diameter) const
    {
        const D d;
        X = hn::Set(d, C.PosX[I]);
        Y = hn::Set(d, C.PosY[I]);
        Mass = hn::Set(d, C.Mass[I]);
        Diameter = hn::Set(d, C.Diameter[I]);
    }
};

struct TFromRecords {
    const PMasseObjekt* Objects;
    HWY_INLINE void Get(std::int32_t I, V& X, V& Y, V& Mass, V& Diameter) const
    {
        const D d;
        const TMasseObjekt& B = *Objects[I];
        X = hn::Set(d, B.PosX);
        Y = hn::Set(d, B.PosY);
        Mass = hn::Set(d, B.Mass);
        Diameter = hn::Set(d, B.Diameter);
    }
};

// Vectors of slice bodies handled together, so that each body read from the
// source serves U * W lanes.
constexpr std::int32_t SliceVectors = 2;

template <class Source>
void SliceBlocks(const TBodyList& Objects, const Source& From, std::int32_t Start, std::int32_t Stride)
{
    constexpr std::int32_t U = SliceVectors;
    constexpr std::int32_t Lanes = U * W;
    const D d;
    const std::int32_t N = Objects.Count();
    const PMasseObjekt* Bodies = Objects.Data();
    for (std::int32_t C0 = Start; C0 < N; C0 += Lanes * Stride) {
        HWY_ALIGN double Own[5][Lanes];
        for (std::int32_t K = 0; K < Lanes; ++K) {
            const std::int32_t C = C0 + K * Stride;
            if (C < N) {
                const TMasseObjekt& A = *Bodies[C];
                Own[0][K] = A.PosX;
                Own[1][K] = A.PosY;
                Own[2][K] = A.Mass;
                Own[3][K] = A.Diameter;
                Own[4][K] = static_cast<double>(C);
            } else {
                Own[0][K] = Own[1][K] = Own[2][K] = Own[3][K] = 0.0;
                Own[4][K] = -1.0; // no body: never equal to an index
            }
        }
        V Xa[U], Ya[U], Ma[U], Da[U], Index[U], AccX[U], AccY[U], Partner[U];
        for (std::int32_t Q = 0; Q < U; ++Q) {
            Xa[Q] = hn::Load(d, Own[0] + Q * W);
            Ya[Q] = hn::Load(d, Own[1] + Q * W);
            Ma[Q] = hn::Load(d, Own[2] + Q * W);
            Da[Q] = hn::Load(d, Own[3] + Q * W);
            Index[Q] = hn::Load(d, Own[4] + Q * W);
            AccX[Q] = hn::Zero(d);
            AccY[Q] = hn::Zero(d);
            Partner[Q] = hn::Set(d, -1.0);
        }
        const V One = hn::Set(d, 1.0);
        V Other = hn::Zero(d); // the index I as a vector
        for (std::int32_t I = 0; I < N; ++I) {
            V Xb, Yb, Mb, Db;
            From.Get(I, Xb, Yb, Mb, Db);
            for (std::int32_t Q = 0; Q < U; ++Q) {
                const TPull P = Pull(Xa[Q], Ya[Q], Ma[Q], Da[Q], Xb, Yb, Mb, Db);
                const M NotSelf = hn::Ne(Index[Q], Other);
                const M Apply = hn::And(NotSelf, P.HasForce);
                AccX[Q] = hn::IfThenElse(Apply, AccX[Q] - P.Fx, AccX[Q]);
                AccY[Q] = hn::IfThenElse(Apply, AccY[Q] - P.Fy, AccY[Q]);
                // Each later contact overwrites the earlier one.
                Partner[Q] = hn::IfThenElse(hn::And(NotSelf, P.Touch), Other, Partner[Q]);
            }
            Other = Other + One;
        }
        for (std::int32_t Q = 0; Q < U; ++Q) {
            hn::Store(AccX[Q], d, Own[0] + Q * W);
            hn::Store(AccY[Q], d, Own[1] + Q * W);
            hn::Store(Partner[Q], d, Own[2] + Q * W);
        }
        for (std::int32_t K = 0; K < Lanes; ++K) {
            const std::int32_t C = C0 + K * Stride;
            if (C >= N)
                break;
            TMasseObjekt& A = *Bodies[C];
            A.ForceX = Own[0][K];
            A.ForceY = Own[1][K];
            const std::int32_t P = static_cast<std::int32_t>(Own[2][K]);
            A.MergePartner = P >= 0 ? Bodies[P] : nullptr;
        }
    }
}

void ForcesSlice(const TBodyList* Objects, const TGravityCopies* Copies, std::int32_t Start, std::int32_t Stride)
{
    if (Copies != nullptr)
        SliceBlocks(*Objects, TFromCopies{*Copies}, Start, Stride);
    else
        SliceBlocks(*Objects, TFromRecords{Objects->Data()}, Start, Stride);
}

std::int64_t ChosenTarget()
{
    return HWY_TARGET;
}

} // namespace HWY_NAMESPACE
} // namespace kelvara
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kelvara {
HWY_EXPORT(PairRows);
HWY_EXPORT(ForcesSlice);
HWY_EXPORT(ChosenTarget);
} // namespace kelvara

std::int32_t KernelPairRows(TGravityCopies& Copies, std::int32_t First, std::int32_t& BlockEnd)
{
    return HWY_DYNAMIC_DISPATCH(kelvara::PairRows)(&Copies, First, &BlockEnd);
}

void KernelForcesSlice(const TBodyList& Objects, const TGravityCopies* Copies, std::int32_t Start,
                       std::int32_t Stride)
{
    HWY_DYNAMIC_DISPATCH(kelvara::ForcesSlice)(&Objects, Copies, Start, Stride);
}

const char* KernelTargetName()
{
    return hwy::TargetName(HWY_DYNAMIC_DISPATCH(kelvara::ChosenTarget)());
}
#endif
