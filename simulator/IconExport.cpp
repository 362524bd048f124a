// kelvara-icon-export FOLDER NAME: writes the window icon as the menu icons
// of an installation, FOLDER/hicolor/<n>x<n>/apps/NAME.png from 16 to 256
// pixels and FOLDER/hicolor/scalable/apps/NAME.svg, all from the one drawing
// that the windows use. Run by the build; needs no display.
#include "gui/ToolbarIcons.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cstdio>

namespace {

bool WritePng(const QString& Folder, const QString& Name, int Size)
{
    // One arg call fills both places of %2: size 48 gives FOLDER/hicolor/48x48/apps.
    const QString Dir = QStringLiteral("%1/hicolor/%2x%2/apps").arg(Folder).arg(Size);
    if (!QDir().mkpath(Dir))
        return false;
    QImage Image(Size, Size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage starts with undefined pixels, which would show wherever the icon leaves the
    // background free.
    Image.fill(Qt::transparent);
    {
        // The block ends the painter before the image is saved.
        QPainter P(&Image);
        P.setRenderHint(QPainter::Antialiasing);
        // Maps a 64 unit square onto the image: size 16 scales by 0.25, size 256 by 4.
        P.scale(Size / 64.0, Size / 64.0);
        DrawWindowIcon(P);
    }
    return Image.save(Dir + QLatin1Char('/') + Name + QStringLiteral(".png"), "PNG");
}

bool WriteSvg(const QString& Folder, const QString& Name)
{
    const QString Dir = Folder + QStringLiteral("/hicolor/scalable/apps");
    if (!QDir().mkpath(Dir))
        return false;
    QSvgGenerator Svg;
    Svg.setFileName(Dir + QLatin1Char('/') + Name + QStringLiteral(".svg"));
    Svg.setSize(QSize(64, 64));
    Svg.setViewBox(QRect(0, 0, 64, 64));
    Svg.setTitle(QStringLiteral("Kelvara"));
    QPainter P;
    // The painter is made without a device so that the result of begin, which opens the file, can
    // be checked.
    if (!P.begin(&Svg))
        return false;
    P.setRenderHint(QPainter::Antialiasing);
    DrawWindowIcon(P);
    // The generator writes the document out when painting ends, so this result belongs to the
    // function's success.
    return P.end();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: kelvara-icon-export FOLDER NAME\n");
        return 2;
    }
    // Must precede the QGuiApplication, which picks its platform plugin on construction; a value
    // already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    const QString Folder = QString::fromLocal8Bit(argv[1]);
    const QString Name = QString::fromLocal8Bit(argv[2]);
    QGuiApplication Application(argc, argv);
    // The first failure ends the run with 1, leaving the sizes already written in place.
    for (int Size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        if (!WritePng(Folder, Name, Size)) {
            std::fprintf(stderr, "kelvara-icon-export: cannot write the %d pixel icon\n", Size);
            return 1;
        }
    }
    if (!WriteSvg(Folder, Name)) {
        std::fprintf(stderr, "kelvara-icon-export: cannot write the scalable icon\n");
        return 1;
    }
    return 0;
}
