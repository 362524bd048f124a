// Orbit trails: each body's recent path as a line in its own colour, fading
// from opaque at the body to faint where its oldest sample is about to go.
#pragma once

#include "simulator/PictureRaster.h"
#include "engine/TrailRecorder.h"
#include "simulator/View.h"
#include "simulator/ViewTransform.h"

#include <cstdint>

// Draws the trails of a copy taken with the picture, through the picture's
// transform; segments are clipped to the paint box first, so a trail zoomed
// far out of it costs only its transform. Needs no lock.
void DrawTrails(TRaster& Raster, const TView& View, const TViewCentre& Centre, const TTrailCopy& Trails);
