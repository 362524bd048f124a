// "Fit to view": centre and zoom the view on every body at once.
#pragma once

#include "engine/GSystem.h"
#include "simulator/View.h"

#include <cstdint>

struct TPublishedBodies;

// Pixels kept free along each edge of the paint box: the status lines take
// the top, the bodies' names hang to the right of and below their discs.
struct TFitMargins {
    std::int32_t Left = 16;
    std::int32_t Top = 16;
    std::int32_t Right = 16;
    std::int32_t Bottom = 16;
};

// What a fit keeps inside the box: the bodies where they are now, or the
// orbits they move on (FitViewToMotion).
enum class TFitReach { Now, Motion };

// The margins of a picture with StatusLines status lines of LineHeight
// pixels at the top, and, with names shown, room for a name to the right of
// and below the bodies at the edges.
TFitMargins PictureMargins(std::int32_t StatusLines, std::int32_t LineHeight, bool Names);

// Pans and zooms View so that every body's drawn centre lies inside the
// Width x Height paint box less the margins, centred between them. The scale is
// the largest of the wheel's steps (100 pixels per astronomical unit times a
// whole power of the wheel factor) that fits; where the 32-bit pan offsets
// cannot reach that far, a coarser step. The selection, and with it the body
// the view follows, stays as it is: only the offsets and the scale change.
// Without bodies (or with one, or all on one point) the scale stays and the
// bodies' point is centred. Bodies with a position that is not finite are
// never drawn and are left out. The caller holds the driver's lock (or the
// driver is parked). Margins that leave less than half the box are shrunk
// in proportion, so a tiny box still gets its bodies inside.
void FitView(const TGSystem& System, TView& View, std::int32_t Width, std::int32_t Height, TFitMargins Margins = {});
// The same for a copy the driver published (TGSystemThread::Published),
// which needs no lock.
void FitView(const TPublishedBodies& Bodies, TView& View, std::int32_t Width, std::int32_t Height,
             TFitMargins Margins = {});
// The same for where the bodies will go: every body's orbit about the
// centre of mass inside, so that a scenario just loaded stays in view as it
// moves, centred on its centre of mass.
void FitViewToMotion(const TPublishedBodies& Bodies, TView& View, std::int32_t Width, std::int32_t Height,
                     TFitMargins Margins = {});
