/*
 * Turns pixels back into world lengths, finds the world point the view is centred on, and sizes
 * and places bodies for drawing. The centre from ViewCentre is what BodyToScreen subtracts before
 * scaling. Live and published bodies follow the same selection rule.
 */
#include "simulator/ViewTransform.h"

#include "driver/PublishedBodies.h"

#include <cmath>
#include <limits>

double ScreenToWorld(double UnitLength, double Scale, std::int32_t Pixel, std::int32_t Offset)
{
    // Widened before subtracting, since 2147483647 - (-1) would overflow 32 bits.
    const auto Pixels = static_cast<std::int64_t>(Pixel) - Offset;
    return static_cast<double>(Pixels) / Scale * UnitLength;
}

bool HasSelection(const TGSystem& System, const TView& View)
{
    return View.Selected >= 0 && View.Selected < System.GetCount();
}

bool HasSelection(const TPublishedBodies& Bodies, const TView& View)
{
    return View.Selected >= 0 && View.Selected < Bodies.Count;
}

TViewCentre ViewCentre(const TGSystem& System, const TView& View)
{
    if (!HasSelection(System, View))
        return {};
    const PMasseObjekt Body = System.GetObject(View.Selected);
    return {Body->PosX, Body->PosY};
}

TViewCentre ViewCentre(const TPublishedBodies& Bodies, const TView& View)
{
    // Must come before the indexing: a negative or outdated selection falls back to the origin.
    if (!HasSelection(Bodies, View))
        return {};
    const auto I = static_cast<std::size_t>(View.Selected);
    return {Bodies.PosX[I], Bodies.PosY[I]};
}

TScreenPoint BodyToScreen(const TMasseObjekt& Body, const TViewCentre& Centre, const TView& View, std::int32_t Width,
                          std::int32_t Height)
{
    return PointToScreen(Body.PosX, Body.PosY, Centre, View, Width, Height);
}

std::int64_t DrawnRadius(double Diameter, const TView& View)
{
    // The 1 is added after rounding: 0.4 pixels gives 0 + 1 = 1, and 2.5 gives 2 + 1 = 3.
    return WorldToScreen(Diameter / 2.0, AstronomicalUnit, View.Scale * View.DiameterZoom, 0) + 1;
}

std::int32_t RoundToInt32(double Value)
{
    const double Rounded = std::nearbyint(Value);
    // Comparisons with NaN are false, so it would slip past both limits into an undefined cast.
    if (std::isnan(Rounded))
        return 0;
    // Tested after rounding: 2147483647.6 becomes 2147483648, which no longer fits.
    if (Rounded >= static_cast<double>(std::numeric_limits<std::int32_t>::max()))
        return std::numeric_limits<std::int32_t>::max();
    if (Rounded <= static_cast<double>(std::numeric_limits<std::int32_t>::min()))
        return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(Rounded);
}
