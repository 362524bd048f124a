// The simulator's view state, shared by the drawing and the mouse handling.
#pragma once

#include "engine/GSystem.h" // AstronomicalUnit

#include <cstdint>

// One wheel notch zooms out by this factor; a notch in divides by it.
inline constexpr double WheelFactor = 0.8;

struct TView {
    std::int32_t OffsetX = 0;  // horizontal pan offset, pixels
    std::int32_t OffsetY = 0;  // vertical pan offset, pixels
    double Scale = 100.0;      // pixels per astronomical unit
    double DiameterZoom = 1.0; // factor on drawn body radii
    // Index in the live list, -1 for none. A position, not a body: after a
    // merge ahead of it the same index designates the body that moved there.
    std::int32_t Selected = -1;
};

inline void ResetView(TView& View)
{
    View = TView{};
}
