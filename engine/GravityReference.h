// The plain loops of one step, kept as the yardstick for the vector code.
//
// Every fast path (the steps in Gravity.cpp, which run the vector kernels)
// must leave the bodies bit for bit as these loops do. They walk the pointer
// list and call Attract per pair, exactly in the written order, so that anyone
// can read off the order of operations that the vector code has to keep.
// SetGravityReference(true) makes the system's own CalcStep and force ranges run
// these loops instead (tests and the side-by-side benchmark use it); its force
// slices always run them.
#pragma once

#include "engine/GSystem.h"

#include <cstdint>

// Process-wide choice of the plain loops over the vector code; false by
// default. Set it while no step runs.
void SetGravityReference(bool Enabled);
bool GravityReference();

void ReferenceCalcStep(TGSystem& System, double TimeStep);
void ReferenceCalcForcesSlice(TGSystem& System, std::int32_t Start, std::int32_t Stride);
// From: the first body that may have a merge partner (those before have none).
void ReferenceResolveContacts(TGSystem& System, std::int32_t From = 0);
void ReferenceMoveSlice(TGSystem& System, std::int32_t Start, std::int32_t Stride, double TimeStep);
// The bodies Start .. End - 1 (End beyond the list: to its end), each with
// its full row or its motion, as the slices compute them.
void ReferenceCalcForcesRange(TGSystem& System, std::int32_t Start, std::int32_t End);
void ReferenceMoveRange(TGSystem& System, std::int32_t Start, std::int32_t End, double TimeStep);

// Rows First .. Last of the single-thread pair loop: each row I attracts the
// bodies behind it and merges a touching one at once. Rows beyond the end of
// the shrinking list do nothing. The fast step hands the rows around a
// contact to this loop.
void ReferencePairRows(TGSystem& System, std::int32_t First, std::int32_t Last);

// The motion of one body: semi-implicit Euler, the new speed moves it. A body
// of mass 0 (left by a merge whose masses cancelled) feels no force, since
// every pull on it is a product with its mass; it keeps its speed rather than
// turning NaN by dividing 0 by 0.
inline void MoveBody(TMasseObjekt& Body, double TimeStep)
{
    if (Body.Mass != 0.0) {
        Body.SpeedX = (Body.ForceX / Body.Mass) * TimeStep + Body.SpeedX;
        Body.SpeedY = (Body.ForceY / Body.Mass) * TimeStep + Body.SpeedY;
    }
    Body.PosX = Body.SpeedX * TimeStep + Body.PosX;
    Body.PosY = Body.SpeedY * TimeStep + Body.PosY;
}
