#include "simulator/DrawSystem.h"

#include "simulator/DrawTrails.h"
#include "simulator/ForceCaption.h"
#include "simulator/MethodCaption.h"
#include "simulator/PictureRaster.h"
#include "gui/NumberFormat.h"
#include "driver/PublishedBodies.h"
#include "simulator/ViewTransform.h"

#include <QColor>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QLocale>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

const QColor White(255, 255, 255);
constexpr QRgb WhitePixel = 0xFFFFFFFFu;
constexpr QRgb BlackPixel = 0xFF000000u;

// Margin of the corner brackets outside the drawn disc.
constexpr std::int64_t MarkerGap = 3;

// Names are counted on a grid of cells this many pixels square; a name is
// left out when any cell under it already lies under this many names drawn
// after it.
constexpr std::int64_t NameCell = 4;
constexpr std::uint8_t CrowdedName = 3;

// The corner brackets around the body drawn at the view's centre point,
// whose drawn radius less the added pixel is E.
void DrawMarker(TRaster& Raster, const TView& View, std::int64_t E)
{
    const std::int64_t X = Raster.Width() / 2 + View.OffsetX;
    const std::int64_t Y = Raster.Height() / 2 + View.OffsetY;
    const std::int64_t G = E + MarkerGap;
    // A white square, then the middle of each side erased: four corner brackets remain.
    Raster.Rectangle({X - G, Y - G, X + G, Y + G}, WhitePixel, BlackPixel);
    Raster.Rectangle({X - G, Y - G / 2, X + G, Y + G / 2}, BlackPixel, BlackPixel);
    Raster.Rectangle({X - G / 2, Y - G, X + G / 2, Y + G}, BlackPixel, BlackPixel);
}

void DrawText(QPainter& Canvas, std::int64_t X, std::int64_t Y, const QString& Text)
{
    Canvas.setPen(White);
    Canvas.drawText(QPointF(double(X), double(Y) + Canvas.fontMetrics().ascent()), Text);
}

QRgb BodyPixel(std::int32_t Color)
{
    return qRgb(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

struct TShownName {
    std::size_t Body; // index in the picture's bodies
    QString Text;
};

// The width of a name, close enough to count the cells it covers without
// laying it out: printable ASCII by the font's advances, anything else as
// the widest character.
class TNameWidths {
public:
    explicit TNameWidths(const QFontMetrics& Metrics) : Widest(Metrics.maxWidth())
    {
        for (int C = 0; C < 128; ++C)
            Ascii[static_cast<std::size_t>(C)] = C >= 32 ? Metrics.horizontalAdvance(QChar(C)) : Widest;
    }
    std::int64_t operator()(std::string_view Name) const
    {
        std::int64_t Width = 0;
        for (const char Byte : Name) {
            const auto Code = static_cast<unsigned char>(Byte);
            if (Code < 128)
                Width += Ascii[Code];
            else if ((Code & 0xC0) != 0x80) // the first byte of a longer character
                Width += Widest;
        }
        return Width;
    }

private:
    std::array<std::int64_t, 128> Ascii{};
    std::int64_t Widest;
};

// The names to draw, in list order. Walks the bodies from the last drawn
// (the topmost) down, counting per cell how many kept names cover it, so no
// cell ends up under more than CrowdedName of them.
std::vector<TShownName> NamesToDraw(const TPicture& Picture, std::int32_t Width, std::int32_t Height,
                                    const QFontMetrics& Metrics)
{
    std::vector<TShownName> Shown;
    const TNameWidths NameWidth(Metrics);
    const std::int64_t LineHeight = Metrics.height();
    const std::int64_t Columns = (Width + NameCell - 1) / NameCell;
    const std::int64_t Rows = (Height + NameCell - 1) / NameCell;
    std::vector<std::uint8_t> Cover(static_cast<std::size_t>(Columns * Rows), 0);
    // The status lines' box counts as crowded already: a name there would
    // make them unreadable.
    const std::int64_t ClearColumns = std::min<std::int64_t>(Columns, (Picture.ClearWidth + NameCell - 1) / NameCell);
    const std::int64_t ClearRows = std::min<std::int64_t>(Rows, (Picture.ClearHeight + NameCell - 1) / NameCell);
    for (std::int64_t Row = 0; Row < ClearRows; ++Row)
        for (std::int64_t Column = 0; Column < ClearColumns; ++Column)
            Cover[static_cast<std::size_t>(Row * Columns + Column)] = CrowdedName;
    for (std::size_t I = Picture.Bodies.size(); I-- > 0;) {
        const TDrawnBody& Body = Picture.Bodies[I];
        if (!Body.ShowName() || Body.NameLength == 0)
            continue;
        // The name's corner lies inside the box (the picture keeps no other names).
        const std::int64_t X = Body.X + Body.Radius;
        const std::int64_t Y = Body.Y + Body.Radius;
        // Most names of a crowd end here, before their width is counted.
        if (Cover[static_cast<std::size_t>((Y / NameCell) * Columns + X / NameCell)] >= CrowdedName)
            continue;
        const std::string_view Name = Picture.Name(Body);
        const std::int64_t Right = std::min<std::int64_t>(X + std::max<std::int64_t>(NameWidth(Name), 1), Width);
        const std::int64_t Bottom = std::min<std::int64_t>(Y + LineHeight, Height);
        const std::int64_t C1 = X / NameCell;
        const std::int64_t C2 = (Right - 1) / NameCell + 1;
        const std::int64_t R1 = Y / NameCell;
        const std::int64_t R2 = (Bottom - 1) / NameCell + 1;
        bool Crowded = false;
        for (std::int64_t Row = R1; Row < R2 && !Crowded; ++Row)
            for (std::int64_t Column = C1; Column < C2 && !Crowded; ++Column)
                Crowded = Cover[static_cast<std::size_t>(Row * Columns + Column)] >= CrowdedName;
        if (Crowded)
            continue;
        for (std::int64_t Row = R1; Row < R2; ++Row)
            for (std::int64_t Column = C1; Column < C2; ++Column)
                ++Cover[static_cast<std::size_t>(Row * Columns + Column)];
        Shown.push_back({I, QString::fromUtf8(Name.data(), static_cast<qsizetype>(Name.size()))});
    }
    std::reverse(Shown.begin(), Shown.end());
    return Shown;
}

} // namespace

QColor BodyColor(std::int32_t Color)
{
    return QColor(Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
}

namespace {

// The bodies as TakePicture reads them: the live list under the driver's
// lock, or a copy the driver published. At(i) gives what the picture needs
// of body i: PosX, PosY, Diameter, Color and Name.
class TLiveBodies {
public:
    explicit TLiveBodies(const TGSystem& System) : System(System) { }
    const TGSystem& Source() const { return System; }
    std::int32_t Count() const { return System.GetCount(); }
    const TMasseObjekt& At(std::int32_t I) const { return *System.GetObject(I); }

private:
    const TGSystem& System;
};

struct TCopiedBody {
    double PosX, PosY, Diameter;
    std::int32_t Color;
    const std::string& Name;
};

class TCopiedBodies {
public:
    explicit TCopiedBodies(const TPublishedBodies& Bodies) : Bodies(Bodies) { }
    const TPublishedBodies& Source() const { return Bodies; }
    std::int32_t Count() const { return Bodies.Count; }
    TCopiedBody At(std::int32_t I) const
    {
        const auto K = static_cast<std::size_t>(I);
        return {Bodies.PosX[K], Bodies.PosY[K], Bodies.Diameter[K], Bodies.Color[K], Bodies.Name[K]};
    }

private:
    const TPublishedBodies& Bodies;
};

template <typename TBodies>
void TakePictureOf(const TBodies& Bodies, std::int32_t Width, std::int32_t Height, const TView& View, bool ShowNames,
                   TPicture& Picture)
{
    Picture.View = View;
    const TViewCentre Centre = ViewCentre(Bodies.Source(), View);
    Picture.Centre = Centre;
    Picture.HasMarker = HasSelection(Bodies.Source(), View);
    Picture.MarkerRadius = Picture.HasMarker ? DrawnRadius(Bodies.At(View.Selected).Diameter, View) - 1 : 0;
    Picture.Bodies.clear();
    Picture.Names.clear();
    const std::int32_t Count = Bodies.Count();
    // Generated systems have runs of equal diameters: one radius for each run.
    double RunDiameter = std::numeric_limits<double>::quiet_NaN();
    std::int64_t R = 0;
    for (std::int32_t i = 0; i < Count; ++i) {
        const auto& Body = Bodies.At(i);
        const TScreenPoint P = PointToScreen(Body.PosX, Body.PosY, Centre, View, Width, Height);
        if (!(Body.Diameter == RunDiameter)) {
            RunDiameter = Body.Diameter;
            R = DrawnRadius(Body.Diameter, View);
        }
        if (!(P.X + R > 0 && P.Y + R > 0 && P.X - R < Width && P.Y - R < Height))
            continue;
        TDrawnBody& Drawn = Picture.Bodies.emplace_back();
        Drawn.X = P.X;
        Drawn.Y = P.Y;
        Drawn.Radius = R;
        Drawn.Color = Body.Color;
        // The name starts at the disc's lower right corner; past the canvas it cannot show.
        if (ShowNames && P.X + R < Width && P.Y + R < Height) {
            Drawn.NameBegin = static_cast<std::int64_t>(Picture.Names.size());
            Drawn.NameLength = static_cast<std::int32_t>(Body.Name.size());
            Picture.Names += Body.Name;
        }
    }
}

} // namespace

void TakePicture(const TGSystem& System, std::int32_t Width, std::int32_t Height, const TView& View, bool ShowNames,
                 TPicture& Picture)
{
    TakePictureOf(TLiveBodies(System), Width, Height, View, ShowNames, Picture);
}

TPicture TakePicture(const TGSystem& System, std::int32_t Width, std::int32_t Height, const TView& View, bool ShowNames)
{
    TPicture Picture;
    TakePicture(System, Width, Height, View, ShowNames, Picture);
    return Picture;
}

void TakePicture(const TPublishedBodies& Bodies, std::int32_t Width, std::int32_t Height, const TView& View,
                 bool ShowNames, TPicture& Picture)
{
    TakePictureOf(TCopiedBodies(Bodies), Width, Height, View, ShowNames, Picture);
}

TPicture TakePicture(const TPublishedBodies& Bodies, std::int32_t Width, std::int32_t Height, const TView& View,
                     bool ShowNames)
{
    TPicture Picture;
    TakePicture(Bodies, Width, Height, View, ShowNames, Picture);
    return Picture;
}

TPictureFormat PictureFormat(const QPaintDevice* Device, std::int32_t Width, std::int32_t Height)
{
    TPictureFormat Format;
    Format.Ratio = Device ? Device->devicePixelRatioF() : 1.0;
    Format.Pixels = QSize(static_cast<int>(std::ceil(Width * Format.Ratio)),
                          static_cast<int>(std::ceil(Height * Format.Ratio)));
    // Point sizes of the names turn into pixels at the device's resolution.
    if (Device) {
        Format.DotsPerMeterX = qRound(Device->logicalDpiX() / 0.0254);
        Format.DotsPerMeterY = qRound(Device->logicalDpiY() / 0.0254);
    } else {
        const QImage Plain(1, 1, QImage::Format_RGB32);
        Format.DotsPerMeterX = Plain.dotsPerMeterX();
        Format.DotsPerMeterY = Plain.dotsPerMeterY();
    }
    return Format;
}

QImage PictureImage(const TPictureFormat& Format)
{
    QImage Image(Format.Pixels, QImage::Format_RGB32);
    Image.setDevicePixelRatio(Format.Ratio);
    Image.setDotsPerMeterX(Format.DotsPerMeterX);
    Image.setDotsPerMeterY(Format.DotsPerMeterY);
    return Image;
}

void RenderPicture(QImage& Image, std::int32_t Width, std::int32_t Height, const TPicture& Picture,
                   const TTrailCopy* Trails, const QFont& Font)
{
    TRaster Raster(Image, Width, Height);
    Raster.Rectangle({0, 0, Width, Height}, WhitePixel, BlackPixel);
    if (Picture.HasMarker)
        DrawMarker(Raster, Picture.View, Picture.MarkerRadius);
    if (Trails)
        DrawTrails(Raster, Picture.View, Picture.Centre, *Trails);
    std::vector<TShownName> Names;
    QPainter Text;
    if (!Picture.Names.empty()) {
        // The painter writes into the same pixels as the raster, in turn with it.
        Text.begin(&Image);
        Text.setFont(Font);
        Names = NamesToDraw(Picture, Width, Height, Text.fontMetrics());
    }
    auto Name = Names.begin();
    for (std::size_t I = 0; I < Picture.Bodies.size(); ++I) {
        const TDrawnBody& Body = Picture.Bodies[I];
        const std::int64_t R = Body.Radius;
        Raster.Disc({Body.X - R, Body.Y - R, Body.X + R, Body.Y + R}, BodyPixel(Body.Color));
        if (Name != Names.end() && Name->Body == I) {
            DrawText(Text, Body.X + R, Body.Y + R, Name->Text);
            ++Name;
        }
    }
}

void DrawPicture(QPainter& Canvas, std::int32_t Width, std::int32_t Height, const TPicture& Picture,
                 const TTrailCopy* Trails)
{
    QImage Image = PictureImage(PictureFormat(Canvas.device(), Width, Height));
    RenderPicture(Image, Width, Height, Picture, Trails, Canvas.font());
    Canvas.drawImage(QPointF(0.0, 0.0), Image);
}

void DrawSystem(const TGSystem& System, QPainter& Canvas, std::int32_t Width, std::int32_t Height, const TView& View,
                bool ShowNames)
{
    DrawPicture(Canvas, Width, Height, TakePicture(System, Width, Height, View, ShowNames));
}

void KeepNamesClearOf(TPicture& Picture, const QStringList& Lines, const QFontMetrics& Metrics)
{
    Picture.ClearWidth = 0;
    for (const QString& Line : Lines)
        Picture.ClearWidth = std::max(Picture.ClearWidth, static_cast<std::int32_t>(Metrics.horizontalAdvance(Line)));
    Picture.ClearHeight = static_cast<std::int32_t>(Lines.size()) * Metrics.height();
}

QStringList StatusLines(const TStatusValues& V, const TStatusSwitches& Show)
{
    QStringList Lines;
    if (Show.ObjectCount)
        Lines << QCoreApplication::translate("StatusLines", "Anzahl Objekte: ") + FormatInteger(V.ObjectCount);
    if (Show.TimeStep) {
        if (V.Method == TIntegratorKind::Euler) {
            Lines << QCoreApplication::translate("StatusLines", "Genauigkeit(sec): ") + FormatFixed(V.TimeStep, 2);
        } else {
            // The default step's form wherever it shows the step (the
            // fixed-step methods, most adaptive steps), so that one window
            // does not mix it with exponents; four significant digits for
            // the adaptive method's steps below a hundredth of a second.
            QLocale Locale;
            Locale.setNumberOptions(QLocale::OmitGroupSeparator);
            Lines << QCoreApplication::translate("StatusLines", "Genauigkeit(sec): ") +
                         (V.TimeStep >= 0.01 ? FormatFixed(V.TimeStep, 2) : Locale.toString(V.TimeStep, 'g', 4));
            Lines << QCoreApplication::translate("StatusLines", "Verfahren: ") + MethodCaption(V.Method);
        }
        if (V.Forces != TForceKind::Exact)
            Lines << QCoreApplication::translate("StatusLines", "Kräfte: %1 (θ = %2)")
                         .arg(ForceCaption(V.Forces), FormatGeneralLocale(V.Theta));
    }
    if (Show.CalcsPerSecond)
        Lines << QCoreApplication::translate("StatusLines", "Berechnungen/sec: ") + FormatFixed(V.CalcsPerSecond, 0);
    if (Show.BridgedTime)
        Lines << QCoreApplication::translate("StatusLines", "Zeitüberbr.(h)/sec: ") +
                     FormatFixed(V.BridgedTime / 3600.0, 2);
    if (Show.ElapsedDays)
        Lines << QCoreApplication::translate("StatusLines", "vergangene Tage: ") +
                     FormatFixed(V.ElapsedTime / 86400.0, 2);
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
