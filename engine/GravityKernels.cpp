// The force kernels, compiled once per vector unit and chosen at run time,
// each at two widths (at most 4 or at most 8 doubles a vector).
//
// Every pair is evaluated with the operations of Attract, lane by lane:
//   dx := Xa - Xb; dy := Ya - Yb; r := sqrt(dy*dy + dx*dx);
//   k := (((Ma * Mb) / (r*r)) * G) / r; fx := dx * k; fy := dy * k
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
// Force slice (each pair from both sides): each lane owns one body of the
// slice and runs over all bodies in index order, skipping itself.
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
// against itself is evaluated from both sides (like a slice), which gives a
// row body its earlier rows in order, then its later ones. The single-thread
// step runs the row blocks over all bodies.
//
// Force range (the phased step): a thread owns the bodies [s, e) and alone
// writes them. Each takes the pulls of [0, s) one-sided, then those of its own
// range from the row blocks over [s, e) (each pair inside once), then those of
// [e, n) one-sided: index order again, with no thread waiting for another.
// Instead of the single-thread step's merging, a body notes the highest index
// it touches, as the force slices do.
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
#include <atomic>
#include <chrono>
#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace kelvara {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

template <std::size_t MaxLanes>
struct TKernels {
    using D = hn::CappedTag<double, MaxLanes>;
    using V = hn::Vec<D>;
    using M = hn::Mask<D>;
    static constexpr std::int32_t W = static_cast<std::int32_t>(hn::MaxLanes(D()));

    struct TPull {
        V Fx, Fy;
        M HasForce; // false where Attract adds no force (distance squared is 0)
        M Touch;    // the two discs overlap
    };

    static HWY_INLINE TPull Pull(V Xa, V Ya, V Ma, V Da, V Xb, V Yb, V Mb, V Db)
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
            const V R = hn::Sqrt(Dy * Dy + Dx * Dx);
            const M Touch = hn::Lt(R * hn::Set(d, 2.0), Di + hn::Set(d, C.Diameter[J]));
            if (!hn::AllFalse(d, Touch))
                NoteTouches(C, Touch, I0, J, true);
        }
    }

    // One tile of row blocks: rows I0 .. I0+W-1 (all present) against columns
    // J0 .. J0+Cols-1, all behind the rows. Adds to the row sums in AccX/AccY
    // and to the column sums in the copies. The single-thread step (Phased
    // false) saves the column sums in the undo arrays first and returns false,
    // before writing anything, if a pair touches; the phased step notes the
    // touching pairs instead.
    template <bool Full, bool Phased>
    static HWY_INLINE bool RowTile(TGravityCopies& C, std::int32_t I0, std::int32_t J0, std::int32_t Cols, V Xi, V Yi,
                                   V Mi, V Di, V& AccX, V& AccY)
    {
        const D d;
        V Cx[W];
        V Cy[W];
        M AnyTouch = hn::FirstN(d, 0);
        // Stage by stage over the tile's columns: every square root, then
        // every first division, then every second one. A pair's three depend
        // on each other, and one column at a time leaves the divider waiting.
        V R[W];
        V Q[W];
        for (std::int32_t T = 0; T < W; ++T) {
            if (!Full && T >= Cols) {
                Cx[T] = hn::Zero(d);
                Cy[T] = hn::Zero(d);
                continue;
            }
            const std::int32_t J = J0 + T;
            Cx[T] = Xi - hn::Set(d, C.PosX[J]); // dx, until it becomes the pull
            Cy[T] = Yi - hn::Set(d, C.PosY[J]);
            R[T] = hn::Sqrt(Cy[T] * Cy[T] + Cx[T] * Cx[T]);
        }
        for (std::int32_t T = 0; T < W && (Full || T < Cols); ++T) {
            const std::int32_t J = J0 + T;
            Q[T] = ((Mi * hn::Set(d, C.Mass[J])) / (R[T] * R[T])) * hn::Set(d, GravityConstant);
            AnyTouch = hn::Or(AnyTouch, hn::Lt(R[T] * hn::Set(d, 2.0), Di + hn::Set(d, C.Diameter[J])));
        }
        for (std::int32_t T = 0; T < W && (Full || T < Cols); ++T) {
            const V K = Q[T] / R[T];
            // As Pull: no force where the distance squared is 0.
            const M HasForce = hn::Not(hn::Eq(R[T] * R[T], hn::Zero(d)));
            Cx[T] = hn::IfThenElseZero(HasForce, Cx[T] * K);
            Cy[T] = hn::IfThenElseZero(HasForce, Cy[T] * K);
            AccX = AccX - Cx[T];
            AccY = AccY - Cy[T];
        }
        if (!hn::AllFalse(d, AnyTouch)) {
            if constexpr (!Phased)
                return false;
            NoteTileTouches(C, I0, J0, Cols, Xi, Yi, Di);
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
            for (std::int32_t T = 0; T < Rows; ++T) {
                const std::int32_t J = I0 + T;
                const TPull P = Pull(Xi, Yi, Mi, Di, hn::Set(d, C.PosX[J]), hn::Set(d, C.PosY[J]),
                                     hn::Set(d, C.Mass[J]), hn::Set(d, C.Diameter[J]));
                const M Other = hn::Ne(LaneIndex, hn::Set(d, static_cast<double>(T)));
                const M Apply = hn::And(Other, P.HasForce);
                AccX = hn::IfThenElse(Apply, AccX - P.Fx, AccX);
                AccY = hn::IfThenElse(Apply, AccY - P.Fy, AccY);
                const M Touching = hn::And(hn::And(Other, Present), P.Touch);
                if constexpr (Phased) {
                    if (!hn::AllFalse(d, Touching))
                        NoteTouches(C, Touching, I0, J, false);
                }
                Touch = hn::Or(Touch, Touching);
            }
            bool Clean = Phased || hn::AllFalse(d, Touch);

            std::int32_t J0 = I0 + W; // the first tile not yet added
            while (Clean && J0 < End) {
                const std::int32_t Cols = std::min(W, End - J0);
                Clean = Cols == W ? RowTile<true, Phased>(C, I0, J0, W, Xi, Yi, Mi, Di, AccX, AccY)
                                  : RowTile<false, Phased>(C, I0, J0, Cols, Xi, Yi, Mi, Di, AccX, AccY);
                if (Clean)
                    J0 += W;
            }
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
        const D d;
        const V One = hn::Set(d, 1.0);
        for (std::int32_t B = Start; B < End; B += U * W) {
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
            for (std::int32_t J = From; J < To; ++J) {
                const V Xb = hn::Set(d, C.PosX[J]);
                const V Yb = hn::Set(d, C.PosY[J]);
                const V Mb = hn::Set(d, C.Mass[J]);
                const V Db = hn::Set(d, C.Diameter[J]);
                for (std::int32_t Q = 0; Q < U; ++Q) {
                    const TPull P = Pull(Xa[Q], Ya[Q], Ma[Q], Da[Q], Xb, Yb, Mb, Db);
                    AccX[Q] = hn::IfThenElse(P.HasForce, AccX[Q] - P.Fx, AccX[Q]);
                    AccY[Q] = hn::IfThenElse(P.HasForce, AccY[Q] - P.Fy, AccY[Q]);
                    // Later contacts overwrite earlier ones: the highest index stays.
                    Partner[Q] = hn::IfThenElse(P.Touch, Other, Partner[Q]);
                }
                Other = Other + One;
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

    // Vectors of slice bodies handled together, so that each body read from
    // the source serves U * W lanes.
    static constexpr std::int32_t SliceVectors = 2;

    template <class Source>
    static void SliceBlocks(const TBodyList& Objects, const Source& From, std::int32_t Start, std::int32_t Stride)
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

    // What bounds every kernel here: one square root and two divisions per
    // pair, in independent streams so that only the units' throughput counts.
    static double BareLimit(std::int64_t Rounds)
    {
        constexpr int Streams = 4;
        const D d;
        const V Step = hn::Set(d, 0.25);
        const V Numerator = hn::Set(d, 3.0);
        V X[Streams], Acc[Streams];
        for (int S = 0; S < Streams; ++S) {
            X[S] = hn::Iota(d, 1.5 + static_cast<double>(S * W));
            Acc[S] = hn::Zero(d);
        }
        for (std::int64_t R = 0; R < Rounds; ++R) {
            for (int S = 0; S < Streams; ++S) {
                const V Root = hn::Sqrt(X[S]);
                Acc[S] = Acc[S] + (Numerator / X[S]) / Root;
                X[S] = X[S] + Step;
            }
        }
        V Sum = Acc[0];
        for (int S = 1; S < Streams; ++S)
            Sum = Sum + Acc[S];
        return hn::GetLane(hn::SumOfLanes(d, Sum));
    }
};

// Narrow: at most four doubles a vector; wide: at most eight (the same where
// the unit holds four or fewer).
using TNarrow = TKernels<4>;
using TWide = TKernels<8>;

std::int32_t PairRows(TGravityCopies* Copies, std::int32_t First, std::int32_t* BlockEnd, bool Wide)
{
    return Wide ? TWide::RowBlocks<false>(*Copies, First, Copies->Count, BlockEnd)
                : TNarrow::RowBlocks<false>(*Copies, First, Copies->Count, BlockEnd);
}

void ForcesRange(TGravityCopies* Copies, std::int32_t Start, std::int32_t End, bool Wide)
{
    if (Wide)
        TWide::ForcesRange(*Copies, Start, End);
    else
        TNarrow::ForcesRange(*Copies, Start, End);
}

template <class K>
void SliceAt(const TBodyList& Objects, const TGravityCopies* Copies, std::int32_t Start, std::int32_t Stride)
{
    if (Copies != nullptr)
        K::SliceBlocks(Objects, typename K::TFromCopies{*Copies}, Start, Stride);
    else
        K::SliceBlocks(Objects, typename K::TFromRecords{Objects.Data()}, Start, Stride);
}

void ForcesSlice(const TBodyList* Objects, const TGravityCopies* Copies, std::int32_t Start, std::int32_t Stride,
                 bool Wide)
{
    if (Wide)
        SliceAt<TWide>(*Objects, Copies, Start, Stride);
    else
        SliceAt<TNarrow>(*Objects, Copies, Start, Stride);
}

double BareLimit(std::int64_t Rounds, bool Wide)
{
    return Wide ? TWide::BareLimit(Rounds) : TNarrow::BareLimit(Rounds);
}

std::int32_t Lanes(bool Wide)
{
    return Wide ? TWide::W : TNarrow::W;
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
HWY_EXPORT(ForcesSlice);
HWY_EXPORT(BareLimit);
HWY_EXPORT(Lanes);
HWY_EXPORT(ChosenTarget);

namespace {

std::atomic<std::int32_t> RequestedLanes{0};

// Pairs per second of the bare limit at one width, the best of a few short runs.
double BareRate(bool Wide)
{
    constexpr std::int64_t Rounds = 4096;
    double Best = 0.0;
    volatile double Sink = 0.0;
    for (int Run = 0; Run < 5; ++Run) {
        std::int64_t Pairs = 0;
        const auto Begin = std::chrono::steady_clock::now();
        Sink = Sink + KernelBareLimit(Wide ? 8 : 4, Rounds, Pairs);
        const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
        if (Seconds > 0.0)
            Best = std::max(Best, static_cast<double>(Pairs) / Seconds);
    }
    return Best;
}

// Eight doubles a vector only where the divider takes them clearly faster
// per lane than four: some 512-bit units divide at the 256-bit rate per lane,
// and the wider tiles and transposes then only cost. Measured once (about a
// millisecond), on the unit the process runs on; the width changes no bit of
// a result.
bool MeasuredWide()
{
    static const bool Wide = [] {
        if (HWY_DYNAMIC_DISPATCH(Lanes)(true) <= HWY_DYNAMIC_DISPATCH(Lanes)(false))
            return false;
        BareRate(false); // wakes the vector unit and the clock up
        return BareRate(true) > 1.3 * BareRate(false);
    }();
    return Wide;
}

bool Wide()
{
    const std::int32_t Requested = RequestedLanes.load(std::memory_order_relaxed);
    if (Requested != 0)
        return Requested >= 8;
    return MeasuredWide();
}

} // namespace
} // namespace kelvara

std::int32_t KernelPairRows(TGravityCopies& Copies, std::int32_t First, std::int32_t& BlockEnd)
{
    return HWY_DYNAMIC_DISPATCH(kelvara::PairRows)(&Copies, First, &BlockEnd, kelvara::Wide());
}

void KernelForcesSlice(const TBodyList& Objects, const TGravityCopies* Copies, std::int32_t Start,
                       std::int32_t Stride)
{
    HWY_DYNAMIC_DISPATCH(kelvara::ForcesSlice)(&Objects, Copies, Start, Stride, kelvara::Wide());
}

void KernelForcesRange(const TBodyList& Objects, TGravityCopies& Copies, std::int32_t Start, std::int32_t End)
{
    HWY_DYNAMIC_DISPATCH(kelvara::ForcesRange)(&Copies, Start, End, kelvara::Wide());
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
    return HWY_DYNAMIC_DISPATCH(kelvara::Lanes)(kelvara::Wide());
}

double KernelBareLimit(std::int32_t MaxLanes, std::int64_t Rounds, std::int64_t& Pairs)
{
    const bool Wide = MaxLanes >= 8;
    Pairs = Rounds * 4 * HWY_DYNAMIC_DISPATCH(kelvara::Lanes)(Wide);
    return HWY_DYNAMIC_DISPATCH(kelvara::BareLimit)(Rounds, Wide);
}
#endif
