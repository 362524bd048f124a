#include "simulator/ViewPicture.h"

#include <QFontMetrics>
#include <QPainter>

namespace {

constexpr int PictureFontSize = 8; // points, the paint box's
constexpr int DotsPerMeter = 3780;  // 96 dots an inch

} // namespace

QFont PictureFont(QFont Font)
{
    Font.setPointSize(PictureFontSize);
    return Font;
}

void DrawViewPicture(QImage& Image, std::int32_t Width, std::int32_t Height, const TPicture& Picture,
                     const TTrailCopy* Trails, const QStringList& Lines, const QFont& Font)
{
    if (Image.size() != QSize(Width, Height) || Image.format() != QImage::Format_RGB32 ||
        Image.devicePixelRatio() != 1.0)
        Image = PictureImage({QSize(Width, Height), 1.0, DotsPerMeter, DotsPerMeter});
    RenderPicture(Image, Width, Height, Picture, Trails, Font);
    QPainter Canvas(&Image);
    Canvas.setFont(Font);
    DrawStatusLines(Canvas, Lines, Canvas.fontMetrics().height());
}
