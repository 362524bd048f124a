/*
 * Paints icons as vector shapes and rasterises them once per screen scale or pixel size.
 * ToolbarIcon gives RenderIcon a callback into DrawPicture, which picks one drawing function;
 * these work in a 24 x 24 square with y pointing down and leave the scale to the painter's
 * transform. KelvaraWindowIcon loops over sizes itself, on DrawWindowIcon's 64 x 64 square.
 * Drawing functions may leave pen and brush changed, since each rendering here has its own
 * painter.
 */
#include "gui/ToolbarIcons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace {

// Screen scales the icons are rendered for; Qt scales the nearest one for others.
constexpr qreal Scales[] = {1.0, 1.25, 1.5, 2.0, 3.0};

const QColor Ink(0x26, 0x32, 0x38);

QPainterPath Triangle(QPointF A, QPointF B, QPointF C)
{
    QPainterPath Path;
    Path.moveTo(A);
    Path.lineTo(B);
    Path.lineTo(C);
    Path.closeSubpath();
    return Path;
}

void DrawPlay(QPainter& P)
{
    P.fillPath(Triangle({6, 3.5}, {20.5, 12}, {6, 20.5}), QColor(0x2e, 0x9d, 0x46));
}

void DrawPause(QPainter& P)
{
    const QColor Blue(0x2f, 0x6f, 0xc4);
    P.fillRect(QRectF(5.5, 4, 5, 16), Blue);
    P.fillRect(QRectF(13.5, 4, 5, 16), Blue);
}

void DrawStop(QPainter& P)
{
    P.fillRect(QRectF(5, 5, 14, 14), QColor(0xc6, 0x2f, 0x2f));
}

void DrawDoubleArrow(QPainter& P, bool Left)
{
    const QColor Color(0x6a, 0x4c, 0xb0);
    // Mirrors x about the centre line at 12, so one set of corners serves both directions: the tip
    // at 22 moves to 2 for rewind.
    auto X = [Left](qreal V) { return Left ? 24.0 - V : V; };
    P.fillPath(Triangle({X(2), 5}, {X(12), 12}, {X(2), 19}), Color);
    P.fillPath(Triangle({X(12), 5}, {X(22), 12}, {X(12), 19}), Color);
}

void DrawOpenFolder(QPainter& P)
{
    // Back of the folder with its tab, then the front flap tilted open.
    QPainterPath Back;
    Back.moveTo(2, 5);
    Back.lineTo(8.5, 5);
    Back.lineTo(10.5, 7);
    Back.lineTo(19, 7);
    Back.lineTo(19, 19.5);
    Back.lineTo(2, 19.5);
    Back.closeSubpath();
    P.setPen(QPen(QColor(0x9a, 0x6b, 0x0c), 1.0));
    P.setBrush(QColor(0xe0, 0xa8, 0x2e));
    P.drawPath(Back);
    QPainterPath Front;
    Front.moveTo(5.5, 10.5);
    Front.lineTo(22.5, 10.5);
    Front.lineTo(19, 19.5);
    Front.lineTo(2, 19.5);
    Front.closeSubpath();
    // Only the brush changes: the outline pen set for the back draws the front as well. Painted
    // second, the flap covers the lower part of the back.
    P.setBrush(QColor(0xf6, 0xcc, 0x5c));
    P.drawPath(Front);
}

void DrawFloppy(QPainter& P)
{
    QPainterPath Body;
    Body.moveTo(3, 3);
    Body.lineTo(18, 3);
    Body.lineTo(21, 6);
    Body.lineTo(21, 21);
    Body.lineTo(3, 21);
    Body.closeSubpath();
    // Painted from the bottom up, each part covering what lies beneath. The shutter's window has
    // the body's colour, so it looks like a hole.
    P.fillPath(Body, QColor(0x2f, 0x5f, 0xa8));
    P.fillRect(QRectF(7, 3, 9, 6), QColor(0xc8, 0xd0, 0xd8));       // metal shutter
    P.fillRect(QRectF(12.5, 4, 2, 4), QColor(0x2f, 0x5f, 0xa8));    // its window
    P.fillRect(QRectF(6, 12.5, 12, 8.5), QColor(0xf4, 0xf4, 0xf0)); // label
    P.setPen(QPen(QColor(0x9a, 0xa4, 0xae), 1.0));
    P.drawLine(QPointF(8, 15.5), QPointF(16, 15.5));
    P.drawLine(QPointF(8, 18), QPointF(16, 18));
}

void DrawGear(QPainter& P)
{
    constexpr int Teeth = 8;
    constexpr qreal Pi = 3.14159265358979323846;
    const QPointF Centre(12, 12);
    QPainterPath Wheel;
    for (int i = 0; i < 2 * Teeth; ++i) {
        // Alternating outer and inner arcs give the teeth.
        const qreal Radius = (i % 2 == 0) ? 10.5 : 8.0;
        // Each of the 16 steps spans 22.5 degrees, so step 0 runs from -11.25 to 11.25. A step
        // ends at the angle where the next begins but on the other radius, so the line joining
        // them is the radial flank of a tooth.
        const qreal A1 = (i - 0.5) * Pi / Teeth;
        const qreal A2 = (i + 0.5) * Pi / Teeth;
        const QPointF P1 = Centre + QPointF(std::cos(A1), std::sin(A1)) * Radius;
        const QPointF P2 = Centre + QPointF(std::cos(A2), std::sin(A2)) * Radius;
        if (i == 0)
            Wheel.moveTo(P1);
        else
            Wheel.lineTo(P1);
        Wheel.lineTo(P2);
    }
    Wheel.closeSubpath();
    Wheel.addEllipse(Centre, 3.5, 3.5); // the axle hole, cut out by the odd-even fill
    P.fillPath(Wheel, QColor(0x6b, 0x75, 0x80));
}

void DrawTable(QPainter& P)
{
    // At scale 1 a line one unit wide centred on a half coordinate fills exactly one pixel row or
    // column, which keeps the frame and the row lines crisp.
    const QRectF Frame(2.5, 3.5, 19, 17);
    P.fillRect(Frame, Qt::white);
    P.fillRect(QRectF(2.5, 3.5, 19, 4), QColor(0x9c, 0xb8, 0xd8)); // header row
    P.setPen(QPen(Ink, 1.0));
    P.setBrush(Qt::NoBrush);
    P.drawRect(Frame);
    for (qreal Y : {7.5, 11.5, 15.5})
        P.drawLine(QPointF(2.5, Y), QPointF(21.5, Y));
    P.drawLine(QPointF(9, 3.5), QPointF(9, 20.5));
    P.drawLine(QPointF(15, 3.5), QPointF(15, 20.5));
}

void DrawAbout(QPainter& P)
{
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0xe8, 0x7d, 0x1e));
    P.drawEllipse(QPointF(12, 12), 10.5, 10.5);
    P.setBrush(Qt::white);
    P.drawRoundedRect(QRectF(10.5, 5, 3, 9.5), 1.5, 1.5);
    P.drawEllipse(QPointF(12, 17.5), 1.8, 1.8);
}

void DrawPicture(QPainter& P, TToolbarPicture Picture)
{
    // There is no default: a picture without a case would come out as an empty, transparent icon,
    // so a new TToolbarPicture needs its case here.
    switch (Picture) {
    case TToolbarPicture::Play:
        DrawPlay(P);
        break;
    case TToolbarPicture::Pause:
        DrawPause(P);
        break;
    case TToolbarPicture::Stop:
        DrawStop(P);
        break;
    case TToolbarPicture::Rewind:
        DrawDoubleArrow(P, true);
        break;
    case TToolbarPicture::FastForward:
        DrawDoubleArrow(P, false);
        break;
    case TToolbarPicture::OpenFolder:
        DrawOpenFolder(P);
        break;
    case TToolbarPicture::Floppy:
        DrawFloppy(P);
        break;
    case TToolbarPicture::Gear:
        DrawGear(P);
        break;
    case TToolbarPicture::Table:
        DrawTable(P);
        break;
    case TToolbarPicture::About:
        DrawAbout(P);
        break;
    }
}

// Renders Draw, which paints in a LogicalSize square, at every screen scale.
template <typename TDraw>
QIcon RenderIcon(int LogicalSize, TDraw Draw)
{
    QIcon Icon;
    for (qreal Scale : Scales) {
        const int Device = qRound(LogicalSize * Scale);
        QPixmap Pixmap(Device, Device);
        Pixmap.fill(Qt::transparent);
        {
            QPainter P(&Pixmap);
            P.setRenderHint(QPainter::Antialiasing);
            // Scales by the pixmap's whole pixel count rather than by Scale, so the drawing
            // reaches the edges even where rounding changed the size; 24 at 1.25 gives 30 either
            // way.
            P.scale(qreal(Device) / LogicalSize, qreal(Device) / LogicalSize);
            Draw(P);
        }
        // Set after painting: a painter on a pixmap that already has a ratio applies it itself,
        // and the drawing would be scaled twice.
        Pixmap.setDevicePixelRatio(Scale);
        Icon.addPixmap(Pixmap);
    }
    return Icon;
}

} // namespace

void DrawWindowIcon(QPainter& P)
{
    // 64 x 64: a night-blue disc, an orbit, the sun and a planet on the orbit.
    P.setPen(Qt::NoPen);
    P.setBrush(QColor(0x14, 0x1e, 0x3c));
    P.drawEllipse(QPointF(32, 32), 31, 31);
    P.setBrush(Qt::NoBrush);
    P.setPen(QPen(QColor(0x8c, 0xa8, 0xd8), 2.0));
    P.drawEllipse(QPointF(32, 32), 24, 13);
    P.setPen(Qt::NoPen);
    QRadialGradient Sun(QPointF(30, 30), 11);
    Sun.setColorAt(0.0, QColor(0xff, 0xf4, 0xb0));
    Sun.setColorAt(1.0, QColor(0xf5, 0xa6, 0x23));
    P.setBrush(Sun);
    P.drawEllipse(QPointF(32, 32), 9, 9);
    P.setBrush(QColor(0x4f, 0xa3, 0xe8));
    // Painted over the orbit line. The offset (20, 7.5) from the centre lies close to the ellipse
    // with radii 24 and 13: 0.69 + 0.33 is about 1.03.
    P.drawEllipse(QPointF(52, 39.5), 5, 5);
}

QIcon ToolbarIcon(TToolbarPicture Picture)
{
    return RenderIcon(ToolbarPictureSize, [Picture](QPainter& P) { DrawPicture(P, Picture); });
}

QIcon KelvaraWindowIcon()
{
    QIcon Icon;
    for (int Size : {16, 24, 32, 48, 64, 128, 256}) {
        QPixmap Pixmap(Size, Size);
        Pixmap.fill(Qt::transparent);
        QPainter P(&Pixmap);
        P.setRenderHint(QPainter::Antialiasing);
        P.scale(Size / 64.0, Size / 64.0);
        DrawWindowIcon(P);
        // Ended by hand, as the painter would otherwise still be active on the pixmap when the
        // icon takes it.
        P.end();
        Icon.addPixmap(Pixmap);
    }
    return Icon;
}
