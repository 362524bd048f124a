/*
 * Renders the view with its status lines into an image, and writes an image out as PNG. The PNG is
 * encoded completely in memory before the file is opened, so a failed encoding leaves an existing
 * file as it was.
 */
#include "simulator/ViewPicture.h"

#include "files/OpenRegularFile.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int PictureFontSize = 8; // points, the paint box's
// 96 / 0.0254 m = 3779.5, rounded up.
constexpr int DotsPerMeter = 3780; // 96 dots an inch

} // namespace

QFont PictureFont(QFont Font)
{
    Font.setPointSize(PictureFontSize);
    return Font;
}

void DrawViewPicture(QImage& Image, std::int32_t Width, std::int32_t Height, const TPicture& Picture,
                     const TTrailCopy* Trails, const QStringList& Lines, const QFont& Font)
{
    // A null image has size 0 x 0 and is replaced here too. A pixel ratio of 2 would draw the
    // status lines at double size.
    if (Image.size() != QSize(Width, Height) || Image.format() != QImage::Format_RGB32 ||
        Image.devicePixelRatio() != 1.0)
        Image = PictureImage({QSize(Width, Height), 1.0, DotsPerMeter, DotsPerMeter});
    RenderPicture(Image, Width, Height, Picture, Trails, Font);
    QPainter Canvas(&Image);
    Canvas.setFont(Font);
    DrawStatusLines(Canvas, Lines, Canvas.fontMetrics().height());
}

void WritePngFile(const QImage& Image, const std::string& Path)
{
    const auto Fail = [&](const std::string& Why) {
        throw std::runtime_error("cannot write the picture \"" + Path + "\": " + Why);
    };
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    if (!Image.save(&Buffer, "PNG"))
        Fail("no PNG encoder");
    const int Fd = OpenRegularFile(Path, "picture", O_WRONLY);
    bool Written = ::ftruncate(Fd, 0) == 0;
    // write may take only part: of 10000 bytes, 4096 taken leaves 5904 for the next pass.
    for (qsizetype Done = 0; Written && Done < Bytes.size();) {
        const ssize_t Wrote = ::write(Fd, Bytes.constData() + Done, static_cast<std::size_t>(Bytes.size() - Done));
        if (Wrote < 0 && errno == EINTR)
            continue;
        // Zero bytes taken counts as failure, or the loop might never end.
        Written = Wrote > 0;
        Done += Wrote > 0 ? Wrote : 0;
    }
    // Saved first, since close can overwrite errno.
    const int Error = errno;
    if (::close(Fd) != 0 || !Written)
        Fail(std::strerror(Written ? errno : Error));
}
