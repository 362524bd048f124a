// The paint box's last picture, kept as pixels. A paint whose picture would
// come out the same (a paused window, bodies that moved less than a pixel,
// a paint for a covered and uncovered window) copies the kept pixels rather
// than drawing every body again.
//
// "The same" is decided on what the drawing reads and nothing else: the
// picture taken from the bodies (every disc's pixel position, radius, colour
// and name, the marker, the view), the trails' copy, the box's size, the
// font and the device's pixel ratio. So a kept picture can never be stale.
#pragma once

#include "simulator/DrawSystem.h"
#include "engine/TrailRecorder.h"

#include <QFont>
#include <QImage>

#include <cstdint>

class QPainter;

class TKeptPicture {
public:
    // DrawPicture through the kept pixels.
    void Draw(QPainter& Canvas, std::int32_t Width, std::int32_t Height, const TPicture& Picture,
              const TTrailCopy* Trails = nullptr);
    // How many times the bodies were drawn; a paint from the kept pixels adds nothing.
    std::uint64_t Renders() const { return RenderCount; }

private:
    bool Keeps(const TPictureFormat& Format, const QFont& Font, const TPicture& Picture,
               const TTrailCopy* Trails) const;

    QImage Image;
    TPictureFormat Format;
    QFont Font;
    TPicture Picture;
    bool HasTrails = false;
    TTrailCopy Trails;
    std::uint64_t RenderCount = 0;
};
