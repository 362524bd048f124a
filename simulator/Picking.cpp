/*
 * Turns pointer positions in the paint box into changes to the system: one point picks a body, a
 * drag throws a new one in. Picking projects the bodies to the screen and compares pixels, while
 * throwing goes the other way, from pixels to world coordinates. ThrowInBody has PlaceThrownBody
 * fill in the body before the system receives it.
 */
#include "simulator/Picking.h"

#include "simulator/ViewTransform.h"

#include <cmath>
#include <limits>

namespace {

// The drag time that turns a drag length into a speed: one pixel at the
// initial scale, a hundredth of an astronomical unit, gives about 15 km/s.
constexpr double ThrowSeconds = 100000.0;

} // namespace

void PlaceThrownBody(const TView& View, std::int32_t Width, std::int32_t Height, std::int32_t X1, std::int32_t Y1,
                     std::int32_t X2, std::int32_t Y2, TMasseObjekt& Body)
{
    Body.PosX = ScreenToWorld(AstronomicalUnit, View.Scale, X1 - Width / 2, View.OffsetX);
    Body.PosY = ScreenToWorld(AstronomicalUnit, View.Scale, Y1 - Height / 2, View.OffsetY);
    // Both ends of the drag pass through the same conversion, so their difference is a world
    // distance; without a drag the speed is 0.
    Body.SpeedX = (ScreenToWorld(AstronomicalUnit, View.Scale, X2 - Width / 2, View.OffsetX) - Body.PosX) /
                  ThrowSeconds;
    Body.SpeedY = (ScreenToWorld(AstronomicalUnit, View.Scale, Y2 - Height / 2, View.OffsetY) - Body.PosY) /
                  ThrowSeconds;
}

void SelectNearest(const TGSystem& System, TView& View, std::int32_t Width, std::int32_t Height, std::int32_t X,
                   std::int32_t Y)
{
    // Taken once before the loop, which rewrites View.Selected, so that the bodies are measured
    // from one centre.
    const TViewCentre Centre = ViewCentre(System, View);
    double Best = std::numeric_limits<std::int32_t>::max();
    const std::int32_t Count = System.GetCount();
    for (std::int32_t i = 0; i < Count; ++i) {
        const TScreenPoint P = BodyToScreen(*System.GetObject(i), Centre, View, Width, Height);
        // Differences of 64-bit pixels, squared in double: a far body cannot overflow.
        const auto Dx = static_cast<double>(X - P.X);
        const auto Dy = static_cast<double>(Y - P.Y);
        const double Distance = std::sqrt(Dx * Dx + Dy * Dy);
        // Bodies 5, 3 and 3 pixels away leave index 1 selected.
        if (Distance < Best) {
            View.Selected = i;
            Best = Distance;
        }
    }
}

bool ThrowInBody(TGSystem& System, TTrailRecorder& Trails, const TView& View, std::int32_t Width, std::int32_t Height,
                 std::int32_t X1, std::int32_t Y1, std::int32_t X2, std::int32_t Y2, PMasseObjekt Body)
{
    PlaceThrownBody(View, Width, Height, X1, Y1, X2, Y2, *Body);
    Trails.Follow(System.Objects);
    if (!System.AddObject(Body)) {
        FreeObject(Body);
        return false;
    }
    Trails.Follow(System.Objects);
    return true;
}
