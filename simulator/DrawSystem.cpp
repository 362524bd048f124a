#include "DrawSystem.h"

#include "DrawTrails.h"
#include "NumberFormat.h"
#include "ViewTransform.h"

#include <QColor>
#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

const QColor Black(0, 0, 0);
const QColor White(255, 255, 255);

// Margin of the corner brackets outside the drawn disc.
constexpr std::int64_t MarkerGap = 3;

struct TBox {
    std::int64_t X1, Y1, X2, Y2; // right and bottom excluded
};

TBox Normalised(TBox B)
{
    if (B.X2 < B.X1)
        std::swap(B.X1, B.X2);
    if (B.Y2 < B.Y1)
        std::swap(B.Y1, B.Y2);
    return B;
}

// Fills the pixels X1..X2-1, Y1..Y2-1 that lie inside the canvas.
void FillClipped(QPainter& Canvas, std::int32_t Width, std::int32_t Height, TBox B, const QColor& Color)
{
    B = Normalised(B);
    const std::int64_t X1 = std::max<std::int64_t>(B.X1, 0);
    const std::int64_t Y1 = std::max<std::int64_t>(B.Y1, 0);
    const std::int64_t X2 = std::min<std::int64_t>(B.X2, Width);
    const std::int64_t Y2 = std::min<std::int64_t>(B.Y2, Height);
    if (X1 >= X2 || Y1 >= Y2)
        return;
    Canvas.fillRect(QRect(int(X1), int(Y1), int(X2 - X1), int(Y2 - Y1)), Color);
}

// A rectangle outlined in Pen and filled with Brush.
void Rectangle(QPainter& Canvas, std::int32_t Width, std::int32_t Height, TBox B, const QColor& Pen,
               const QColor& Brush)
{
    B = Normalised(B);
    if (B.X1 == B.X2 || B.Y1 == B.Y2)
        return;
    FillClipped(Canvas, Width, Height, {B.X1 + 1, B.Y1 + 1, B.X2 - 1, B.Y2 - 1}, Brush);
    FillClipped(Canvas, Width, Height, {B.X1, B.Y1, B.X2, B.Y1 + 1}, Pen);     // top
    FillClipped(Canvas, Width, Height, {B.X1, B.Y2 - 1, B.X2, B.Y2}, Pen);     // bottom
    FillClipped(Canvas, Width, Height, {B.X1, B.Y1, B.X1 + 1, B.Y2}, Pen);     // left
    FillClipped(Canvas, Width, Height, {B.X2 - 1, B.Y1, B.X2, B.Y2}, Pen);     // right
}

// A disc inscribed in the box, outline and inside in one colour: a pixel
// belongs to it when its centre lies inside the ellipse. Only the rows on
// the canvas are visited, one span each.
void Disc(QPainter& Canvas, std::int32_t Width, std::int32_t Height, TBox B, const QColor& Color)
{
    B = Normalised(B);
    if (B.X1 == B.X2 || B.Y1 == B.Y2)
        return;
    const double Cx = (static_cast<double>(B.X1) + static_cast<double>(B.X2)) / 2.0;
    const double Cy = (static_cast<double>(B.Y1) + static_cast<double>(B.Y2)) / 2.0;
    const double Rx = (static_cast<double>(B.X2) - static_cast<double>(B.X1)) / 2.0;
    const double Ry = (static_cast<double>(B.Y2) - static_cast<double>(B.Y1)) / 2.0;
    const std::int64_t Top = std::max<std::int64_t>(B.Y1, 0);
    const std::int64_t Bottom = std::min<std::int64_t>(B.Y2, Height);
    for (std::int64_t Y = Top; Y < Bottom; ++Y) {
        const double Dy = (static_cast<double>(Y) + 0.5 - Cy) / Ry;
        const double Rest = 1.0 - Dy * Dy;
        if (Rest < 0.0)
            continue;
        const double HalfSpan = Rx * std::sqrt(Rest);
        // Pixels x with x + 0.5 inside [Cx - HalfSpan, Cx + HalfSpan].
        const double First = std::ceil(Cx - HalfSpan - 0.5);
        const double Last = std::floor(Cx + HalfSpan - 0.5);
        if (Last < First || Last < 0.0 || First >= Width)
            continue;
        const auto X1 = static_cast<std::int64_t>(std::max(First, 0.0));
        const auto X2 = static_cast<std::int64_t>(std::min(Last, static_cast<double>(Width) - 1.0)) + 1;
        FillClipped(Canvas, Width, Height, {X1, Y, X2, Y + 1}, Color);
    }
}

// The corner brackets around the body drawn at the view's centre point,
// whose drawn radius less the added pixel is E.
void DrawMarker(QPainter& Canvas, std::int32_t Width, std::int32_t Height, const TView& View, std::int64_t E)
{
    const std::int64_t X = Width / 2 + View.OffsetX;
    const std::int64_t Y = Height / 2 + View.OffsetY;
    const std::int64_t G = E + MarkerGap;
    // A white square, then the middle of each side erased: four corner brackets remain.
    Rectangle(Canvas, Width, Height, {X - G, Y - G, X + G, Y + G}, White, Black);
    Rectangle(Canvas, Width, Height, {X - G, Y - G / 2, X + G, Y + G / 2}, Black, Black);
    Rectangle(Canvas, Width, Height, {X - G / 2, Y - G, X + G / 2, Y + G}, Black, Black);
}

void DrawText(QPainter& Canvas, std::int64_t X, std::int64_t Y, const QString& Text)
{
    Canvas.setPen(White);
    Canvas.drawText(QPointF(double(X), double(Y) + Canvas.fontMetrics().ascent()), Text);
}

} // namespace

QColor BodyColor(std::int32_t Color)
{
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

TPicture TakePicture(const TGSystem& System, std::int32_t Width, std::int32_t Height, const TView& View,
                     bool ShowNames)
{
    TPicture Picture;
    Picture.View = View;
    const TViewCentre Centre = ViewCentre(System, View);
    Picture.Centre = Centre;
    Picture.HasMarker = HasSelection(System, View);
    if (Picture.HasMarker)
        Picture.MarkerRadius = DrawnRadius(*System.GetObject(View.Selected), View) - 1;
    const std::int32_t Count = System.GetCount();
    for (std::int32_t i = 0; i < Count; ++i) {
        const TMasseObjekt& Body = *System.GetObject(i);
        const TScreenPoint P = BodyToScreen(Body, Centre, View, Width, Height);
        const std::int64_t R = DrawnRadius(Body, View);
        if (!(P.X + R > 0 && P.Y + R > 0 && P.X - R < Width && P.Y - R < Height))
            continue;
        TDrawnBody& Drawn = Picture.Bodies.emplace_back();
        Drawn.X = P.X;
        Drawn.Y = P.Y;
        Drawn.Radius = R;
        Drawn.Color = Body.Color;
        // The name starts at the disc's lower right corner; past the canvas it cannot show.
        Drawn.ShowName = ShowNames && P.X + R < Width && P.Y + R < Height;
        if (Drawn.ShowName)
            Drawn.Name = QString::fromStdString(Body.Name);
    }
    return Picture;
}

void DrawPicture(QPainter& Canvas, std::int32_t Width, std::int32_t Height, const TPicture& Picture,
                 const TTrailCopy* Trails)
{
    Rectangle(Canvas, Width, Height, {0, 0, Width, Height}, White, Black);
    if (Picture.HasMarker)
        DrawMarker(Canvas, Width, Height, Picture.View, Picture.MarkerRadius);
    if (Trails)
        DrawTrails(Canvas, Width, Height, Picture.View, Picture.Centre, *Trails);
    for (const TDrawnBody& Body : Picture.Bodies) {
        const std::int64_t R = Body.Radius;
        Disc(Canvas, Width, Height, {Body.X - R, Body.Y - R, Body.X + R, Body.Y + R}, BodyColor(Body.Color));
        if (Body.ShowName)
            DrawText(Canvas, Body.X + R, Body.Y + R, Body.Name);
    }
}

void DrawSystem(const TGSystem& System, QPainter& Canvas, std::int32_t Width, std::int32_t Height,
                const TView& View, bool ShowNames)
{
    DrawPicture(Canvas, Width, Height, TakePicture(System, Width, Height, View, ShowNames));
}

QStringList StatusLines(const TStatusValues& V, const TStatusSwitches& Show)
{
    QStringList Lines;
    if (Show.ObjectCount)
        Lines << QCoreApplication::translate("StatusLines", "Anzahl Objekte: ") + FormatInteger(V.ObjectCount);
    if (Show.TimeStep)
        Lines << QCoreApplication::translate("StatusLines", "Genauigkeit(sec): ") + FormatFixed(V.TimeStep, 2);
    if (Show.CalcsPerSecond)
        Lines << QCoreApplication::translate("StatusLines", "Berechnungen/sec: ") + FormatFixed(V.CalcsPerSecond, 0);
    if (Show.BridgedTime)
        Lines << QCoreApplication::translate("StatusLines", "Zeitüberbr.(h)/sec: ") + FormatFixed(V.BridgedTime / 3600.0, 2);
    if (Show.ElapsedDays)
        Lines << QCoreApplication::translate("StatusLines", "vergangene Tage: ") + FormatFixed(V.ElapsedTime / 86400.0, 2);
    if (Show.ThreadCount) {
        if (V.ThreadCount == 0)
            Lines << QCoreApplication::translate("StatusLines", "Anzahl Threads: 1(Singlecore optimiert)");
        else
            Lines << QCoreApplication::translate("StatusLines", "Anzahl Threads: ") + FormatInteger(V.ThreadCount);
    }
    if (Show.Details && V.HasSelection) {
        Lines << QString(26, QLatin1Char('-'));
        Lines << QCoreApplication::translate("StatusLines", "Name: ") + QString::fromStdString(V.Name);
        Lines << QCoreApplication::translate("StatusLines", "Masse: ") + FormatGeneralLocale(V.Mass);
        Lines << QCoreApplication::translate("StatusLines", "Radius: ") + FormatGeneralLocale(V.Diameter / 2.0);
    }
    return Lines;
}

void DrawStatusLines(QPainter& Canvas, const QStringList& Lines, int LineHeight)
{
    for (int n = 0; n < Lines.size(); ++n)
        DrawText(Canvas, 0, std::int64_t{n} * LineHeight, Lines[n]);
}

void DrawThrowArrow(QPainter& Canvas, QPoint From, QPoint To)
{
    const QLineF Shaft(From, To);
    if (Shaft.length() < 1.0)
        return;
    Canvas.save();
    Canvas.setRenderHint(QPainter::Antialiasing);
    const QColor Green(0x7c, 0xe0, 0x7c);
    Canvas.setPen(QPen(Green, 1.5));
    Canvas.drawLine(Shaft);
    // Head: two strokes 10 pixels long, 25 degrees either side of the shaft.
    QLineF Head(To, From);
    Head.setLength(std::min(10.0, Shaft.length()));
    Head.setAngle(Head.angle() + 25.0);
    Canvas.drawLine(Head);
    Head.setAngle(Head.angle() - 50.0);
    Canvas.drawLine(Head);
    Canvas.restore();
}
