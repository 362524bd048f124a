// What the mouse does to the system: choosing the body drawn nearest to a
// point, and throwing a new body in with a drag.
#pragma once

#include "driver/GSystemThread.h"
#include "engine/MasseObjekt.h"
#include "simulator/StepLockGuard.h"
#include "engine/TrailRecorder.h"
#include "simulator/View.h"

#include <cstdint>

// Sets View.Selected to the body whose drawn centre is nearest to (X, Y), at
// any distance; a tie goes to the lower index. With no bodies the selection
// stays. Width and Height are the paint box's. The caller holds the driver's
// lock (or the driver is parked) until it has also read the chosen body.
void SelectNearest(const TGSystem& System, TView& View, std::int32_t Width, std::int32_t Height, std::int32_t X,
                   std::int32_t Y);
inline void SelectNearest(TGSystemThread* SystemThread, TView& View, std::int32_t Width, std::int32_t Height,
                          std::int32_t X, std::int32_t Y)
{
    SelectNearest(*SystemThread->System(), View, Width, Height, X, Y);
}

// Sets Body's position and velocity from the drag, as ThrowInBody does.
void PlaceThrownBody(const TView& View, std::int32_t Width, std::int32_t Height, std::int32_t X1, std::int32_t Y1,
                     std::int32_t X2, std::int32_t Y2, TMasseObjekt& Body);

// Places Body under (X1, Y1), with the origin at the view's centre point (the
// selected body plays no part), gives it the drag to (X2, Y2) in metres per
// 100000 s as its velocity, and adds it to the system. Returns whether the
// system accepted it; a refused body has been released (FreeObject), so Body
// must not be used afterwards either way. Where a driver steps System, the
// caller holds its lock.
//
// Trails are matched to the list before and after the add: a record made at
// the address of a body the driver merged away since the recorder last
// looked would otherwise take over that body's trail.
bool ThrowInBody(TGSystem& System, TTrailRecorder& Trails, const TView& View, std::int32_t Width, std::int32_t Height,
                 std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, PMasseObjekt Body);
