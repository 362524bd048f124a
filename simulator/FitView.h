// "Fit to view": centre and zoom the view on every body at once.
#pragma once

#include "GSystem.h"
#include "View.h"

#include <cstdint>

// Pans and zooms View so that every body's drawn centre lies inside the
// Width x Height paint box, a small margin in from its edge. The scale is
// the largest of the wheel's steps (100 pixels per astronomical unit times a
// whole power of the wheel factor) that fits; where the 32-bit pan offsets
// cannot reach that far, a coarser step. The selection, and with it the body
// the view follows, stays as it is: only the offsets and the scale change.
// Without bodies (or with one, or all on one point) the scale stays and the
// bodies' point is centred. Bodies with a position that is not finite are
// never drawn and are left out. The caller holds the driver's lock (or the
// driver is parked).
void FitView(const TGSystem& System, TView& View, std::int32_t Width, std::int32_t Height);

// Whether (X, Y) lies on a drawn body or within a few pixels of one.
bool OnABody(const TGSystem& System, const TView& View, std::int32_t Width, std::int32_t Height, std::int32_t X,
             std::int32_t Y);
