// The map between the world plane (metres) and the paint box (pixels, y down).
//
// A world point (px, py) is drawn at
//   sx = Width div 2 + WorldToScreen(px - cx, AstronomicalUnit, Scale, OffsetX)
//   sy = Height div 2 + WorldToScreen(py - cy, AstronomicalUnit, Scale, OffsetY)
// where (cx, cy) is the selected body's position, or the origin without a
// selection, so the view follows the selected body.
#pragma once

#include "engine/GSystem.h"
#include "simulator/View.h"

#include <cmath>
#include <cstdint>

struct TPublishedBodies;

// Screen results are 64-bit and never wrap around: a point however far off
// lands at most this far away, which leaves room to add a radius, a half
// width and an offset without overflow, and is still far outside any screen.
inline constexpr std::int64_t FarPixel = std::int64_t{1} << 60;

// Delta / UnitLength * Scale rounded half to even, plus Offset. Non-finite and
// huge values come out as +-FarPixel (NaN as +FarPixel: never on screen).
// Inline: a picture with trails runs it for every sample of every body.
inline std::int64_t WorldToScreen(double Delta, double UnitLength, double Scale, std::int32_t Offset)
{
    const double Exact = Delta / UnitLength * Scale;
    // Rounding half to even is symmetric, so the magnitude is rounded and
    // the sign put back. Below 2^52, adding 2^52 and taking it away again
    // rounds to an integer in the default rounding mode, as nearbyint does,
    // without a library call or a branch; from 2^52 on every double is an
    // integer already, and infinities and NaN pass unchanged.
    constexpr double Shift = 4503599627370496.0; // 2^52
    const double Magnitude = std::fabs(Exact);
    const double Pixels = std::copysign(Magnitude < Shift ? (Magnitude + Shift) - Shift : Magnitude, Exact);
    // Clamped to +-FarPixel, NaN to +FarPixel: the comparisons are false for
    // NaN, and written as selects they need no branch either.
    constexpr double Far = static_cast<double>(FarPixel);
    const double Below = Pixels < Far ? Pixels : Far;
    const double Clamped = Below > -Far ? Below : -Far;
    return static_cast<std::int64_t>(Clamped) + Offset;
}

// (Pixel - Offset) / Scale * UnitLength: the inverse of WorldToScreen up to
// its rounding.
double ScreenToWorld(double UnitLength, double Scale, std::int32_t Pixel, std::int32_t Offset);

// Whether 0 <= View.Selected < System.GetCount() (Bodies.Count).
bool HasSelection(const TGSystem& System, const TView& View);
bool HasSelection(const TPublishedBodies& Bodies, const TView& View);

struct TViewCentre {
    double X = 0.0;
    double Y = 0.0;
};
// The world point shown at (Width div 2 + OffsetX, Height div 2 + OffsetY).
TViewCentre ViewCentre(const TGSystem& System, const TView& View);
TViewCentre ViewCentre(const TPublishedBodies& Bodies, const TView& View);

struct TScreenPoint {
    std::int64_t X = 0;
    std::int64_t Y = 0;
};
// Where the world point (X, Y), in metres, is drawn in a box of Width x Height.
inline TScreenPoint PointToScreen(double X, double Y, const TViewCentre& Centre, const TView& View, std::int32_t Width,
                                  std::int32_t Height)
{
    return {Width / 2 + WorldToScreen(X - Centre.X, AstronomicalUnit, View.Scale, View.OffsetX),
            Height / 2 + WorldToScreen(Y - Centre.Y, AstronomicalUnit, View.Scale, View.OffsetY)};
}
TScreenPoint BodyToScreen(const TMasseObjekt& Body, const TViewCentre& Centre, const TView& View, std::int32_t Width,
                          std::int32_t Height);

// The drawn radius in pixels, at least 1 however small the body.
std::int64_t DrawnRadius(double Diameter, const TView& View);
inline std::int64_t DrawnRadius(const TMasseObjekt& Body, const TView& View)
{
    return DrawnRadius(Body.Diameter, View);
}

// Rounds half to even and saturates at the ends of the 32-bit range (NaN
// gives 0); for pan offsets scaled by the wheel.
std::int32_t RoundToInt32(double Value);
