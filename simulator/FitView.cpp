#include "simulator/FitView.h"

#include "driver/PublishedBodies.h"
#include "simulator/ViewTransform.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

namespace {

constexpr double BaseScale = TView{}.Scale; // the view's scale at start
constexpr int MaxTries = 200;               // coarser steps tried before giving up

struct TBounds {
    double MinX = std::numeric_limits<double>::infinity();
    double MinY = std::numeric_limits<double>::infinity();
    double MaxX = -std::numeric_limits<double>::infinity();
    double MaxY = -std::numeric_limits<double>::infinity();
    bool Empty() const { return MinX > MaxX; }
};

// The positions of the live bodies (under the driver's lock) or of a copy
// the driver published.
class TLivePositions {
public:
    explicit TLivePositions(const TGSystem& System) : System(System) { }
    const TGSystem& Source() const { return System; }
    std::int32_t Count() const { return System.GetCount(); }
    double X(std::int32_t I) const { return System.Objects[I]->PosX; }
    double Y(std::int32_t I) const { return System.Objects[I]->PosY; }

private:
    const TGSystem& System;
};

class TCopiedPositions {
public:
    explicit TCopiedPositions(const TPublishedBodies& Bodies) : Bodies(Bodies) { }
    const TPublishedBodies& Source() const { return Bodies; }
    std::int32_t Count() const { return Bodies.Count; }
    double X(std::int32_t I) const { return Bodies.PosX[static_cast<std::size_t>(I)]; }
    double Y(std::int32_t I) const { return Bodies.PosY[static_cast<std::size_t>(I)]; }

private:
    const TPublishedBodies& Bodies;
};

bool Drawable(double X, double Y)
{
    return std::isfinite(X) && std::isfinite(Y);
}

// Where the bodies of a copy will go: for each body the four points of the
// circle round the centre of mass that its orbit stays within (the
// apocentre of its Kepler orbit about the total mass there, at least its
// distance now; a body that is not bound keeps its distance now, and no
// reach goes beyond twice the farthest body's distance).
class TMotionPositions {
public:
    explicit TMotionPositions(const TPublishedBodies& Bodies) : Bodies(Bodies)
    {
        const auto N = static_cast<std::size_t>(Bodies.Count);
        double Mass = 0.0, MX = 0.0, MY = 0.0, PX = 0.0, PY = 0.0;
        for (std::size_t I = 0; I < N; ++I) {
            if (!Drawable(Bodies.PosX[I], Bodies.PosY[I]) || !(Bodies.Mass[I] > 0.0))
                continue;
            Mass += Bodies.Mass[I];
            MX += Bodies.Mass[I] * Bodies.PosX[I];
            MY += Bodies.Mass[I] * Bodies.PosY[I];
            PX += Bodies.Mass[I] * Bodies.SpeedX[I];
            PY += Bodies.Mass[I] * Bodies.SpeedY[I];
        }
        if (!(Mass > 0.0) || !Drawable(MX / Mass, MY / Mass) || !Drawable(PX / Mass, PY / Mass)) {
            for (std::size_t I = 0; I < N; ++I)
                Points.push_back({Bodies.PosX[I], Bodies.PosY[I]});
            return;
        }
        const double CX = MX / Mass, CY = MY / Mass, VX = PX / Mass, VY = PY / Mass;
        const double Mu = GravityConstant * Mass;
        double Farthest = 0.0;
        for (std::size_t I = 0; I < N; ++I)
            if (Drawable(Bodies.PosX[I], Bodies.PosY[I]))
                Farthest = std::max(Farthest, std::hypot(Bodies.PosX[I] - CX, Bodies.PosY[I] - CY));
        Points.reserve(5 * N);
        for (std::size_t I = 0; I < N; ++I) {
            const double RX = Bodies.PosX[I] - CX, RY = Bodies.PosY[I] - CY;
            const double UX = Bodies.SpeedX[I] - VX, UY = Bodies.SpeedY[I] - VY;
            Points.push_back({Bodies.PosX[I], Bodies.PosY[I]});
            const double R = std::hypot(RX, RY);
            if (!(R > 0.0) || !std::isfinite(R))
                continue;
            double Reach = R;
            const double Energy = (UX * UX + UY * UY) / 2.0 - Mu / R;
            if (Energy < 0.0) {
                const double Axis = -Mu / (2.0 * Energy);
                const double Momentum = RX * UY - RY * UX;
                const double Eccentricity = std::sqrt(
                    std::max(0.0, 1.0 + 2.0 * Energy * Momentum * Momentum / (Mu * Mu)));
                Reach = std::max(R, Axis * (1.0 + Eccentricity));
            }
            Reach = std::min(Reach, 2.0 * Farthest);
            for (const auto& [DX, DY] : {std::pair{1.0, 0.0}, {-1.0, 0.0}, {0.0, 1.0}, {0.0, -1.0}})
                Points.push_back({CX + DX * Reach, CY + DY * Reach});
        }
    }
    const TPublishedBodies& Source() const { return Bodies; }
    std::int32_t Count() const { return static_cast<std::int32_t>(Points.size()); }
    double X(std::int32_t I) const { return Points[static_cast<std::size_t>(I)].first; }
    double Y(std::int32_t I) const { return Points[static_cast<std::size_t>(I)].second; }

private:
    const TPublishedBodies& Bodies;
    std::vector<std::pair<double, double>> Points;
};

template <typename TPositions>
TBounds BoundsOf(const TPositions& Bodies)
{
    TBounds B;
    for (std::int32_t Index = 0; Index < Bodies.Count(); ++Index) {
        const double X = Bodies.X(Index);
        const double Y = Bodies.Y(Index);
        if (!Drawable(X, Y))
            continue;
        B.MinX = std::min(B.MinX, X);
        B.MaxX = std::max(B.MaxX, X);
        B.MinY = std::min(B.MinY, Y);
        B.MaxY = std::max(B.MaxY, Y);
    }
    return B;
}

// Puts the middle of the bounds at the middle of the space between the
// margins at View.Scale.
void Centre(const TBounds& B, const TViewCentre& Followed, const TFitMargins& M, TView& View)
{
    // Halved first: the sum of two huge coordinates could overflow.
    const double MidX = B.MinX / 2.0 + B.MaxX / 2.0;
    const double MidY = B.MinY / 2.0 + B.MaxY / 2.0;
    const double ShiftX = (M.Left - M.Right) / 2.0;
    const double ShiftY = (M.Top - M.Bottom) / 2.0;
    View.OffsetX = RoundToInt32(ShiftX - (MidX - Followed.X) / AstronomicalUnit * View.Scale);
    View.OffsetY = RoundToInt32(ShiftY - (MidY - Followed.Y) / AstronomicalUnit * View.Scale);
}

// Shrinks a pair of opposite margins that would leave less than half of Size.
void Shrink(std::int32_t& Low, std::int32_t& High, std::int32_t Size)
{
    Low = std::max(Low, 0);
    High = std::max(High, 0);
    const std::int64_t Sum = std::int64_t{Low} + High;
    const std::int32_t Allowed = Size / 2;
    if (Sum <= Allowed)
        return;
    Low = static_cast<std::int32_t>(std::int64_t{Low} * Allowed / Sum);
    High = static_cast<std::int32_t>(std::int64_t{High} * Allowed / Sum);
}

template <typename TPositions>
bool AllInside(const TPositions& Bodies, const TViewCentre& Followed, const TView& View, std::int32_t Width,
               std::int32_t Height, const TFitMargins& M)
{
    for (std::int32_t Index = 0; Index < Bodies.Count(); ++Index) {
        const double X = Bodies.X(Index);
        const double Y = Bodies.Y(Index);
        if (!Drawable(X, Y))
            continue;
        const TScreenPoint P = PointToScreen(X, Y, Followed, View, Width, Height);
        if (P.X < M.Left || P.X >= Width - M.Right || P.Y < M.Top || P.Y >= Height - M.Bottom)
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

template <typename TPositions>
void FitViewTo(const TPositions& Bodies, TView& View, std::int32_t Width, std::int32_t Height, TFitMargins M)
{
    const TViewCentre Followed = ViewCentre(Bodies.Source(), View);
    const TBounds B = BoundsOf(Bodies);
    if (B.Empty()) {
        View.OffsetX = 0;
        View.OffsetY = 0;
        return;
    }
    Shrink(M.Left, M.Right, Width);
    Shrink(M.Top, M.Bottom, Height);
    const double UsableWidth = std::max(1, Width - M.Left - M.Right - 1);
    const double UsableHeight = std::max(1, Height - M.Top - M.Bottom - 1);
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
    Centre(B, Followed, M, Fitted);
    // Rounding, and offsets that saturate, can leave a body just outside:
    // one step coarser then, until it fits.
    for (int Try = 0; Try < MaxTries && !AllInside(Bodies, Followed, Fitted, Width, Height, M); ++Try) {
        if (!(Fitted.Scale * WheelFactor > 0.0))
            break;
        Fitted.Scale *= WheelFactor;
        Centre(B, Followed, M, Fitted);
    }
    View = Fitted;
}

} // namespace

TFitMargins PictureMargins(std::int32_t StatusLines, std::int32_t LineHeight, bool Names)
{
    // Pixels kept free right of the bodies for their names.
    constexpr std::int32_t NameAllowance = 64;
    TFitMargins Margins;
    Margins.Top += StatusLines * LineHeight;
    if (Names) {
        Margins.Right += NameAllowance;
        Margins.Bottom += LineHeight;
    }
    return Margins;
}

void FitView(const TGSystem& System, TView& View, std::int32_t Width, std::int32_t Height, TFitMargins M)
{
    FitViewTo(TLivePositions(System), View, Width, Height, M);
}

void FitView(const TPublishedBodies& Bodies, TView& View, std::int32_t Width, std::int32_t Height, TFitMargins M)
{
    FitViewTo(TCopiedPositions(Bodies), View, Width, Height, M);
}

void FitViewToMotion(const TPublishedBodies& Bodies, TView& View, std::int32_t Width, std::int32_t Height,
                     TFitMargins M)
{
    FitViewTo(TMotionPositions(Bodies), View, Width, Height, M);
}
