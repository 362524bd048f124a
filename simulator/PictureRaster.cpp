#include "simulator/PictureRaster.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace {

// Discs up to this drawn radius take their rows from a table: a lattice of
// thousands of bodies is mostly discs of radius 1 or 2, and the square root
// per row would cost more than the pixels.
constexpr std::int64_t SmallRadius = 32;

// Row K (0 .. 2R - 1) of the disc of radius R centred on 0: its first and
// last pixel. The general rule's span for a box (X - R, Y - R)-(X + R, Y + R)
// is this one moved by X: its centre X is an integer, and the span's ends
// never come within rounding of a pixel's half (a pixel centre on the edge
// would need (2a + 1)^2 + (2b + 1)^2 = 4R^2, and odd squares leave 2 mod 4),
// so moving the sum by an integer cannot move a rounding.
struct TRowSpan {
    std::int16_t First;
    std::int16_t Last;
};

// The spans of radius R start at R * (R - 1): radii 1 .. R - 1 take 2 + 4 + ... rows.
std::array<TRowSpan, SmallRadius*(SmallRadius + 1)> MakeSmallDiscs()
{
    std::array<TRowSpan, SmallRadius*(SmallRadius + 1)> Rows{};
    for (std::int64_t R = 1; R <= SmallRadius; ++R) {
        const double Radius = static_cast<double>(R);
        for (std::int64_t K = 0; K < 2 * R; ++K) {
            const double Dy = (static_cast<double>(K - R) + 0.5) / Radius;
            const double HalfSpan = Radius * std::sqrt(1.0 - Dy * Dy);
            Rows[static_cast<std::size_t>(R * (R - 1) + K)] = {static_cast<std::int16_t>(std::ceil(-HalfSpan - 0.5)),
                                                               static_cast<std::int16_t>(std::floor(HalfSpan - 0.5))};
        }
    }
    return Rows;
}

const std::array<TRowSpan, SmallRadius*(SmallRadius + 1)>& SmallDiscs()
{
    static const auto Rows = MakeSmallDiscs();
    return Rows;
}

TBox Normalised(TBox B)
{
    if (B.X2 < B.X1)
        std::swap(B.X1, B.X2);
    if (B.Y2 < B.Y1)
        std::swap(B.Y1, B.Y2);
    return B;
}

// Color over Under with opacity Alpha, each channel rounded: red and blue
// in one word, green in another, each channel's product kept in 16 bits.
QRgb Over(QRgb Under, QRgb Color, std::uint32_t Alpha)
{
    const std::uint32_t Beta = 255 - Alpha;
    std::uint32_t RedBlue = (Color & 0xFF00FFu) * Alpha + (Under & 0xFF00FFu) * Beta + 0x800080u;
    RedBlue = ((RedBlue + ((RedBlue >> 8) & 0xFF00FFu)) >> 8) & 0xFF00FFu;
    std::uint32_t Green = ((Color >> 8) & 0xFFu) * Alpha + ((Under >> 8) & 0xFFu) * Beta + 0x80u;
    Green = ((Green + (Green >> 8)) >> 8) & 0xFFu;
    return 0xFF000000u | RedBlue | (Green << 8);
}

} // namespace

TRaster::TRaster(QImage& Image, std::int32_t Width, std::int32_t Height)
    : Bits(Image.bits())
    , Stride(Image.bytesPerLine())
    , BoxWidth(Width)
    , BoxHeight(Height)
    , ImageWidth(Image.width())
    , ImageHeight(Image.height())
    , Ratio(Image.devicePixelRatio())
    , Unscaled(Image.width() == Width && Image.height() == Height)
{
}

void TRaster::Span(std::int64_t X1, std::int64_t X2, std::int64_t Y, QRgb Color)
{
    Color |= 0xFF000000u;
    if (Unscaled) {
        auto* Row = reinterpret_cast<QRgb*>(Bits + Stride * Y);
        std::fill(Row + X1, Row + X2, Color);
        return;
    }
    // The image pixels whose left or top edge lies in the box pixels' range.
    const auto Scaled = [this](std::int64_t V, std::int32_t Limit) {
        return std::clamp<std::int64_t>(std::llround(static_cast<double>(V) * Ratio), 0, Limit);
    };
    const std::int64_t IX1 = Scaled(X1, ImageWidth);
    const std::int64_t IX2 = Scaled(X2, ImageWidth);
    for (std::int64_t IY = Scaled(Y, ImageHeight); IY < Scaled(Y + 1, ImageHeight); ++IY) {
        auto* Row = reinterpret_cast<QRgb*>(Bits + Stride * IY);
        std::fill(Row + IX1, Row + IX2, Color);
    }
}

void TRaster::Fill(TBox B, QRgb Color)
{
    B = Normalised(B);
    const std::int64_t X1 = std::max<std::int64_t>(B.X1, 0);
    const std::int64_t Y1 = std::max<std::int64_t>(B.Y1, 0);
    const std::int64_t X2 = std::min<std::int64_t>(B.X2, BoxWidth);
    const std::int64_t Y2 = std::min<std::int64_t>(B.Y2, BoxHeight);
    if (X1 >= X2)
        return;
    for (std::int64_t Y = Y1; Y < Y2; ++Y)
        Span(X1, X2, Y, Color);
}

void TRaster::Rectangle(TBox B, QRgb Pen, QRgb Brush)
{
    B = Normalised(B);
    if (B.X1 == B.X2 || B.Y1 == B.Y2)
        return;
    Fill({B.X1 + 1, B.Y1 + 1, B.X2 - 1, B.Y2 - 1}, Brush);
    Fill({B.X1, B.Y1, B.X2, B.Y1 + 1}, Pen); // top
    Fill({B.X1, B.Y2 - 1, B.X2, B.Y2}, Pen); // bottom
    Fill({B.X1, B.Y1, B.X1 + 1, B.Y2}, Pen); // left
    Fill({B.X2 - 1, B.Y1, B.X2, B.Y2}, Pen); // right
}

void TRaster::SmallDisc(std::int64_t X, std::int64_t Y, std::int64_t Radius, QRgb Color)
{
    const TRowSpan* Rows = SmallDiscs().data() + Radius * (Radius - 1);
    const std::int64_t Top = std::max<std::int64_t>(Y - Radius, 0);
    const std::int64_t Bottom = std::min<std::int64_t>(Y + Radius, BoxHeight);
    for (std::int64_t Row = Top; Row < Bottom; ++Row) {
        const TRowSpan S = Rows[Row - (Y - Radius)];
        const std::int64_t X1 = std::max<std::int64_t>(X + S.First, 0);
        const std::int64_t X2 = std::min<std::int64_t>(X + S.Last + 1, BoxWidth);
        if (X1 < X2)
            Span(X1, X2, Row, Color);
    }
}

void TRaster::Disc(TBox B, QRgb Color)
{
    B = Normalised(B);
    if (B.X1 == B.X2 || B.Y1 == B.Y2)
        return;
    // A body's box is square around its centre; the table covers those.
    const std::int64_t Radius = (B.X2 - B.X1) / 2;
    if (B.X2 - B.X1 == 2 * Radius && B.Y2 - B.Y1 == 2 * Radius && Radius <= SmallRadius) {
        SmallDisc(B.X1 + Radius, B.Y1 + Radius, Radius, Color);
        return;
    }
    const double Cx = (static_cast<double>(B.X1) + static_cast<double>(B.X2)) / 2.0;
    const double Cy = (static_cast<double>(B.Y1) + static_cast<double>(B.Y2)) / 2.0;
    const double Rx = (static_cast<double>(B.X2) - static_cast<double>(B.X1)) / 2.0;
    const double Ry = (static_cast<double>(B.Y2) - static_cast<double>(B.Y1)) / 2.0;
    const std::int64_t Top = std::max<std::int64_t>(B.Y1, 0);
    const std::int64_t Bottom = std::min<std::int64_t>(B.Y2, BoxHeight);
    for (std::int64_t Y = Top; Y < Bottom; ++Y) {
        const double Dy = (static_cast<double>(Y) + 0.5 - Cy) / Ry;
        const double Rest = 1.0 - Dy * Dy;
        if (Rest < 0.0)
            continue;
        const double HalfSpan = Rx * std::sqrt(Rest);
        // Pixels x with x + 0.5 inside [Cx - HalfSpan, Cx + HalfSpan].
        const double First = std::ceil(Cx - HalfSpan - 0.5);
        const double Last = std::floor(Cx + HalfSpan - 0.5);
        if (Last < First || Last < 0.0 || First >= BoxWidth)
            continue;
        const auto X1 = static_cast<std::int64_t>(std::max(First, 0.0));
        const auto X2 = static_cast<std::int64_t>(std::min(Last, static_cast<double>(BoxWidth) - 1.0)) + 1;
        Span(X1, X2, Y, Color);
    }
}

void TRaster::Blend(std::int32_t X, std::int32_t Y, QRgb Color, int Alpha)
{
    if (X < 0 || Y < 0 || X >= BoxWidth || Y >= BoxHeight)
        return;
    const auto Scaled = [this](std::int64_t V, std::int32_t Limit) {
        return std::clamp<std::int64_t>(std::llround(static_cast<double>(V) * Ratio), 0, Limit);
    };
    for (std::int64_t IY = Scaled(Y, ImageHeight); IY < Scaled(Y + 1, ImageHeight); ++IY) {
        auto* Row = reinterpret_cast<QRgb*>(Bits + Stride * IY);
        for (std::int64_t IX = Scaled(X, ImageWidth); IX < Scaled(X + 1, ImageWidth); ++IX)
            Row[IX] = Over(Row[IX], Color, static_cast<std::uint32_t>(Alpha));
    }
}

void TRaster::Line(std::int32_t Ax, std::int32_t Ay, std::int32_t Bx, std::int32_t By, QRgb Color, int Alpha)
{
    // Bresenham's walk along the longer axis, one pixel per step.
    if (Unscaled && std::min(Ax, Bx) >= 0 && std::min(Ay, By) >= 0 && std::max(Ax, Bx) < BoxWidth &&
        std::max(Ay, By) < BoxHeight) {
        // Wholly inside, as most are: no test per pixel.
        const std::int32_t Dx = std::abs(Bx - Ax);
        const std::int32_t Dy = -std::abs(By - Ay);
        const std::int32_t Sx = Ax < Bx ? 1 : -1;
        const qsizetype Sy = Ay < By ? Stride : -Stride;
        std::int32_t Error = Dx + Dy;
        uchar* Row = Bits + Stride * Ay;
        std::int32_t X = Ax;
        for (std::int32_t Left = std::max(Dx, -Dy); Left > 0; --Left) {
            auto* Pixel = reinterpret_cast<QRgb*>(Row) + X;
            *Pixel = Over(*Pixel, Color, static_cast<std::uint32_t>(Alpha));
            const std::int32_t Twice = 2 * Error;
            if (Twice >= Dy) {
                Error += Dy;
                X += Sx;
            }
            if (Twice <= Dx) {
                Error += Dx;
                Row += Sy;
            }
        }
        return;
    }
    const std::int32_t Dx = std::abs(Bx - Ax);
    const std::int32_t Dy = -std::abs(By - Ay);
    const std::int32_t Sx = Ax < Bx ? 1 : -1;
    const std::int32_t Sy = Ay < By ? 1 : -1;
    std::int32_t Error = Dx + Dy;
    std::int32_t X = Ax;
    std::int32_t Y = Ay;
    while (X != Bx || Y != By) {
        Blend(X, Y, Color, Alpha);
        const std::int32_t Twice = 2 * Error;
        if (Twice >= Dy) {
            Error += Dy;
            X += Sx;
        }
        if (Twice <= Dx) {
            Error += Dx;
            Y += Sy;
        }
    }
}
