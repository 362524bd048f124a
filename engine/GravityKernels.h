// The vector kernels of the force phase, on the best unit of the running
// machine (AVX-512, AVX2, SSE4 or plain scalar code, chosen at run time), at
// the width that unit's divider serves best (KernelLanes).
//
// Each keeps the plain loops' order of operations for every body: a body's
// force starts at 0 and receives the other bodies' contributions in the order
// of their list indexes, each computed with the same operations as Attract
// (no fused multiply-add, no reassociation; square roots and divisions
// correctly rounded, by the instructions or by the fused forms of
// CorrectlyRounded-inl.h). The results are therefore bit for bit those of
// GravityReference.cpp on any unit.
#pragma once

#include "engine/BodyList.h"
#include "engine/GravityCopies.h"

#include <cstdint>

// Rows First .. Count - 2 of the single-thread pair loop on the copies, in
// blocks of rows as wide as a vector. Returns -1 when every row is done.
// Before a block of rows that holds a touching pair it stops instead: it
// returns the block's first row, sets BlockEnd to the row after the block and
// leaves the forces in the copies exactly as they were before the block.
std::int32_t KernelPairRows(TGravityCopies& Copies, std::int32_t First, std::int32_t& BlockEnd);
// What KernelPairRows returns when it gave up (TGravityCopies::Abandon)
// before a block of rows; the copies' forces are then partial.
inline constexpr std::int32_t KernelRowsAbandoned = -2;

// Below this many bodies the steps run the plain loops instead: one pair
// costs the plain loop a fraction of what setting up the vector code does
// (on an AVX-512 unit, 13 ns against 49 for two bodies; even at four).
inline constexpr std::int32_t KernelLeastBodies = 4;

// Range ends of the phased step's force phase are multiples of this (or the
// body count): the widest vector of bodies never straddles two ranges.
inline constexpr std::int32_t KernelRangeAlignment = 8;

// The force range Start .. End - 1 of the phased step (ends checked as above,
// Copies gathered from this list): ForceX, ForceY and MergePartner of the
// range's records, and of the range in the copies. Writes nothing else, so
// the ranges of one step can run at once on the one copy. Given up
// (TGravityCopies::Abandon), it leaves the records alone.
void KernelForcesRange(const TBodyList& Objects, TGravityCopies& Copies, std::int32_t Start, std::int32_t End);

// The force range Start .. End - 1 in pieces, for a schedule that evaluates
// each pair inside the range once on several threads (ends and the copies as
// above; each piece writes only the sums and partners it names):
// - KernelForcesOutside: the bodies Start .. End - 1 take the pulls of the
//   bodies From .. To - 1, which lie outside Start .. End, one-sided; Begin
//   starts their sums (at 0, no partner) instead of going on with them.
// - KernelPairTiles: the rows RowStart .. RowEnd - 1 against the columns
//   ColStart .. ColEnd - 1, each pair once, both sides; ColStart == RowStart
//   (ColEnd == RowEnd) is the rows against each other. Rows are whole
//   vectors (RowEnd a multiple of KernelRangeAlignment or the body count),
//   and with ColStart > RowStart, ColStart >= RowEnd.
// - KernelStoreForces: ForceX, ForceY and MergePartner of the records
//   Start .. End - 1 from the copies.
// A body's force comes out as the force range gives it when it receives
// these pieces in the order of its partners: [0, Start), then the pieces
// inside the range in the order of their columns (as a column of earlier
// rows, then its own rows, then as a row), then [End, n).
void KernelForcesOutside(TGravityCopies& Copies, std::int32_t Start, std::int32_t End, std::int32_t From,
                         std::int32_t To, bool Begin);
void KernelPairTiles(TGravityCopies& Copies, std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart,
                     std::int32_t ColEnd);
void KernelStoreForces(const TBodyList& Objects, const TGravityCopies& Copies, std::int32_t Start, std::int32_t End);
// KernelPairTiles (ColStart > RowStart) in two passes with its bits:
// KernelPairFactors reads only positions, masses and diameters, so it may run
// while other threads still add to the columns, and leaves the pairs'
// factors in Factors (room for KernelFactorRoom doubles) and which tiles
// touch in Touched (room for KernelTouchRoom bytes); KernelPairAdds then adds
// them to the rows and the columns and notes the touches.
void KernelPairFactors(TGravityCopies& Copies, std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart,
                       std::int32_t ColEnd, double* Factors, std::uint8_t* Touched);
void KernelPairAdds(TGravityCopies& Copies, std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart,
                    std::int32_t ColEnd, const double* Factors, const std::uint8_t* Touched);
constexpr std::int64_t KernelFactorRoom(std::int32_t Rows, std::int32_t Cols)
{
    return static_cast<std::int64_t>(Rows) * (Cols + KernelRangeAlignment);
}
constexpr std::int64_t KernelTouchRoom(std::int32_t Rows, std::int32_t Cols)
{
    return static_cast<std::int64_t>(Rows) * Cols;
}

// The unit the kernels run on, for example "AVX3" or "AVX2".
const char* KernelTargetName();

// The most doubles a vector holds: 8 or 4 (fewer where the unit has fewer
// lanes); 0, the default, chooses by a short measurement of the divider once
// per process (with the form below). The width changes no bit of any result,
// only the speed.
void SetKernelLanes(std::int32_t MaxLanes);
// The lanes of a vector the kernels use now, on the current unit.
std::int32_t KernelLanes();

// How the kernels take square roots and divide: with the instructions, or
// with the correctly rounded fused-multiply-add forms (CorrectlyRounded-inl.h;
// only on units with fused multiply-add, elsewhere the instructions). Both
// give the same bits. Measured, the default, chooses by a short measurement
// once per process, with the width.
enum class TKernelDivision : std::int32_t { Measured, Hardware, Fused };
void SetKernelDivision(TKernelDivision Division);
// The form the kernels use now, on the current unit: Hardware or Fused.
TKernelDivision KernelDivision();

// What the kernels run with, and how it is chosen from the bare limit's pairs
// per second at each combination, Rates[wide][fused] (0 where the unit has no
// such combination; narrow is four doubles, wide eight), and from what
// SetKernelLanes and SetKernelDivision ask for (0 and Measured: choose).
struct TKernelChoice {
    bool Wide;
    bool Fused;
};
TKernelChoice ChooseKernels(const double (&Rates)[2][2], std::int32_t Lanes, TKernelDivision Division);

// The bare limit of every kernel here: one square root and two divisions per
// pair in independent streams, at most MaxLanes doubles a vector, in the form
// Division (Fused where the unit has none: the instructions). Runs Rounds
// rounds, sets Pairs to the pairs they stand for, and returns a sum that the
// caller must use (so that the work is not optimised away).
double KernelBareLimit(std::int32_t MaxLanes, TKernelDivision Division, std::int64_t Rounds, std::int64_t& Pairs);
