#include "simulator/DrawTrails.h"

#include <QColor>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Steps of transparency from the newest segment to the oldest.
constexpr int FadeLevels = 8;

struct TEnds {
    std::int32_t Ax, Ay, Bx, By;
};

// The part of A-B inside the box [-1, Width] x [-1, Height], if any
// (Liang-Barsky).
bool ClipFar(std::int64_t Ax, std::int64_t Ay, std::int64_t Bx, std::int64_t By, std::int32_t Width,
             std::int32_t Height, TEnds& Out)
{
    const double X0 = static_cast<double>(Ax);
    const double Y0 = static_cast<double>(Ay);
    const double Dx = static_cast<double>(Bx) - X0;
    const double Dy = static_cast<double>(By) - Y0;
    double T0 = 0.0;
    double T1 = 1.0;
    const double P[4] = {-Dx, Dx, -Dy, Dy};
    const double Q[4] = {X0 + 1.0, Width - X0, Y0 + 1.0, Height - Y0};
    for (int K = 0; K < 4; ++K) {
        if (P[K] == 0.0) {
            if (Q[K] < 0.0)
                return false;
            continue;
        }
        const double T = Q[K] / P[K];
        if (P[K] < 0.0)
            T0 = std::max(T0, T);
        else
            T1 = std::min(T1, T);
    }
    if (T0 > T1)
        return false;
    // Rounding may land a half pixel outside; the raster takes [-1, Width] only.
    const auto Along = [](double V, std::int32_t Limit) {
        return static_cast<std::int32_t>(std::clamp(std::lround(V), -1L, static_cast<long>(Limit)));
    };
    Out = {Along(X0 + T0 * Dx, Width), Along(Y0 + T0 * Dy, Height), Along(X0 + T1 * Dx, Width),
           Along(Y0 + T1 * Dy, Height)};
    return true;
}

// Draws the segment A-B unless it lies wholly outside the box or within one pixel.
void Segment(TRaster& Raster, std::int64_t Ax, std::int64_t Ay, std::int64_t Bx, std::int64_t By, QRgb Color, int Alpha)
{
    const std::int32_t Width = Raster.Width();
    const std::int32_t Height = Raster.Height();
    if (Ax == Bx && Ay == By)
        return;
    if ((Ax < 0 && Bx < 0) || (Ay < 0 && By < 0) || (Ax >= Width && Bx >= Width) || (Ay >= Height && By >= Height))
        return;
    const auto Near = [&](std::int64_t X, std::int64_t Y) { return X >= -1 && X <= Width && Y >= -1 && Y <= Height; };
    if (Near(Ax, Ay) && Near(Bx, By)) {
        Raster.Line(int(Ax), int(Ay), int(Bx), int(By), Color, Alpha);
        return;
    }
    TEnds Clipped;
    if (ClipFar(Ax, Ay, Bx, By, Width, Height, Clipped))
        Raster.Line(Clipped.Ax, Clipped.Ay, Clipped.Bx, Clipped.By, Color, Alpha);
}

} // namespace

void DrawTrails(TRaster& Raster, const TView& View, const TViewCentre& Centre, const TTrailCopy& Trails)
{
    if (Trails.Capacity <= 0 || Trails.Ends.empty())
        return;
    const std::int32_t Width = Raster.Width();
    const std::int32_t Height = Raster.Height();
    // The opacity of a segment by its age in samples (0 .. Capacity), and
    // one trail's points on screen: the transform runs over a trail in a
    // loop of its own, without the drawing's branches in between.
    std::vector<int> AlphaOfAge(static_cast<std::size_t>(Trails.Capacity) + 1);
    for (std::int32_t Age = 0; Age <= Trails.Capacity; ++Age) {
        const int Level = std::max(FadeLevels - 1 - Age * FadeLevels / Trails.Capacity, 0);
        AlphaOfAge[static_cast<std::size_t>(Age)] = 255 * (Level + 1) / FadeLevels;
    }
    std::vector<TScreenPoint> Screen;
    std::int32_t Begin = 0;
    for (std::size_t K = 0; K < Trails.Ends.size(); ++K) {
        const std::int32_t End = Trails.Ends[K];
        const std::int32_t C = Trails.Colors[K];
        const QRgb Color = qRgb(C & 0xFF, (C >> 8) & 0xFF, (C >> 16) & 0xFF);
        Screen.resize(static_cast<std::size_t>(End - Begin));
        for (std::int32_t J = Begin; J < End; ++J) {
            const TTrailPoint& Point = Trails.Points[static_cast<std::size_t>(J)];
            Screen[static_cast<std::size_t>(J - Begin)] = PointToScreen(Point.X, Point.Y, Centre, View, Width, Height);
        }
        // End - Begin points: the samples and the body's position now. The
        // segment from sample J on is as old as the samples after it.
        const std::int32_t Samples = End - Begin - 1;
        for (std::int32_t J = 1; J <= Samples; ++J) {
            const TScreenPoint& A = Screen[static_cast<std::size_t>(J - 1)];
            const TScreenPoint& B = Screen[static_cast<std::size_t>(J)];
            Segment(Raster, A.X, A.Y, B.X, B.Y, Color,
                    AlphaOfAge[static_cast<std::size_t>(std::min(Samples - J, Trails.Capacity))]);
        }
        Begin = End;
    }
}
