#include "DrawTrails.h"

#include <QColor>
#include <QLine>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace {

// Steps of transparency from the newest segment to the oldest. Segments of
// one colour and one step are drawn in one call, so bodies of one colour
// (a generated lattice) cost a handful of calls however many there are.
constexpr int FadeLevels = 8;

// Segments that stay this close to the box are drawn as they are; farther
// ones are cut at its edges first, so no coordinate leaves the painter's range.
constexpr std::int64_t NearMargin = 1 << 14;

using TLevelLines = std::array<std::vector<QLine>, FadeLevels>;

// The part of A-B inside the box [-1, Width] x [-1, Height], if any
// (Liang-Barsky).
bool ClipFar(std::int64_t Ax, std::int64_t Ay, std::int64_t Bx, std::int64_t By, std::int32_t Width,
             std::int32_t Height, QLine& Out)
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
    Out = QLine(static_cast<int>(std::lround(X0 + T0 * Dx)), static_cast<int>(std::lround(Y0 + T0 * Dy)),
                static_cast<int>(std::lround(X0 + T1 * Dx)), static_cast<int>(std::lround(Y0 + T1 * Dy)));
    return true;
}

// Adds the segment A-B to Lines unless it lies wholly outside the box or
// within one pixel.
void AddSegment(std::vector<QLine>& Lines, std::int64_t Ax, std::int64_t Ay, std::int64_t Bx, std::int64_t By,
                std::int32_t Width, std::int32_t Height)
{
    if (Ax == Bx && Ay == By)
        return;
    if ((Ax < 0 && Bx < 0) || (Ay < 0 && By < 0) || (Ax >= Width && Bx >= Width) || (Ay >= Height && By >= Height))
        return;
    const auto Near = [&](std::int64_t X, std::int64_t Y) {
        return X > -NearMargin && X < Width + NearMargin && Y > -NearMargin && Y < Height + NearMargin;
    };
    if (Near(Ax, Ay) && Near(Bx, By)) {
        Lines.emplace_back(int(Ax), int(Ay), int(Bx), int(By));
        return;
    }
    QLine Clipped;
    if (ClipFar(Ax, Ay, Bx, By, Width, Height, Clipped))
        Lines.push_back(Clipped);
}

void Flush(QPainter& Canvas, std::int32_t Color, TLevelLines& Batch)
{
    for (int Level = 0; Level < FadeLevels; ++Level) {
        std::vector<QLine>& Lines = Batch[static_cast<std::size_t>(Level)];
        if (Lines.empty())
            continue;
        const int Alpha = 255 * (Level + 1) / FadeLevels;
        Canvas.setPen(QPen(QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF, Alpha), 0));
        Canvas.drawLines(Lines.data(), static_cast<int>(Lines.size()));
        Lines.clear();
    }
}

} // namespace

void DrawTrails(QPainter& Canvas, std::int32_t Width, std::int32_t Height, const TView& View,
                const TViewCentre& Centre, const TTrailCopy& Trails)
{
    if (Trails.Capacity <= 0 || Trails.Ends.empty())
        return;
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing, false);
    Canvas.setBrush(Qt::NoBrush);
    TLevelLines Batch;
    std::int32_t BatchColor = Trails.Colors.front();
    std::int32_t Begin = 0;
    for (std::size_t K = 0; K < Trails.Ends.size(); ++K) {
        const std::int32_t End = Trails.Ends[K];
        if (Trails.Colors[K] != BatchColor) {
            Flush(Canvas, BatchColor, Batch);
            BatchColor = Trails.Colors[K];
        }
        // End - Begin points: the samples and the body's position now. The
        // segment from sample J on is as old as the samples after it.
        const std::int32_t Samples = End - Begin - 1;
        std::int64_t Px = 0;
        std::int64_t Py = 0;
        for (std::int32_t J = 0; J <= Samples; ++J) {
            const TTrailPoint& Point = Trails.Points[static_cast<std::size_t>(Begin + J)];
            const auto [X, Y] = PointToScreen(Point.X, Point.Y, Centre, View, Width, Height);
            if (J > 0) {
                const std::int32_t Age = Samples - J;
                const int Level = FadeLevels - 1 - Age * FadeLevels / Trails.Capacity;
                AddSegment(Batch[static_cast<std::size_t>(std::max(Level, 0))], Px, Py, X, Y, Width, Height);
            }
            Px = X;
            Py = Y;
        }
        Begin = End;
    }
    Flush(Canvas, BatchColor, Batch);
    Canvas.restore();
}
