// Orbit trails: each body's recent path as a line in its own colour, fading
// from opaque at the body to faint where its oldest sample is about to go.
#pragma once

#include "TrailRecorder.h"
#include "View.h"
#include "ViewTransform.h"

#include <cstdint>

class QPainter;

// Draws the trails of a copy taken with the picture, through the picture's
// transform; segments are clipped to the paint box first, so a trail zoomed
// far out of it costs only its transform. Needs no lock.
void DrawTrails(QPainter& Canvas, std::int32_t Width, std::int32_t Height, const TView& View,
                const TViewCentre& Centre, const TTrailCopy& Trails);
