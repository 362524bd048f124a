#include "FitView.h"

#include "ViewTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr double BaseScale = TView{}.Scale; // the view's scale at start
constexpr std::int32_t Margin = 16; // pixels kept free along each edge
constexpr int MaxTries = 200;       // coarser steps tried before giving up
constexpr std::int64_t NearPixels = 3;

struct TBounds {
    double MinX = std::numeric_limits<double>::infinity();
    double MinY = std::numeric_limits<double>::infinity();
    double MaxX = -std::numeric_limits<double>::infinity();
    double MaxY = -std::numeric_limits<double>::infinity();
    bool Empty() const { return MinX > MaxX; }
};

bool Drawable(const TMasseObjekt& Body)
{
    return std::isfinite(Body.PosX) && std::isfinite(Body.PosY);
}

TBounds BoundsOf(const TGSystem& System)
{
    TBounds B;
    for (std::int32_t Index = 0; Index < System.GetCount(); ++Index) {
        const TMasseObjekt& Body = *System.Objects[Index];
        if (!Drawable(Body))
            continue;
        B.MinX = std::min(B.MinX, Body.PosX);
        B.MaxX = std::max(B.MaxX, Body.PosX);
        B.MinY = std::min(B.MinY, Body.PosY);
        B.MaxY = std::max(B.MaxY, Body.PosY);
    }
    return B;
}

// Puts the middle of the bounds at the middle of the box at View.Scale.
void Centre(const TBounds& B, const TViewCentre& Followed, TView& View)
{
    // Halved first: the sum of two huge coordinates could overflow.
    const double MidX = B.MinX / 2.0 + B.MaxX / 2.0;
    const double MidY = B.MinY / 2.0 + B.MaxY / 2.0;
    View.OffsetX = RoundToInt32(-((MidX - Followed.X) / AstronomicalUnit * View.Scale));
    View.OffsetY = RoundToInt32(-((MidY - Followed.Y) / AstronomicalUnit * View.Scale));
}

bool AllInside(const TGSystem& System, const TViewCentre& Followed, const TView& View, std::int32_t Width,
               std::int32_t Height, std::int32_t Edge)
{
    for (std::int32_t Index = 0; Index < System.GetCount(); ++Index) {
        const TMasseObjekt& Body = *System.Objects[Index];
        if (!Drawable(Body))
            continue;
        const TScreenPoint P = BodyToScreen(Body, Followed, View, Width, Height);
        if (P.X < Edge || P.X >= Width - Edge || P.Y < Edge || P.Y >= Height - Edge)
            return false;
    }
    return true;
}

// The largest wheel step at or below Limit pixels per astronomical unit.
double StepAtOrBelow(double Limit)
{
    const double Steps = std::ceil(std::log(Limit / BaseScale) / std::log(WheelFactor));
    double Scale = BaseScale * std::pow(WheelFactor, Steps);
    // pow and log round: make sure the step is not above the limit.
    while (Scale > Limit)
        Scale *= WheelFactor;
    return Scale;
}

} // namespace

void FitView(const TGSystem& System, TView& View, std::int32_t Width, std::int32_t Height)
{
    const TViewCentre Followed = ViewCentre(System, View);
    const TBounds B = BoundsOf(System);
    if (B.Empty()) {
        View.OffsetX = 0;
        View.OffsetY = 0;
        return;
    }
    // A box too small for the margin still gets its bodies inside.
    const std::int32_t Edge = std::min(Margin, std::min(Width, Height) / 4);
    const double UsableWidth = std::max(1, Width - 2 * Edge - 1);
    const double UsableHeight = std::max(1, Height - 2 * Edge - 1);
    const double SpanX = (B.MaxX / 2.0 - B.MinX / 2.0) * 2.0 / AstronomicalUnit;
    const double SpanY = (B.MaxY / 2.0 - B.MinY / 2.0) * 2.0 / AstronomicalUnit;
    double Limit = std::numeric_limits<double>::infinity();
    if (SpanX > 0.0)
        Limit = std::min(Limit, UsableWidth / SpanX);
    if (SpanY > 0.0)
        Limit = std::min(Limit, UsableHeight / SpanY);
    TView Fitted = View;
    if (std::isfinite(Limit) && Limit > 0.0)
        Fitted.Scale = StepAtOrBelow(Limit);
    Centre(B, Followed, Fitted);
    // Rounding, and offsets that saturate, can leave a body just outside:
    // one step coarser then, until it fits.
    for (int Try = 0; Try < MaxTries && !AllInside(System, Followed, Fitted, Width, Height, Edge); ++Try) {
        if (!(Fitted.Scale * WheelFactor > 0.0))
            break;
        Fitted.Scale *= WheelFactor;
        Centre(B, Followed, Fitted);
    }
    View = Fitted;
}

bool OnABody(const TGSystem& System, const TView& View, std::int32_t Width, std::int32_t Height, std::int32_t X,
             std::int32_t Y)
{
    const TViewCentre Followed = ViewCentre(System, View);
    for (std::int32_t Index = 0; Index < System.GetCount(); ++Index) {
        const TMasseObjekt& Body = *System.Objects[Index];
        const TScreenPoint P = BodyToScreen(Body, Followed, View, Width, Height);
        const std::int64_t Reach = DrawnRadius(Body, View) + NearPixels;
        // Far points are clamped to FarPixel, so these differences cannot overflow.
        const std::int64_t DX = P.X - X;
        const std::int64_t DY = P.Y - Y;
        if (DX >= -Reach && DX <= Reach && DY >= -Reach && DY <= Reach &&
            static_cast<double>(DX) * DX + static_cast<double>(DY) * DY <= static_cast<double>(Reach) * Reach)
            return true;
    }
    return false;
}
