// The picture's pixels written straight into an image's memory rather than
// through a painter: a painter call costs about a microsecond before it
// touches a pixel, and a picture of 65,535 bodies makes hundreds of
// thousands of them. Every shape here is aliased (whole pixels), as the
// painter drew them before, so the pictures are the same pixel for pixel.
//
// Coordinates are paint-box pixels in 64 bits; everything is clipped to the
// Width x Height box first. On a screen with a device pixel ratio other
// than 1 the image has more pixels than the box, and each box pixel covers
// its share of them.
#pragma once

#include <QImage>

#include <cstdint>
#include <vector>

// X1..X2-1 by Y1..Y2-1: right and bottom edges excluded, corners in any order.
struct TBox {
    std::int64_t X1, Y1, X2, Y2;
};

class TRaster {
public:
    // Image is RGB32, (Width x Height) x its device pixel ratio, and stays
    // unshared while the raster writes; a painter may draw into it in between.
    TRaster(QImage& Image, std::int32_t Width, std::int32_t Height);

    std::int32_t Width() const { return BoxWidth; }
    std::int32_t Height() const { return BoxHeight; }

    void Fill(TBox Box, QRgb Color);
    // Outlined in Pen and filled with Brush.
    void Rectangle(TBox Box, QRgb Pen, QRgb Brush);
    // The disc inscribed in the box: a pixel belongs to it when its centre
    // lies inside the ellipse. Only the rows on the box are visited.
    void Disc(TBox Box, QRgb Color);
    // A one-pixel line from A up to B, B itself left out (a polyline draws
    // each joint once), Color laid over what is there with opacity Alpha
    // (0..255). A line must lie within [-1, Width] x [-1, Height]; what of
    // it falls outside the box is left out.
    void Line(std::int32_t Ax, std::int32_t Ay, std::int32_t Bx, std::int32_t By, QRgb Color, int Alpha);

private:
    // Fills the box pixels X1..X2-1 of row Y, already clipped.
    void Span(std::int64_t X1, std::int64_t X2, std::int64_t Y, QRgb Color);
    void Blend(std::int32_t X, std::int32_t Y, QRgb Color, int Alpha);
    // The disc of a body with a drawn radius up to SmallRadius, from a table.
    void SmallDisc(std::int64_t X, std::int64_t Y, std::int64_t Radius, QRgb Color);

    uchar* Bits;
    qsizetype Stride;
    std::int32_t BoxWidth;
    std::int32_t BoxHeight;
    std::int32_t ImageWidth;
    std::int32_t ImageHeight;
    double Ratio;
    bool Unscaled;
};
