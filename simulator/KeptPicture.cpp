/*
 * Keeps the last rendered picture as an image together with the inputs that made it. Draw compares
 * the new inputs with the kept ones through Keeps, renders again only on a difference, and in both
 * cases ends by copying the image to the canvas.
 */
#include "simulator/KeptPicture.h"

#include <QPainter>

#include <bit>
#include <cstring>

namespace {

// Bit for bit: a NaN equals itself here, and -0 differs from 0 (it may
// round differently on the way to a pixel).
bool SameBits(double A, double B)
{
    return std::bit_cast<std::uint64_t>(A) == std::bit_cast<std::uint64_t>(B);
}

bool SameView(const TView& A, const TView& B)
{
    return A.OffsetX == B.OffsetX && A.OffsetY == B.OffsetY && SameBits(A.Scale, B.Scale) &&
           SameBits(A.DiameterZoom, B.DiameterZoom) && A.Selected == B.Selected;
}

bool SamePicture(const TPicture& A, const TPicture& B)
{
    return SameView(A.View, B.View) && SameBits(A.Centre.X, B.Centre.X) && SameBits(A.Centre.Y, B.Centre.Y) &&
           A.HasMarker == B.HasMarker && A.MarkerRadius == B.MarkerRadius && A.Bodies == B.Bodies &&
           A.Names == B.Names && A.ClearWidth == B.ClearWidth && A.ClearHeight == B.ClearHeight;
}

bool SameTrails(const TTrailCopy& A, const TTrailCopy& B)
{
    // The sizes are compared first because memcmp reads the same length from both arrays; the
    // empty case skips it, since data() may then be null.
    return A.Capacity == B.Capacity && A.Ends == B.Ends && A.Colors == B.Colors && A.Points.size() == B.Points.size() &&
           (A.Points.empty() ||
            std::memcmp(A.Points.data(), B.Points.data(), A.Points.size() * sizeof(TTrailPoint)) == 0);
}

} // namespace

bool TKeptPicture::Keeps(const TPictureFormat& Format, const QFont& Font, const TPicture& Picture,
                         const TTrailCopy* Trails) const
{
    // Trails are compared only when given; HasTrails must agree first, so a copy left from an
    // earlier paint never counts.
    return !Image.isNull() && this->Format == Format && this->Font == Font && HasTrails == (Trails != nullptr) &&
           (!Trails || SameTrails(this->Trails, *Trails)) && SamePicture(this->Picture, Picture);
}

void TKeptPicture::Draw(QPainter& Canvas, std::int32_t Width, std::int32_t Height, const TPicture& Picture,
                        const TTrailCopy* Trails)
{
    const TPictureFormat Now = PictureFormat(Canvas.device(), Width, Height);
    if (!Keeps(Now, Canvas.font(), Picture, Trails)) {
        // The image is replaced only when its format changes; otherwise the new picture is
        // rendered into the existing one.
        if (Now != Format || Image.isNull()) {
            Image = PictureImage(Now);
            Format = Now;
        }
        Font = Canvas.font();
        RenderPicture(Image, Width, Height, Picture, Trails, Font);
        this->Picture = Picture;
        // Without trails the old copy stays in place, and this flag keeps it out of the next
        // comparison.
        HasTrails = Trails != nullptr;
        if (Trails)
            this->Trails = *Trails;
        ++RenderCount;
    }
    Canvas.drawImage(QPointF(0.0, 0.0), Image);
}
