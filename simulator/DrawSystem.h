// The picture of the system: a black paint box with a white frame, white
// corner brackets around the selected body, every body as a disc in its own
// colour with its name at the lower right, and the status lines on top.
//
// Rectangles and discs are given by corners (x1, y1)-(x2, y2) whose right
// and bottom edges are excluded, and they are clipped to the paint box in
// 64-bit arithmetic first, so a body zoomed to millions of pixels costs no
// more than the rows it covers on screen.
#pragma once

#include "engine/ForceKind.h"
#include "engine/GSystem.h"
#include "engine/IntegratorKind.h"
#include "engine/TrailRecorder.h"
#include "simulator/View.h"
#include "simulator/ViewTransform.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPoint>
#include <QSize>
#include <QStringList>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QFontMetrics;
class QPainter;
class QPaintDevice;
struct TPublishedBodies;

// What one picture shows, taken from the bodies in one go (a published copy,
// or the live bodies under the driver's lock) so that the drawing itself
// holds no lock: the transformed
// discs that reach into the paint box, in list order, with their names. It
// holds plain values only: a picture equal to the last one draws the same
// pixels, so a paint can keep those.
struct TDrawnBody {
    std::int64_t X = 0; // centre, paint box pixels
    std::int64_t Y = 0;
    std::int64_t Radius = 1;      // drawn radius, at least 1 for any positive diameter
    std::int64_t NameBegin = 0;   // its name in TPicture::Names ...
    std::int32_t NameLength = -1; // ... this many bytes; -1: no name shows
    std::int32_t Color = 0;       // $00BBGGRR
    // The name's corner lies inside the box and names are on.
    bool ShowName() const { return NameLength >= 0; }
    bool operator==(const TDrawnBody&) const = default;
};
struct TPicture {
    TView View;
    TViewCentre Centre;            // the world point the view is centred on
    bool HasMarker = false;        // a body is selected
    std::int64_t MarkerRadius = 0; // its drawn radius less the added pixel
    std::vector<TDrawnBody> Bodies;
    std::string Names; // the shown names one after another, UTF-8
    // The box at the top left that names stay out of (the status lines
    // above the picture), in pixels; 0 x 0 for none.
    std::int32_t ClearWidth = 0;
    std::int32_t ClearHeight = 0;

    std::string_view Name(const TDrawnBody& Body) const
    {
        return Body.ShowName() ? std::string_view(Names).substr(static_cast<std::size_t>(Body.NameBegin),
                                                                static_cast<std::size_t>(Body.NameLength))
                               : std::string_view();
    }
};

// Reads the bodies (the caller holds the driver's lock, or the driver is
// parked); bodies outside the paint box cost only the transform. The second
// form reuses Into's memory.
TPicture TakePicture(const TGSystem& System, std::int32_t Width, std::int32_t Height, const TView& View,
                     bool ShowNames);
void TakePicture(const TGSystem& System, std::int32_t Width, std::int32_t Height, const TView& View, bool ShowNames,
                 TPicture& Into);
// The same picture from a copy the driver published, which needs no lock:
// equal bodies give an equal picture either way.
TPicture TakePicture(const TPublishedBodies& Bodies, std::int32_t Width, std::int32_t Height, const TView& View,
                     bool ShowNames);
void TakePicture(const TPublishedBodies& Bodies, std::int32_t Width, std::int32_t Height, const TView& View,
                 bool ShowNames, TPicture& Into);
// Background, marker, the trails if given (under the bodies), and bodies
// with their names in the canvas's font; needs no lock.
void DrawPicture(QPainter& Canvas, std::int32_t Width, std::int32_t Height, const TPicture& Picture,
                 const TTrailCopy* Trails = nullptr);
// The same into Image, an RGB32 image made by PictureImage. Where names pile
// up, the ones underneath are left out: a name is not drawn where its text
// would cover a spot that three names drawn after it cover already. More
// names on top of each other read as none, and so the names of a crowd cost
// what fits on the screen, not what the crowd holds.
void RenderPicture(QImage& Image, std::int32_t Width, std::int32_t Height, const TPicture& Picture,
                   const TTrailCopy* Trails, const QFont& Font);
// What an image to render a Width x Height picture into for Device must be
// like: its pixels at Device's pixel ratio, and its resolution, so that
// names come out as they would on Device.
struct TPictureFormat {
    QSize Pixels;
    double Ratio = 1.0;
    int DotsPerMeterX = 0;
    int DotsPerMeterY = 0;
    bool operator==(const TPictureFormat&) const = default;
};
TPictureFormat PictureFormat(const QPaintDevice* Device, std::int32_t Width, std::int32_t Height);
QImage PictureImage(const TPictureFormat& Format);

// Draws background, selection marker and bodies into a Width x Height canvas.
// Reads the view and the bodies, changes neither; the caller holds the
// driver's lock (or the driver is parked). Text is drawn in the canvas's
// current font, in white.
void DrawSystem(const TGSystem& System, QPainter& Canvas, std::int32_t Width, std::int32_t Height, const TView& View,
                bool ShowNames);

// Which status lines are shown (the settings window's switches).
struct TStatusSwitches {
    bool ObjectCount = true;
    bool TimeStep = true;
    bool CalcsPerSecond = true;
    bool BridgedTime = true;
    bool ElapsedDays = true;
    bool ThreadCount = true;
    bool Details = true;
};

// What the status lines show, read at one moment.
struct TStatusValues {
    std::int32_t ObjectCount = 0;
    double TimeStep = 0.0; // s, the step in effect
    double CalcsPerSecond = 0.0;
    double BridgedTime = 0.0; // simulated s per real s
    double ElapsedTime = 0.0; // s
    std::int32_t ThreadCount = 0;
    bool HasSelection = false; // the fields below are set only then
    std::string Name;
    double Mass = 0.0;     // kg
    double Diameter = 0.0; // m
    TIntegratorKind Method = TIntegratorKind::Euler;
    TForceKind Forces = TForceKind::Exact;
    double Theta = 0.0; // the tree's opening angle, shown with its forces only
};

// The switched-on lines, top to bottom, without gaps. With a method other
// than the default the time step line shows the step in use as the default
// step's does, below 0.01 s to four significant digits (the adaptive
// method's are often far below it), and the method's line follows it; with the tree's forces a line naming them
// and their opening angle comes next.
QStringList StatusLines(const TStatusValues& Values, const TStatusSwitches& Show);

// Keeps the names of Picture out of the box the status Lines take when
// drawn over it in a font of these Metrics.
void KeepNamesClearOf(TPicture& Picture, const QStringList& Lines, const QFontMetrics& Metrics);

// Each line at (0, n * LineHeight), text top at the line's top, in white
// with no background.
void DrawStatusLines(QPainter& Canvas, const QStringList& Lines, int LineHeight);

// The drag of a throw-in: an arrow from the press point to the pointer.
void DrawThrowArrow(QPainter& Canvas, QPoint From, QPoint To);

// A $00BBGGRR colour of a body.
QColor BodyColor(std::int32_t Color);
