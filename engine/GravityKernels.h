// The vector kernels of the force phase, on the best unit of the running
// machine (AVX-512, AVX2, SSE4 or plain scalar code, chosen at run time).
//
// Each keeps the plain loops' order of operations for every body: a body's
// force starts at 0 and receives the other bodies' contributions in the order
// of their list indexes, each computed with the same operations as Attract
// (no fused multiply-add, no reassociation). The results are therefore bit
// for bit those of GravityReference.cpp on any unit.
#pragma once

#include "BodyList.h"
#include "GravityCopies.h"

#include <cstdint>

// Rows First .. Count - 2 of the single-thread pair loop on the copies, in
// blocks of rows as wide as a vector. Returns -1 when every row is done.
// Before a block of rows that holds a touching pair it stops instead: it
// returns the block's first row, sets BlockEnd to the row after the block and
// leaves the forces in the copies exactly as they were before the block.
std::int32_t KernelPairRows(TGravityCopies& Copies, std::int32_t First, std::int32_t& BlockEnd);

// The force slice Start, Start + Stride, ... (Start and Stride already
// checked): ForceX, ForceY and MergePartner of the slice's records. Reads the
// other bodies from Copies if given (gathered from this list), else from the
// records themselves.
void KernelForcesSlice(const TBodyList& Objects, const TGravityCopies* Copies, std::int32_t Start,
                       std::int32_t Stride);

// The unit the kernels run on, for example "AVX3" or "AVX2".
const char* KernelTargetName();
