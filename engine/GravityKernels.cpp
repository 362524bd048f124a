// The force kernels, compiled once per vector unit and chosen at run time,
// each at two widths (at most 4 or at most 8 doubles a vector).
//
// Every pair is evaluated with the operations of Attract, lane by lane:
//   dx := Xa - Xb; dy := Ya - Yb; r := sqrt(dy*dy + dx*dx + e2);
//   k := (((Ma * Mb) / (r*r)) * G) / r; fx := dx * k; fy := dy * k
// (e2 the square of the softening length, 0 without it; adding +0.0 to the
// sum of squares, never -0.0, leaves its bits alone)
// with a separate multiply and add each (the build forbids contraction into
// fused multiply-add), so a lane's result is the scalar result bit for bit.
// What the vector code must add is the order: every body's force receives its
// contributions in the order of the other bodies' indexes.
//
// The pull of b on a is, bit for bit, the negative of the pull of a on b (dx
// and dy change sign exactly, r and k do not change), and subtracting a
// number gives the bits of adding its negation. So a pair evaluated once can
// serve both bodies, as long as each receives it in its place in the order.
//
// Row blocks (each pair once, both bodies written): a block of W rows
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
// against itself is evaluated from both sides, which gives a row body its
// earlier rows in order, then its later ones. The single-thread step runs the
// row blocks over all bodies. A tile's square roots and divisions are issued
// before the tile before it is added: only the adds need the index order.
//
// Force range (the phased step): a thread owns the bodies [s, e) and alone
// writes them. Each takes the pulls of [0, s) one-sided, then those of its own
// range from the row blocks over [s, e) (each pair inside once), then those of
// [e, n) one-sided: index order again, with no thread waiting for another.
// Instead of the single-thread step's merging, a body notes the highest index
// it touches, as the force slices of the plain loops do.
//
// Pair tiles (the phased step on several threads, each pair once): the same
// force range cut into pieces that a schedule runs in any order that keeps
// every body's partners in index order (PairSchedule.h in the driver): the
// pulls of the bodies outside the range one-sided, a strip of rows against
// itself as the row blocks above, and a strip of rows against a chunk of
// the columns behind it, both sides. A body's sum lives in the copies
// between pieces; the operations on each pair are those of the row blocks,
// so the bits are those of the force range. The highest touching index is
// a maximum and does not depend on the order at all.
//
// Square roots and divisions come in one of two forms, chosen like the width:
// the instructions, or the correctly rounded fused-multiply-add forms of
// CorrectlyRounded-inl.h (same bits, faster where the divider is narrow).
// Every kernel hands them several vectors at once, stage by stage.
//
// A pull that Attract skips (two bodies on one point) enters as +0.0. A force
// sum starts at +0.0 and a sum of two numbers is -0.0 only if both are, so no
// sum is ever -0.0 and adding +0.0 leaves every sum, NaN included, unchanged.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/GravityKernels.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include <hwy/highway.h>

#include "engine/CorrectlyRounded-inl.h"
#include "engine/GSystem.h"
#include "engine/GravityKernels.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace kelvara {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// The instructions: one pair's square root and divisions at a time is what
// the divider serves best here (staging the one-sided loops measured slower).
struct THardwareForm {
    static constexpr std::int32_t Columns = 1; // other bodies per stage in the one-sided loops
    static constexpr std::int32_t Streams = 4; // independent vectors in the bare limit

    template <class D>
    static HWY_INLINE void Sqrt(D, hn::Vec<D>* X, std::int32_t Count)
    {
        for (std::int32_t K = 0; K < Count; ++K)
            X[K] = hn::Sqrt(X[K]);
    }
    template <class D>
    static HWY_INLINE void Divide(D, hn::Vec<D>* Quot, const hn::Vec<D>* Num, const hn::Vec<D>* Den, std::int32_t Count)
    {
        for (std::int32_t K = 0; K < Count; ++K)
            Quot[K] = Num[K] / Den[K];
    }
};

#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
// The fused forms: a call per stage, so each takes several columns' vectors.
struct TFusedForm {
    static constexpr std::int32_t Columns = 4;
    static constexpr std::int32_t Streams = 8;

    template <class D>
    static HWY_INLINE void Sqrt(D d, hn::Vec<D>* X, std::int32_t Count)
    {
        CorrectlyRoundedSqrt(d, X, Count);
    }
    template <class D>
    static HWY_INLINE void Divide(D d, hn::Vec<D>* Quot, const hn::Vec<D>* Num, const hn::Vec<D>* Den,
                                  std::int32_t Count)
    {
        CorrectlyRoundedDivide(d, Quot, Num, Den, Count);
    }
};
#else
using TFusedForm = THardwareForm; // never chosen: HasFused() is false
#endif

template <std::size_t MaxLanes, class Form>
struct TKernels {
    using D = hn::CappedTag<double, MaxLanes>;
    using V = hn::Vec<D>;
    using M = hn::Mask<D>;
    static constexpr std::int32_t W = static_cast<std::int32_t>(hn::MaxLanes(D()));

    // For Count pairs with differences Dx, Dy and mass products Mab, Attract's
    // distance R := sqrt(Dy*Dy + Dx*Dx + E2) and factor K := ((Mab / (R*R)) * G) / R,
    // stage by stage: every square root, then every first division, then
    // every second. A pair's three depend on each other, and one pair at a
    // time leaves the divider waiting.
    template <std::int32_t Max>
    static HWY_INLINE void Factors(double E2, const V* Dx, const V* Dy, const V* Mab, V* R, V* K, std::int32_t Count)
    {
        const D d;
        V R2[Max];
        const V Soft = hn::Set(d, E2);
        for (std::int32_t T = 0; T < Count; ++T)
            R[T] = Dy[T] * Dy[T] + Dx[T] * Dx[T] + Soft;
        Form::Sqrt(d, R, Count);
        for (std::int32_t T = 0; T < Count; ++T)
            R2[T] = R[T] * R[T];
        Form::Divide(d, K, Mab, R2, Count);
        for (std::int32_t T = 0; T < Count; ++T)
            K[T] = K[T] * hn::Set(d, GravityConstant);
        Form::Divide(d, K, K, R, Count);
    }

    // Attract tests R2 != 0, which holds for NaN; the vector "not equal" is
    // an ordered compare, so spell it as "not (equal)".
    static HWY_INLINE M HasForce(V R)
    {
        const D d;
        return hn::Not(hn::Eq(R * R, hn::Zero(d)));
    }

    // The two discs overlap.
    static HWY_INLINE M Touches(V R, V Da, V Db)
    {
        const D d;
        return hn::Lt(R * hn::Set(d, 2.0), Da + Db);
    }

    // Rows[l] lane t -> Rows[t] lane l, for a W x W block.
    static HWY_INLINE void Transpose(V* Rows)
    {
#if HWY_TARGET != HWY_SCALAR
        const D d;
        if constexpr (W == 2) {
            const V T0 = hn::InterleaveLower(d, Rows[0], Rows[1]);
            const V T1 = hn::InterleaveUpper(d, Rows[0], Rows[1]);
            Rows[0] = T0;
            Rows[1] = T1;
        } else if constexpr (W == 4) {
            const V T0 = hn::InterleaveLower(d, Rows[0], Rows[1]); // r00 r10 | r02 r12
            const V T1 = hn::InterleaveUpper(d, Rows[0], Rows[1]); // r01 r11 | r03 r13
            const V T2 = hn::InterleaveLower(d, Rows[2], Rows[3]); // r20 r30 | r22 r32
            const V T3 = hn::InterleaveUpper(d, Rows[2], Rows[3]); // r21 r31 | r23 r33
            Rows[0] = hn::ConcatLowerLower(d, T2, T0);
            Rows[1] = hn::ConcatLowerLower(d, T3, T1);
            Rows[2] = hn::ConcatUpperUpper(d, T2, T0);
            Rows[3] = hn::ConcatUpperUpper(d, T3, T1);
        } else if constexpr (W == 8) {
#if HWY_TARGET == HWY_AVX3 || HWY_TARGET == HWY_AVX3_DL
            // Pairs of rows interleaved within 128-bit blocks, then the
            // blocks regrouped twice (shuffle 0x88 takes blocks 0 and 2 of
            // each source, 0xDD blocks 1 and 3).
            __m512d T[8];
            for (int K = 0; K < 8; K += 2) {
                T[K] = _mm512_unpacklo_pd(Rows[K].raw, Rows[K + 1].raw);     // columns 0, 2, 4, 6 of rows K, K+1
                T[K + 1] = _mm512_unpackhi_pd(Rows[K].raw, Rows[K + 1].raw); // columns 1, 3, 5, 7
            }
            __m512d U[8];
            for (int K = 0; K < 8; K += 4) {
                U[K] = _mm512_shuffle_f64x2(T[K], T[K + 2], 0x88);         // columns 0 and 4 of rows K .. K+3
                U[K + 1] = _mm512_shuffle_f64x2(T[K + 1], T[K + 3], 0x88); // columns 1 and 5
                U[K + 2] = _mm512_shuffle_f64x2(T[K], T[K + 2], 0xDD);     // columns 2 and 6
                U[K + 3] = _mm512_shuffle_f64x2(T[K + 1], T[K + 3], 0xDD); // columns 3 and 7
            }
            for (int C = 0; C < 4; ++C) {
                Rows[C].raw = _mm512_shuffle_f64x2(U[C], U[C + 4], 0x88);
                Rows[C + 4].raw = _mm512_shuffle_f64x2(U[C], U[C + 4], 0xDD);
            }
#else
            static_assert(W != 8, "eight doubles a vector only on the 512-bit unit");
#endif
        }
#endif
        (void)Rows;
    }

    // The largest of the first Count of W diameters (where one is NaN: NaN or
    // the largest of the others; a NaN diameter touches nothing).
    static HWY_INLINE double MaxOfColumns(const double* Diameter, std::int32_t Count)
    {
        const D d;
        const V All = hn::LoadU(d, Diameter);
        const V Present = Count == W ? All
                                     : hn::IfThenElse(hn::FirstN(d, static_cast<std::size_t>(Count)), All,
                                                      hn::Set(d, -HUGE_VAL));
        return hn::GetLane(hn::MaxOfLanes(d, Present));
    }

    // Whether a pair of a tile may touch: some row's nearest column is within
    // the row's diameter plus the largest of the columns'. Every touching pair
    // passes (2 * R < Da + Db holds for the nearest R and the largest Db as
    // well, rounding being monotonic), and so does every tile with a NaN.
    static HWY_INLINE bool MayTouch(V Nearest, V Di, V MaxDj)
    {
        const D d;
        return !hn::AllTrue(d, hn::Ge(Nearest * hn::Set(d, 2.0), Di + MaxDj));
    }

    // Notes for every touching lane l of Touch that bodies First + l and
    // Other touch: each keeps the highest index it touches.
    static HWY_NOINLINE void NoteTouches(TGravityCopies& C, M Touch, std::int32_t First, std::int32_t Other,
                                         bool BothSides)
    {
        const D d;
        HWY_ALIGN double Flags[W];
        hn::Store(hn::VecFromMask(d, Touch), d, Flags);
        for (std::int32_t L = 0; L < W; ++L) {
            if (Flags[L] == 0.0)
                continue;
            const std::int32_t Body = First + L;
            C.Partner[Body] = std::max(C.Partner[Body], static_cast<double>(Other));
            if (BothSides)
                C.Partner[Other] = std::max(C.Partner[Other], static_cast<double>(Body));
        }
    }

    // The touching pairs of a tile, found again (touches are rare, and the
    // same operations give the same answer): keeping every column's mask
    // through the tile costs the common case its registers.
    static HWY_NOINLINE void NoteTileTouches(TGravityCopies& C, std::int32_t I0, std::int32_t J0, std::int32_t Cols,
                                             V Xi, V Yi, V Di)
    {
        const D d;
        for (std::int32_t T = 0; T < Cols; ++T) {
            const std::int32_t J = J0 + T;
            const V Dx = Xi - hn::Set(d, C.PosX[J]);
            const V Dy = Yi - hn::Set(d, C.PosY[J]);
            const V R = hn::Sqrt(Dy * Dy + Dx * Dx + hn::Set(d, C.SofteningSquared));
            const M Touch = hn::Lt(R * hn::Set(d, 2.0), Di + hn::Set(d, C.Diameter[J]));
            if (!hn::AllFalse(d, Touch))
                NoteTouches(C, Touch, I0, J, true);
        }
    }

    // A pointer the compiler must take as unknown: what is loaded through it
    // is loaded again rather than kept in a register from an earlier load.
    static HWY_INLINE const double* Reload(const double* P)
    {
#if HWY_COMPILER_GCC || HWY_COMPILER_CLANG
        asm volatile("" : "+r"(P));
#endif
        return P;
    }

    // The distances R of the rows Xi, Yi to the Count bodies from J0 on, a
    // vector each, softened.
    static HWY_INLINE void Distances(const TGravityCopies& C, std::int32_t J0, std::int32_t Count, V Xi, V Yi, V* R)
    {
        const D d;
        const V Soft = hn::Set(d, C.SofteningSquared);
        for (std::int32_t T = 0; T < Count; ++T) {
            const V Dx = Xi - hn::Set(d, C.PosX[J0 + T]);
            const V Dy = Yi - hn::Set(d, C.PosY[J0 + T]);
            R[T] = Dy * Dy + Dx * Dx + Soft;
        }
        Form::Sqrt(d, R, Count);
    }

    // Attract's factors K := ((Mi * Mj) / (R*R)) * G / R for the distances R
    // of Distances.
    static HWY_INLINE void FactorsAt(const TGravityCopies& C, std::int32_t J0, std::int32_t Count, V Mi, const V* R,
                                     V* K)
    {
        const D d;
        {
            V Mab[W];
            V R2[W];
            for (std::int32_t T = 0; T < Count; ++T) {
                Mab[T] = Mi * hn::Set(d, C.Mass[J0 + T]);
                R2[T] = R[T] * R[T];
            }
            Form::Divide(d, K, Mab, R2, Count);
        }
        for (std::int32_t T = 0; T < Count; ++T)
            K[T] = K[T] * hn::Set(d, GravityConstant);
        Form::Divide(d, K, K, R, Count);
    }

    // One tile of row blocks: rows I0 .. I0+W-1 (all present) against columns
    // J0 .. J0+Cols-1, all behind the rows, in two parts. TileFactors
    // computes the tile's factors into K (the lanes of missing columns
    // undefined); the single-thread step (Phased false) returns false instead
    // if a pair touches, the phased step notes the touching pairs. AddTile
    // then adds the tile's pulls to the row sums in AccX/AccY and to the
    // column sums in the copies (the single-thread step saves those in the
    // undo arrays first).
    //
    // The row blocks run TileFactors of a tile before AddTile of the one
    // before it: the divider works on the next tile while the pulls, the
    // transposes and the sums of the last one are computed beside it. Each
    // part holds at most two vectors a column: the differences and mass
    // products are computed again where they are needed (the same
    // operations, the same bits) rather than kept alive across the stages.
    //
    // Deferred (phased only): the touches are not noted; the factors are
    // computed all the same, and false says that the tile has a touching
    // pair (NoteTileTouches then notes them when the tile is added).
    template <bool Full, bool Phased, bool Deferred = false>
    static HWY_INLINE bool TileFactors(TGravityCopies& C, std::int32_t I0, std::int32_t J0, std::int32_t Cols, V Xi,
                                       V Yi, V Mi, V Di, V* K)
    {
        const D d;
        const std::int32_t Count = Full ? W : Cols;
        bool Touched = false;
        V R[W]; // the distance
        Distances(C, J0, Count, Xi, Yi, R);
        V Nearest = R[0]; // a lane's least distance (or NaN)
        for (std::int32_t T = 1; T < Count; ++T)
            Nearest = hn::Min(Nearest, R[T]);
        if (MayTouch(Nearest, Di, hn::Set(d, MaxOfColumns(C.Diameter + J0, Count)))) {
            M AnyTouch = hn::FirstN(d, 0);
            for (std::int32_t T = 0; T < Count; ++T)
                AnyTouch = hn::Or(AnyTouch, Touches(R[T], Di, hn::Set(d, C.Diameter[J0 + T])));
            if (!hn::AllFalse(d, AnyTouch)) {
                if constexpr (!Phased)
                    return false;
                if constexpr (Deferred)
                    Touched = true;
                else
                    NoteTileTouches(C, I0, J0, Cols, Xi, Yi, Di);
            }
        }
        FactorsAt(C, J0, Count, Mi, R, K);
        // A pair without force (R * R == 0, which for a square root is R == 0:
        // the least positive one, 2^-537 of the least subnormal, squares back
        // to that subnormal) gets the factor 0, and so a pull of +0 or -0:
        // either leaves every sum unchanged, none being -0. Whichever way Min
        // treats a NaN (the vector units pass the second operand on, the
        // scalar code the number), a 0 stays the least or gives way to a NaN:
        // a lane whose least is above 0 has no 0.
        if (!hn::AllTrue(d, hn::Gt(Nearest, hn::Zero(d))))
            for (std::int32_t T = 0; T < Count; ++T)
                K[T] = hn::IfThenZeroElse(hn::Eq(R[T], hn::Zero(d)), K[T]);
        return !Touched;
    }

    template <bool Full, bool Phased>
    static HWY_INLINE void AddTile(TGravityCopies& C, std::int32_t J0, std::int32_t Cols, V Xi, V Yi, const V* K,
                                   V& AccX, V& AccY)
    {
        const D d;
        const std::int32_t Count = Full ? W : Cols;
        const double* PosX = Reload(C.PosX + J0);
        const double* PosY = Reload(C.PosY + J0);
        V Cx[W];
        V Cy[W];
        for (std::int32_t T = 0; T < Count; ++T) {
            Cy[T] = (Yi - hn::Set(d, PosY[T])) * K[T];
            Cx[T] = (Xi - hn::Set(d, PosX[T])) * K[T];
            AccX = AccX - Cx[T];
            AccY = AccY - Cy[T];
        }
        for (std::int32_t T = Count; T < W; ++T) {
            Cx[T] = hn::Zero(d);
            Cy[T] = hn::Zero(d);
        }
        Transpose(Cx);
        Transpose(Cy);
        V Fx = hn::LoadU(d, C.ForceX + J0);
        V Fy = hn::LoadU(d, C.ForceY + J0);
        if constexpr (!Phased) {
            hn::StoreU(Fx, d, C.UndoX + J0);
            hn::StoreU(Fy, d, C.UndoY + J0);
        }
        for (std::int32_t L = 0; L < W; ++L) {
            Fx = Fx + Cx[L];
            Fy = Fy + Cy[L];
        }
        hn::StoreU(Fx, d, C.ForceX + J0);
        hn::StoreU(Fy, d, C.ForceY + J0);
    }

    // Rows I0 .. I0+W-1 (all present) against the columns J0 .. End - 1 (J0
    // behind the rows), tile after tile, the row sums in AccX/AccY. Only the
    // last tile may lack columns; a full tile's factors are computed while
    // the tile before it is added. Returns false (single-thread step) before
    // the tile with a touching pair, J0 then its first column; else J0 ends
    // past End.
    template <bool Phased>
    static HWY_INLINE bool TileRun(TGravityCopies& C, std::int32_t I0, std::int32_t& J0, std::int32_t End, V Xi, V Yi,
                                   V Mi, V Di, V& AccX, V& AccY)
    {
        if (J0 >= End)
            return true;
        V Pending[W];
        bool Clean = End - J0 >= W ? TileFactors<true, Phased>(C, I0, J0, W, Xi, Yi, Mi, Di, Pending)
                                   : TileFactors<false, Phased>(C, I0, J0, End - J0, Xi, Yi, Mi, Di, Pending);
        while (Clean && J0 + W < End) {
            const std::int32_t Next = J0 + W;
            V K[W];
            Clean = End - Next >= W ? TileFactors<true, Phased>(C, I0, Next, W, Xi, Yi, Mi, Di, K)
                                    : TileFactors<false, Phased>(C, I0, Next, End - Next, Xi, Yi, Mi, Di, K);
            AddTile<true, Phased>(C, J0, W, Xi, Yi, Pending, AccX, AccY);
            J0 = Next;
            for (std::int32_t T = 0; T < std::min(W, End - Next); ++T)
                Pending[T] = K[T];
        }
        if (!Clean)
            return false;
        if (End - J0 >= W)
            AddTile<true, Phased>(C, J0, W, Xi, Yi, Pending, AccX, AccY);
        else
            AddTile<false, Phased>(C, J0, End - J0, Xi, Yi, Pending, AccX, AccY);
        J0 += W;
        return true;
    }

    // Rows First .. End - 2 against the bodies behind them up to End. The
    // single-thread step (Phased false, End = Count) stops before a block of
    // rows with a touching pair: returns its first row and sets BlockEnd.
    template <bool Phased>
    static std::int32_t RowBlocks(TGravityCopies& C, std::int32_t First, std::int32_t End, std::int32_t* BlockEnd)
    {
        const D d;
        const V LaneIndex = hn::Iota(d, 0.0);
        for (std::int32_t I0 = First; I0 < End - 1; I0 += W) {
            if (C.Abandoned()) {
                *BlockEnd = End;
                return KernelRowsAbandoned;
            }
            const std::int32_t Rows = std::min(W, End - I0);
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
            // As in a tile, the differences are computed again for the pulls.
            V R[W], K[W];
            Distances(C, I0, Rows, Xi, Yi, R);
            FactorsAt(C, I0, Rows, Mi, R, K);
            const double* PosX = Reload(C.PosX + I0);
            const double* PosY = Reload(C.PosY + I0);
            for (std::int32_t T = 0; T < Rows; ++T) {
                const std::int32_t J = I0 + T;
                const M Other = hn::Ne(LaneIndex, hn::Set(d, static_cast<double>(T)));
                const M Apply = hn::And(Other, HasForce(R[T]));
                AccX = hn::IfThenElse(Apply, AccX - (Xi - hn::Set(d, PosX[T])) * K[T], AccX);
                AccY = hn::IfThenElse(Apply, AccY - (Yi - hn::Set(d, PosY[T])) * K[T], AccY);
                const M Touching = hn::And(hn::And(Other, Present), Touches(R[T], Di, hn::Set(d, C.Diameter[J])));
                if constexpr (Phased) {
                    if (!hn::AllFalse(d, Touching))
                        NoteTouches(C, Touching, I0, J, false);
                }
                Touch = hn::Or(Touch, Touching);
            }
            bool Clean = Phased || hn::AllFalse(d, Touch);

            std::int32_t J0 = I0 + W; // the first tile not yet added
            if (Clean)
                Clean = TileRun<Phased>(C, I0, J0, End, Xi, Yi, Mi, Di, AccX, AccY);
            if (!Clean) {
                // Undo the tiles of this block before the one that touched; the
                // row sums were never stored.
                for (std::int32_t J = I0 + W; J < J0 && J < End; ++J) {
                    C.ForceX[J] = C.UndoX[J];
                    C.ForceY[J] = C.UndoY[J];
                }
                *BlockEnd = I0 + Rows;
                return I0;
            }
            hn::StoreU(AccX, d, C.ForceX + I0);
            hn::StoreU(AccY, d, C.ForceY + I0);
        }
        *BlockEnd = End;
        return -1;
    }

    // The bodies Start .. End - 1 take the pulls of the bodies From .. To - 1
    // (outside the range), in index order; Begin starts their sums at 0.
    static void OneSided(TGravityCopies& C, std::int32_t Start, std::int32_t End, std::int32_t From, std::int32_t To,
                         bool Begin)
    {
        constexpr std::int32_t U = 2; // vectors of range bodies per pass over the others
        constexpr std::int32_t Cols = Form::Columns;
        const D d;
        const V One = hn::Set(d, 1.0);
        for (std::int32_t B = Start; B < End; B += U * W) {
            if (C.Abandoned())
                return;
            V Xa[U], Ya[U], Ma[U], Da[U], AccX[U], AccY[U], Partner[U];
            for (std::int32_t Q = 0; Q < U; ++Q) {
                const std::int32_t I = B + Q * W;
                Xa[Q] = hn::LoadU(d, C.PosX + I);
                Ya[Q] = hn::LoadU(d, C.PosY + I);
                Ma[Q] = hn::LoadU(d, C.Mass + I);
                Da[Q] = hn::LoadU(d, C.Diameter + I);
                // Sums beyond the range belong to another thread: not even read.
                const bool Fresh = Begin || I >= End;
                AccX[Q] = Fresh ? hn::Zero(d) : hn::LoadU(d, C.ForceX + I);
                AccY[Q] = Fresh ? hn::Zero(d) : hn::LoadU(d, C.ForceY + I);
                Partner[Q] = Fresh ? hn::Set(d, -1.0) : hn::LoadU(d, C.Partner + I);
            }
            V Other = hn::Set(d, static_cast<double>(From));
            for (std::int32_t J0 = From; J0 < To; J0 += Cols) {
                // Cols other bodies a stage; their pulls are added in index order.
                const std::int32_t Take = std::min(Cols, To - J0);
                V Dx[U * Cols], Dy[U * Cols], Mab[U * Cols], R[U * Cols], K[U * Cols];
                for (std::int32_t T = 0; T < Take; ++T) {
                    const std::int32_t J = J0 + T;
                    for (std::int32_t Q = 0; Q < U; ++Q) {
                        Dx[T * U + Q] = Xa[Q] - hn::Set(d, C.PosX[J]);
                        Dy[T * U + Q] = Ya[Q] - hn::Set(d, C.PosY[J]);
                        Mab[T * U + Q] = Ma[Q] * hn::Set(d, C.Mass[J]);
                    }
                }
                Factors<U * Cols>(C.SofteningSquared, Dx, Dy, Mab, R, K, Take * U);
                for (std::int32_t T = 0; T < Take; ++T) {
                    const V Db = hn::Set(d, C.Diameter[J0 + T]);
                    for (std::int32_t Q = 0; Q < U; ++Q) {
                        const std::int32_t P = T * U + Q;
                        const M Force = HasForce(R[P]);
                        AccX[Q] = hn::IfThenElse(Force, AccX[Q] - Dx[P] * K[P], AccX[Q]);
                        AccY[Q] = hn::IfThenElse(Force, AccY[Q] - Dy[P] * K[P], AccY[Q]);
                        // Later contacts overwrite earlier ones: the highest index stays.
                        Partner[Q] = hn::IfThenElse(Touches(R[P], Da[Q], Db), Other, Partner[Q]);
                    }
                    Other = Other + One;
                }
            }
            // Range ends are multiples of the widest vector or the body count,
            // so a vector that starts inside the range ends inside it or in
            // the padding; the others belong to the next range.
            for (std::int32_t Q = 0; Q < U; ++Q) {
                const std::int32_t I = B + Q * W;
                if (I >= End)
                    break;
                hn::StoreU(AccX[Q], d, C.ForceX + I);
                hn::StoreU(AccY[Q], d, C.ForceY + I);
                hn::StoreU(Partner[Q], d, C.Partner + I);
            }
        }
    }

    static void ForcesRange(TGravityCopies& C, std::int32_t Start, std::int32_t End)
    {
        OneSided(C, Start, End, 0, Start, true);
        std::int32_t Unused = 0;
        RowBlocks<true>(C, Start, End, &Unused);
        OneSided(C, Start, End, End, C.Count, false);
    }

    // Rows RowStart .. RowEnd - 1 (whole vectors of rows) against the columns
    // ColStart .. ColEnd - 1 behind them, each pair once, both sides: the row
    // sums go on from ForceX/ForceY of the rows and are stored back, the
    // column sums go on in the copies. A schedule that runs these pieces in
    // the order of each body's partners gives the force range's bits.
    static void PairTiles(TGravityCopies& C, std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart,
                          std::int32_t ColEnd)
    {
        const D d;
        for (std::int32_t I0 = RowStart; I0 < RowEnd; I0 += W) {
            if (C.Abandoned())
                return;
            const V Xi = hn::LoadU(d, C.PosX + I0);
            const V Yi = hn::LoadU(d, C.PosY + I0);
            const V Mi = hn::LoadU(d, C.Mass + I0);
            const V Di = hn::LoadU(d, C.Diameter + I0);
            V AccX = hn::LoadU(d, C.ForceX + I0);
            V AccY = hn::LoadU(d, C.ForceY + I0);
            std::int32_t J0 = ColStart;
            TileRun<true>(C, I0, J0, ColEnd, Xi, Yi, Mi, Di, AccX, AccY);
            hn::StoreU(AccX, d, C.ForceX + I0);
            hn::StoreU(AccY, d, C.ForceY + I0);
        }
    }

    // PairTiles in two passes over the same tiles: PairFactors reads only
    // positions, masses and diameters (so it may run while other threads
    // still add to the columns) and leaves every tile's factors in Factors
    // and whether it has a touching pair in Touched; PairAdds adds them
    // later, noting the touches, with PairTiles' bits. The divider's work is
    // then done before the adds instead of beside them.
    static void PairFactors(TGravityCopies& C, std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart,
                            std::int32_t ColEnd, double* Factors, std::uint8_t* Touched)
    {
        const D d;
        for (std::int32_t I0 = RowStart, Tile = 0; I0 < RowEnd; I0 += W) {
            if (C.Abandoned())
                return;
            const V Xi = hn::LoadU(d, C.PosX + I0);
            const V Yi = hn::LoadU(d, C.PosY + I0);
            const V Mi = hn::LoadU(d, C.Mass + I0);
            const V Di = hn::LoadU(d, C.Diameter + I0);
            for (std::int32_t J0 = ColStart; J0 < ColEnd; J0 += W, ++Tile) {
                const std::int32_t Cols = std::min(W, ColEnd - J0);
                V K[W];
                const bool Clean = ColEnd - J0 >= W
                                       ? TileFactors<true, true, true>(C, I0, J0, W, Xi, Yi, Mi, Di, K)
                                       : TileFactors<false, true, true>(C, I0, J0, ColEnd - J0, Xi, Yi, Mi, Di, K);
                for (std::int32_t L = 0; L < Cols; ++L)
                    hn::StoreU(K[L], d, Factors + (static_cast<std::ptrdiff_t>(Tile) * W + L) * W);
                Touched[Tile] = Clean ? 0 : 1;
            }
        }
    }

    static void PairAdds(TGravityCopies& C, std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart,
                         std::int32_t ColEnd, const double* Factors, const std::uint8_t* Touched)
    {
        const D d;
        for (std::int32_t I0 = RowStart, Tile = 0; I0 < RowEnd; I0 += W) {
            if (C.Abandoned())
                return;
            const V Xi = hn::LoadU(d, C.PosX + I0);
            const V Yi = hn::LoadU(d, C.PosY + I0);
            const V Di = hn::LoadU(d, C.Diameter + I0);
            V AccX = hn::LoadU(d, C.ForceX + I0);
            V AccY = hn::LoadU(d, C.ForceY + I0);
            for (std::int32_t J0 = ColStart; J0 < ColEnd; J0 += W, ++Tile) {
                const std::int32_t Cols = std::min(W, ColEnd - J0);
                V K[W];
                for (std::int32_t L = 0; L < Cols; ++L)
                    K[L] = hn::LoadU(d, Factors + (static_cast<std::ptrdiff_t>(Tile) * W + L) * W);
                if (Touched[Tile] != 0)
                    NoteTileTouches(C, I0, J0, Cols, Xi, Yi, Di);
                if (Cols == W)
                    AddTile<true, true>(C, J0, W, Xi, Yi, K, AccX, AccY);
                else
                    AddTile<false, true>(C, J0, Cols, Xi, Yi, K, AccX, AccY);
            }
            hn::StoreU(AccX, d, C.ForceX + I0);
            hn::StoreU(AccY, d, C.ForceY + I0);
        }
    }

    // What bounds every kernel here: one square root and two divisions per
    // pair, in independent streams so that only the units' throughput counts.
    // Pairs it stands for: Rounds * BareStreams * W.
    static constexpr std::int32_t BareStreams = Form::Streams;
    static double BareLimit(std::int64_t Rounds)
    {
        constexpr int Streams = BareStreams;
        const D d;
        const V Step = hn::Set(d, 0.25);
        V X[Streams], Acc[Streams], Numerator[Streams];
        for (int S = 0; S < Streams; ++S) {
            X[S] = hn::Iota(d, 1.5 + static_cast<double>(S * W));
            Acc[S] = hn::Zero(d);
            Numerator[S] = hn::Set(d, 3.0);
        }
        for (std::int64_t R = 0; R < Rounds; ++R) {
            V Root[Streams], Q[Streams];
            for (int S = 0; S < Streams; ++S)
                Root[S] = X[S];
            Form::Sqrt(d, Root, Streams);
            Form::Divide(d, Q, Numerator, X, Streams);
            Form::Divide(d, Q, Q, Root, Streams);
            for (int S = 0; S < Streams; ++S) {
                Acc[S] = Acc[S] + Q[S];
                X[S] = X[S] + Step;
            }
        }
        V Sum = Acc[0];
        for (int S = 1; S < Streams; ++S)
            Sum = Sum + Acc[S];
        return hn::GetLane(hn::SumOfLanes(d, Sum));
    }
};

// The kernels at a width (at most four or at most eight doubles a vector;
// the same where the unit holds four or fewer) and a form.
template <class Fn>
HWY_INLINE auto WithKernels(bool Wide, bool Fused, const Fn& F)
{
    if (Wide)
        return Fused ? F(TKernels<8, TFusedForm>()) : F(TKernels<8, THardwareForm>());
    return Fused ? F(TKernels<4, TFusedForm>()) : F(TKernels<4, THardwareForm>());
}

std::int32_t PairRows(TGravityCopies* Copies, std::int32_t First, std::int32_t* BlockEnd, bool Wide, bool Fused)
{
    return WithKernels(Wide, Fused, [&](auto K) {
        return decltype(K)::template RowBlocks<false>(*Copies, First, Copies->Count, BlockEnd);
    });
}

void ForcesRange(TGravityCopies* Copies, std::int32_t Start, std::int32_t End, bool Wide, bool Fused)
{
    WithKernels(Wide, Fused, [&](auto K) { decltype(K)::ForcesRange(*Copies, Start, End); });
}

void PairsOutside(TGravityCopies* Copies, std::int32_t Start, std::int32_t End, std::int32_t From, std::int32_t To,
                  bool Begin, bool Wide, bool Fused)
{
    WithKernels(Wide, Fused, [&](auto K) { decltype(K)::OneSided(*Copies, Start, End, From, To, Begin); });
}

void PairsInside(TGravityCopies* Copies, std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart,
                 std::int32_t ColEnd, bool Wide, bool Fused)
{
    WithKernels(Wide, Fused, [&](auto K) {
        using K_ = decltype(K);
        if (ColStart == RowStart) {
            std::int32_t Unused = 0;
            K_::template RowBlocks<true>(*Copies, RowStart, RowEnd, &Unused);
        } else {
            K_::PairTiles(*Copies, RowStart, RowEnd, ColStart, ColEnd);
        }
    });
}

void PairFactors(TGravityCopies* Copies, std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart,
                 std::int32_t ColEnd, double* Factors, std::uint8_t* Touched, bool Wide, bool Fused)
{
    WithKernels(Wide, Fused, [&](auto K) {
        decltype(K)::PairFactors(*Copies, RowStart, RowEnd, ColStart, ColEnd, Factors, Touched);
    });
}

void PairAdds(TGravityCopies* Copies, std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart,
              std::int32_t ColEnd, const double* Factors, const std::uint8_t* Touched, bool Wide, bool Fused)
{
    WithKernels(Wide, Fused,
                [&](auto K) { decltype(K)::PairAdds(*Copies, RowStart, RowEnd, ColStart, ColEnd, Factors, Touched); });
}

double BareLimit(std::int64_t Rounds, bool Wide, bool Fused, std::int64_t* Pairs)
{
    return WithKernels(Wide, Fused, [&](auto K) {
        using K_ = decltype(K);
        *Pairs = Rounds * K_::BareStreams * K_::W;
        return K_::BareLimit(Rounds);
    });
}

std::int32_t Lanes(bool Wide)
{
    return Wide ? TKernels<8, THardwareForm>::W : TKernels<4, THardwareForm>::W;
}

// Internal: CorrectlyRounded.cpp exports one of the same name and namespace.
static bool HasFused()
{
    return HasFusedForms;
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
HWY_EXPORT(ForcesRange);
HWY_EXPORT(PairsOutside);
HWY_EXPORT(PairsInside);
HWY_EXPORT(PairFactors);
HWY_EXPORT(PairAdds);
HWY_EXPORT(BareLimit);
HWY_EXPORT(Lanes);
HWY_EXPORT(HasFused);
HWY_EXPORT(ChosenTarget);

namespace {

std::atomic<std::int32_t> RequestedLanes{0};
std::atomic<TKernelDivision> RequestedDivision{TKernelDivision::Measured};

// Pairs per second of the bare limit at one width and form, the best of a
// few short runs.
double BareRate(bool Wide, bool Fused)
{
    // The fused forms take several times longer per round: fewer rounds
    // keep the whole measurement at a few milliseconds.
    const std::int64_t Rounds = Fused ? 1024 : 4096;
    double Best = 0.0;
    volatile double Sink = 0.0;
    for (int Run = 0; Run < 5; ++Run) {
        std::int64_t Pairs = 0;
        const auto Begin = std::chrono::steady_clock::now();
        Sink = Sink + HWY_DYNAMIC_DISPATCH(BareLimit)(Rounds, Wide, Fused, &Pairs);
        const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
        if (Seconds > 0.0)
            Best = std::max(Best, static_cast<double>(Pairs) / Seconds);
    }
    return Best;
}

// The bare limit at every width and form the unit has, measured once (about
// 3 ms here) on the unit the process runs on. 0 where there is no such
// combination. The width and the form change no bit of a result.
struct TRates {
    double Rate[2][2]; // [wide][fused]
};

const TRates& MeasuredRates()
{
    static const TRates Rates = [] {
        TRates R{};
        const bool HasWide = HWY_DYNAMIC_DISPATCH(Lanes)(true) > HWY_DYNAMIC_DISPATCH(Lanes)(false);
        const bool HasFusedForms = HWY_DYNAMIC_DISPATCH(HasFused)();
        BareRate(false, false); // wakes the vector unit and the clock up
        for (const bool Wide : {false, true})
            for (const bool Fused : {false, true})
                if ((HasWide || !Wide) && (HasFusedForms || !Fused))
                    R.Rate[Wide][Fused] = BareRate(Wide, Fused);
        return R;
    }();
    return Rates;
}

// A width or form set by SetKernelLanes or SetKernelDivision is kept; only
// what is left to choose is measured.
TKernelChoice Choice()
{
    const std::int32_t Lanes = RequestedLanes.load(std::memory_order_relaxed);
    const TKernelDivision Division = RequestedDivision.load(std::memory_order_relaxed);
    if (Lanes != 0 && Division != TKernelDivision::Measured)
        return {Lanes >= 8, Division == TKernelDivision::Fused && HWY_DYNAMIC_DISPATCH(HasFused)()};
    return ChooseKernels(MeasuredRates().Rate, Lanes, Division);
}

} // namespace
} // namespace kelvara

std::int32_t KernelPairRows(TGravityCopies& Copies, std::int32_t First, std::int32_t& BlockEnd)
{
    const TKernelChoice C = kelvara::Choice();
    return HWY_DYNAMIC_DISPATCH(kelvara::PairRows)(&Copies, First, &BlockEnd, C.Wide, C.Fused);
}

void KernelForcesRange(const TBodyList& Objects, TGravityCopies& Copies, std::int32_t Start, std::int32_t End)
{
    const TKernelChoice C = kelvara::Choice();
    HWY_DYNAMIC_DISPATCH(kelvara::ForcesRange)(&Copies, Start, End, C.Wide, C.Fused);
    if (!Copies.Abandoned())
        KernelStoreForces(Objects, Copies, Start, End);
}

void KernelForcesOutside(TGravityCopies& Copies, std::int32_t Start, std::int32_t End, std::int32_t From,
                         std::int32_t To, bool Begin)
{
    const TKernelChoice C = kelvara::Choice();
    HWY_DYNAMIC_DISPATCH(kelvara::PairsOutside)(&Copies, Start, End, From, To, Begin, C.Wide, C.Fused);
}

void KernelPairTiles(TGravityCopies& Copies, std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart,
                     std::int32_t ColEnd)
{
    const TKernelChoice C = kelvara::Choice();
    HWY_DYNAMIC_DISPATCH(kelvara::PairsInside)(&Copies, RowStart, RowEnd, ColStart, ColEnd, C.Wide, C.Fused);
}

void KernelPairFactors(TGravityCopies& Copies, std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart,
                       std::int32_t ColEnd, double* Factors, std::uint8_t* Touched)
{
    const TKernelChoice C = kelvara::Choice();
    HWY_DYNAMIC_DISPATCH(kelvara::PairFactors)
    (&Copies, RowStart, RowEnd, ColStart, ColEnd, Factors, Touched, C.Wide, C.Fused);
}

void KernelPairAdds(TGravityCopies& Copies, std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart,
                    std::int32_t ColEnd, const double* Factors, const std::uint8_t* Touched)
{
    const TKernelChoice C = kelvara::Choice();
    HWY_DYNAMIC_DISPATCH(kelvara::PairAdds)
    (&Copies, RowStart, RowEnd, ColStart, ColEnd, Factors, Touched, C.Wide, C.Fused);
}

void KernelStoreForces(const TBodyList& Objects, const TGravityCopies& Copies, std::int32_t Start, std::int32_t End)
{
    const PMasseObjekt* Bodies = Objects.Data();
    for (std::int32_t I = Start; I < End; ++I) {
        TMasseObjekt& A = *Bodies[I];
        A.ForceX = Copies.ForceX[I];
        A.ForceY = Copies.ForceY[I];
        const auto P = static_cast<std::int32_t>(Copies.Partner[I]);
        A.MergePartner = P >= 0 ? Bodies[P] : nullptr;
    }
}

const char* KernelTargetName()
{
    return hwy::TargetName(HWY_DYNAMIC_DISPATCH(kelvara::ChosenTarget)());
}

void SetKernelLanes(std::int32_t MaxLanes)
{
    kelvara::RequestedLanes.store(MaxLanes, std::memory_order_relaxed);
}

std::int32_t KernelLanes()
{
    return HWY_DYNAMIC_DISPATCH(kelvara::Lanes)(kelvara::Choice().Wide);
}

void SetKernelDivision(TKernelDivision Division)
{
    kelvara::RequestedDivision.store(Division, std::memory_order_relaxed);
}

// Eight doubles a vector only where the divider takes them clearly faster
// per lane than four: some 512-bit units divide at the 256-bit rate per lane,
// and the wider tiles and transposes then only cost. The fused forms only
// where they are clearly faster than the instructions: the bare limit does
// not see what they add in the kernels (the calls, the fallback test).
TKernelChoice ChooseKernels(const double (&Rates)[2][2], std::int32_t Lanes, TKernelDivision Division)
{
    TKernelChoice Best{false, false};
    double BestScore = -1.0;
    for (const bool Wide : {false, true}) {
        for (const bool Fused : {false, true}) {
            if (Lanes != 0 && Wide != (Lanes >= 8))
                continue;
            if (Division != TKernelDivision::Measured && Fused != (Division == TKernelDivision::Fused))
                continue;
            const double Rate = Rates[Wide][Fused];
            const double Score = Rate / (Wide ? 1.3 : 1.0) / (Fused ? 1.15 : 1.0);
            if (Score > BestScore) {
                BestScore = Score;
                Best = {Wide, Fused && Rate > 0.0};
            }
        }
    }
    return Best;
}

TKernelDivision KernelDivision()
{
    return kelvara::Choice().Fused ? TKernelDivision::Fused : TKernelDivision::Hardware;
}

double KernelBareLimit(std::int32_t MaxLanes, TKernelDivision Division, std::int64_t Rounds, std::int64_t& Pairs)
{
    const bool Fused = Division == TKernelDivision::Fused && HWY_DYNAMIC_DISPATCH(kelvara::HasFused)();
    return HWY_DYNAMIC_DISPATCH(kelvara::BareLimit)(Rounds, MaxLanes >= 8, Fused, &Pairs);
}
#endif
