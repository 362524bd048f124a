// The picture: background and frame, discs, the selection brackets, names,
// what lies outside, and the status lines' texts.
#include "simulator/DrawSystem.h"
#include "driver/PublishedBodies.h"
#include "tests/common/TestBodies.h"
#include "tests/simulator/TestMain.h"

#include <QImage>
#include <QObject>
#include <QPainter>

#include <string>

namespace {

constexpr int Width = 200;
constexpr int Height = 100;
const QRgb Black = qRgb(0, 0, 0);
const QRgb White = qRgb(255, 255, 255);
const QRgb Red = qRgb(255, 0, 0);
constexpr std::int32_t RedColor = 0x0000FF; // $00BBGGRR

QImage Draw(const TGSystem& System, const TView& View, bool ShowNames = false, int W = Width, int H = Height)
{
    QImage Image(W, H, QImage::Format_RGB32);
    Image.fill(qRgb(0, 128, 0)); // anything the drawing leaves out shows green
    QPainter Canvas(&Image);
    DrawSystem(System, Canvas, W, H, View, ShowNames);
    return Image;
}

int CountPixels(const QImage& Image, QRect Area, QRgb Color)
{
    int Count = 0;
    Area = Area.intersected(Image.rect());
    for (int y = Area.top(); y <= Area.bottom(); ++y)
        for (int x = Area.left(); x <= Area.right(); ++x)
            Count += Image.pixel(x, y) == Color;
    return Count;
}

// Everything black inside the frame, the frame white.
bool IsEmptyPicture(const QImage& Image)
{
    const QRect Inside = Image.rect().adjusted(1, 1, -1, -1);
    return CountPixels(Image, Inside, Black) == Inside.width() * Inside.height() &&
           CountPixels(Image, Image.rect(), White) == 2 * (Image.width() + Image.height()) - 4;
}

} // namespace

class DrawSystemTest : public QObject {
    Q_OBJECT
private slots:
    void EmptySystemIsBlackWithWhiteFrame()
    {
        TGSystem System;
        TView View;
        View.Selected = 0; // beyond the end: no selection, no marker
        const QImage Image = Draw(System, View);
        QVERIFY(IsEmptyPicture(Image));
        QCOMPARE(Image.pixel(0, 0), White);
        QCOMPARE(Image.pixel(Width - 1, Height - 1), White);
        QCOMPARE(Image.pixel(1, 1), Black);
    }

    void DiscAtTheTransformedPoint()
    {
        TGSystem System;
        // 10 pixels right and 5 up of the centre point, drawn radius 11.
        AddBody(System, "A", PixelsToWorld(10), PixelsToWorld(-5), DiameterForRadius(11), RedColor);
        TView View;
        View.OffsetX = 3;
        View.OffsetY = -4;
        const QImage Image = Draw(System, View);
        const int X = Width / 2 + 10 + 3;
        const int Y = Height / 2 - 5 - 4;
        // The bounding box runs from X - 11 to X + 10: the right and bottom edges are excluded.
        QCOMPARE(Image.pixel(X, Y), Red);
        QCOMPARE(Image.pixel(X - 11, Y), Red);
        QCOMPARE(Image.pixel(X + 10, Y), Red);
        QCOMPARE(Image.pixel(X - 12, Y), Black);
        QCOMPARE(Image.pixel(X + 11, Y), Black);
        QCOMPARE(Image.pixel(X, Y - 11), Red);
        QCOMPARE(Image.pixel(X, Y + 10), Red);
        QCOMPARE(Image.pixel(X, Y - 12), Black);
        QCOMPARE(Image.pixel(X, Y + 11), Black);
        QCOMPARE(Image.pixel(X - 11, Y - 11), Black); // a disc, not a square
        // Symmetric about the box's middle: 22 pixels across on every axis.
        QCOMPARE(CountPixels(Image, QRect(0, Y, Width, 1), Red), 22);
        QCOMPARE(CountPixels(Image, QRect(X, 0, 1, Height), Red), 22);
    }

    void TinyBodyIsTwoByTwo()
    {
        TGSystem System;
        AddBody(System, "dot", 0, 0, 1.0, RedColor);
        const QImage Image = Draw(System, TView{});
        QCOMPARE(CountPixels(Image, Image.rect(), Red), 4);
        QCOMPARE(Image.pixel(Width / 2 - 1, Height / 2 - 1), Red);
        QCOMPARE(Image.pixel(Width / 2, Height / 2), Red);
    }

    void LaterBodiesCoverEarlierOnes()
    {
        TGSystem System;
        AddBody(System, "under", 0, 0, DiameterForRadius(5), RedColor);
        AddBody(System, "over", 0, 0, DiameterForRadius(3), 0x00FF00);
        const QImage Image = Draw(System, TView{});
        QCOMPARE(Image.pixel(Width / 2, Height / 2), qRgb(0, 255, 0));
        QCOMPARE(Image.pixel(Width / 2 - 5, Height / 2), Red);
    }

    void SelectionBrackets()
    {
        TGSystem System;
        AddBody(System, "other", PixelsToWorld(-60), 0, 1.0, RedColor);
        // The selected body sits 20 AU away; the view centres on it.
        AddBody(System, "chosen", 20 * AstronomicalUnit, 0, DiameterForRadius(11), RedColor);
        TView View;
        View.Selected = 1;
        View.OffsetX = 4;
        const QImage Image = Draw(System, View);
        const int X = Width / 2 + 4;
        const int Y = Height / 2;
        const int G = 10 + 3;
        QCOMPARE(Image.pixel(X, Y), Red);
        // Corners of the white square (x - G, y - G)-(x + G, y + G) remain ...
        for (QPoint P : {QPoint(X - G, Y - G), QPoint(X + G - 1, Y - G), QPoint(X - G, Y + G - 1),
                         QPoint(X + G - 1, Y + G - 1), QPoint(X - G, Y - G / 2 - 1), QPoint(X - G / 2 - 1, Y - G),
                         QPoint(X - G, Y + G / 2), QPoint(X + G / 2, Y + G - 1)})
            QVERIFY2(Image.pixel(P) == White, qPrintable(QStringLiteral("%1,%2").arg(P.x()).arg(P.y())));
        // ... the middle of each side is erased ...
        for (QPoint P : {QPoint(X - G, Y), QPoint(X + G - 1, Y), QPoint(X, Y - G), QPoint(X, Y + G - 1),
                         QPoint(X - G, Y - G / 2), QPoint(X - G / 2, Y - G)})
            QVERIFY2(Image.pixel(P) == Black, qPrintable(QStringLiteral("%1,%2").arg(P.x()).arg(P.y())));
        // ... and nothing lies outside the square.
        QCOMPARE(Image.pixel(X - G - 1, Y - G), Black);
        QCOMPARE(Image.pixel(X + G, Y + G - 1), Black);
        // The other body is drawn relative to the selected one: 20 AU to its left is far off screen.
        QCOMPARE(CountPixels(Image, QRect(0, 0, X - G - 1, Height), Red), 0);
    }

    void SelectionBeyondTheEndDrawsNoMarker()
    {
        TGSystem System;
        AddBody(System, "A", 0, 0, DiameterForRadius(11), RedColor);
        TView View;
        View.Selected = 1;
        const QImage Image = Draw(System, View);
        QCOMPARE(CountPixels(Image, Image.rect().adjusted(1, 1, -1, -1), White), 0);
    }

    // The visibility test at the four edges: a disc whose box just touches
    // an edge from outside is skipped (its name too), one pixel further in it is drawn.
    void VisibilityAtTheEdges_data()
    {
        QTest::addColumn<int>("Sx");
        QTest::addColumn<int>("Sy");
        QTest::addColumn<bool>("Visible");
        const int R = 4;
        QTest::newRow("left touching") << -R << 50 << false;
        QTest::newRow("left inside") << -R + 1 << 50 << true;
        QTest::newRow("top touching") << 60 << -R << false;
        QTest::newRow("top inside") << 60 << -R + 1 << true;
        QTest::newRow("right touching") << Width + R << 50 << false;
        QTest::newRow("right inside") << Width + R - 1 << 50 << true;
        QTest::newRow("bottom touching") << 60 << Height + R << false;
        QTest::newRow("bottom inside") << 60 << Height + R - 1 << true;
    }
    void VisibilityAtTheEdges()
    {
        QFETCH(int, Sx);
        QFETCH(int, Sy);
        QFETCH(bool, Visible);
        TGSystem System;
        AddBody(System, "Name", PixelsToWorld(Sx - Width / 2), PixelsToWorld(Sy - Height / 2), DiameterForRadius(4),
                RedColor);
        const QImage Image = Draw(System, TView{}, true);
        QCOMPARE(CountPixels(Image, Image.rect(), Red) > 0, Visible);
        if (!Visible)
            QVERIFY(IsEmptyPicture(Image));
    }

    void FarBodiesAreNeverDrawn_data()
    {
        QTest::addColumn<double>("PosX");
        QTest::addColumn<double>("PosY");
        QTest::addColumn<double>("Scale");
        QTest::newRow("2^32 pixels right") << PixelsToWorld(4294967296.0 + 100) << 0.0 << 100.0;
        QTest::newRow("2^32 pixels left") << PixelsToWorld(-4294967296.0) << 0.0 << 100.0;
        QTest::newRow("2^64 pixels down") << PixelsToWorld(18446744073709551616.0) << 0.0 << 100.0;
        QTest::newRow("1e300 m") << 1e300 << -1e300 << 100.0;
        QTest::newRow("zoomed in far") << 1e12 << 1e12 << 1e15;
    }
    void FarBodiesAreNeverDrawn()
    {
        QFETCH(double, PosX);
        QFETCH(double, PosY);
        QFETCH(double, Scale);
        TGSystem System;
        AddBody(System, "far", PosX, PosY, 1e9, RedColor);
        TView View;
        View.Scale = Scale;
        QVERIFY(IsEmptyPicture(Draw(System, View, true)));
    }

    // Zoomed in until one body is billions of pixels wide: only the rows on
    // screen are visited, and the whole box is covered.
    void HugeDiscCoversTheBox()
    {
        TGSystem System;
        AddBody(System, "Sonne", 0, 0, 1.392e9, RedColor);
        TView View;
        View.Scale = 5e11;
        View.DiameterZoom = 200;
        const QImage Image = Draw(System, View);
        QCOMPARE(CountPixels(Image, Image.rect(), Red), Width * Height);
    }

    // The edge of a huge disc passing through the box is still a clean edge.
    void HugeDiscEdge()
    {
        TGSystem System;
        const double Radius = 1e9; // pixels
        AddBody(System, "big", PixelsToWorld(Radius + 0.0), 0, DiameterForRadius(int(Radius) - 30), RedColor);
        const QImage Image = Draw(System, TView{});
        // The disc reaches 30 pixels left of its centre's distance: columns from Width/2 + 30 on.
        QCOMPARE(Image.pixel(Width / 2 + 30, Height / 2), Red);
        QCOMPARE(Image.pixel(Width / 2 + 29, Height / 2), Black);
        QCOMPARE(Image.pixel(Width - 1, 1), Red);
    }

    void NamesAtTheLowerRightCorner_data()
    {
        QTest::addColumn<bool>("ShowNames");
        QTest::newRow("shown") << true;
        QTest::newRow("hidden") << false;
    }
    void NamesAtTheLowerRightCorner()
    {
        QFETCH(bool, ShowNames);
        TGSystem System;
        AddBody(System, "Erde", 0, 0, DiameterForRadius(5), RedColor);
        const QImage Image = Draw(System, TView{}, ShowNames);
        const QRect Below(Width / 2 + 5, Height / 2 + 5, 40, 20);
        QCOMPARE(CountPixels(Image, Below, Black) < Below.width() * Below.height(), ShowNames);
        // Nothing of the name left of or above the corner.
        QCOMPARE(CountPixels(Image, QRect(1, 1, Width / 2 - 5, Height / 2 - 5), Black),
                 (Width / 2 - 5) * (Height / 2 - 5));
    }

    // Discs of radii up to well past those drawn from a table, whole and cut
    // by each edge of the box, against the rule itself: a pixel is the
    // body's when its centre lies inside the circle.
    void DiscsArePixelCentresInsideTheCircle_data()
    {
        QTest::addColumn<int>("R");
        QTest::addColumn<int>("X");
        QTest::addColumn<int>("Y");
        for (int R : {1, 2, 3, 4, 7, 12, 31, 32, 33, 45}) {
            const QByteArray Radius = QByteArray::number(R);
            QTest::newRow("whole, radius " + Radius) << R << Width / 2 + 3 << Height / 2 - 2;
            QTest::newRow("cut left, radius " + Radius) << R << 1 << 40;
            QTest::newRow("cut top, radius " + Radius) << R << 70 << 0;
            QTest::newRow("cut right, radius " + Radius) << R << Width - 2 << 60;
            QTest::newRow("cut bottom, radius " + Radius) << R << 30 << Height + R / 2;
        }
    }
    void DiscsArePixelCentresInsideTheCircle()
    {
        QFETCH(int, R);
        QFETCH(int, X);
        QFETCH(int, Y);
        TGSystem System;
        // A body needs a positive diameter; any below a pixel is drawn at radius 1.
        AddBody(System, "disc", PixelsToWorld(X - Width / 2), PixelsToWorld(Y - Height / 2),
                R == 1 ? 1.0 : DiameterForRadius(R), RedColor);
        const QImage Image = Draw(System, TView{});
        int Wrong = 0;
        for (int Py = 0; Py < Height; ++Py)
            for (int Px = 0; Px < Width; ++Px) {
                const double Dx = Px + 0.5 - X;
                const double Dy = Py + 0.5 - Y;
                const bool Inside = Dx * Dx + Dy * Dy < double(R) * R;
                Wrong += (Image.pixel(Px, Py) == Red) != Inside;
            }
        QCOMPARE(Wrong, 0);
    }

    // On a screen of twice the pixels, each pixel of the picture covers a
    // square of four: the same picture, twice as fine.
    void TwiceThePixelsOnADenserScreen()
    {
        TGSystem System;
        AddBody(System, "A", PixelsToWorld(10), PixelsToWorld(-5), DiameterForRadius(7), RedColor);
        AddBody(System, "B", PixelsToWorld(-40), PixelsToWorld(20), 1.0, 0x00FF00);
        TView View;
        View.Selected = 0;
        TTrailCopy Trails;
        Trails.Capacity = 2;
        Trails.Points = {{PixelsToWorld(-80), PixelsToWorld(-30)},
                         {PixelsToWorld(-60), PixelsToWorld(-20)},
                         {PixelsToWorld(-40), PixelsToWorld(20)}};
        Trails.Ends = {3};
        Trails.Colors = {0x00FF00};
        const TPicture Picture = TakePicture(System, Width, Height, View, false);
        QImage Plain(Width, Height, QImage::Format_RGB32);
        QImage Dense(2 * Width, 2 * Height, QImage::Format_RGB32);
        Dense.setDevicePixelRatio(2.0);
        for (QImage* Image : {&Plain, &Dense}) {
            QPainter Canvas(Image);
            DrawPicture(Canvas, Width, Height, Picture, &Trails);
        }
        Dense.setDevicePixelRatio(1.0);
        QCOMPARE(Dense, Plain.scaled(2 * Width, 2 * Height));
    }

    // A few names over each other are drawn as the platform draws text, in
    // list order, each under the discs that follow it.
    void OverlappingNamesAsTextInListOrder()
    {
        TGSystem System;
        const QPoint At[] = {{60, 40}, {64, 43}, {69, 46}};
        const char* Names[] = {"Merkur", "Venus", "Erde"};
        for (int I = 0; I < 3; ++I)
            AddBody(System, Names[I], PixelsToWorld(At[I].x() - Width / 2), PixelsToWorld(At[I].y() - Height / 2), 1.0,
                    RedColor);
        QImage Expected(Width, Height, QImage::Format_RGB32);
        Expected.fill(White);
        {
            QPainter Canvas(&Expected);
            Canvas.fillRect(QRect(1, 1, Width - 2, Height - 2), QColor(Black));
            Canvas.setPen(QColor(White));
            for (int I = 0; I < 3; ++I) {
                Canvas.fillRect(QRect(At[I] - QPoint(1, 1), QSize(2, 2)), QColor(Red));
                Canvas.drawText(QPointF(At[I].x() + 1, At[I].y() + 1 + Canvas.fontMetrics().ascent()),
                                QString::fromLatin1(Names[I]));
            }
        }
        QCOMPARE(Draw(System, TView{}, true), Expected);
    }

    // Hundreds of names on one spot show as the topmost three alone would:
    // what lies under them cannot be read, and costs nothing.
    void PiledNamesShowTheTopmostThree()
    {
        TGSystem Pile;
        TGSystem Top;
        TGSystem TopTwo;
        for (int I = 0; I < 500; ++I) {
            std::string Name = "N";
            Name += std::to_string(100 + I);
            AddBody(Pile, Name, 0, 0, 1.0, RedColor);
            if (I >= 497)
                AddBody(Top, Name, 0, 0, 1.0, RedColor);
            if (I >= 498)
                AddBody(TopTwo, Name, 0, 0, 1.0, RedColor);
        }
        const QImage Piled = Draw(Pile, TView{}, true);
        QCOMPARE(Piled, Draw(Top, TView{}, true));
        QVERIFY(Piled != Draw(TopTwo, TView{}, true));
    }

    // The picture taken under the driver's lock keeps only what can show.
    void PictureHoldsWhatShows()
    {
        TGSystem System;
        AddBody(System, "innen", 0, 0);
        AddBody(System, "aussen", PixelsToWorld(1000), 0);
        AddBody(System, "Rand", PixelsToWorld(Width / 2 - 1), 0); // its name would start past the right edge
        TView View;
        View.Selected = 0;
        const TPicture Picture = TakePicture(System, Width, Height, View, true);
        QVERIFY(Picture.HasMarker);
        QCOMPARE(Picture.Bodies.size(), std::size_t(2));
        QCOMPARE(Picture.Bodies[0].X, qint64(Width / 2));
        QCOMPARE(Picture.Bodies[1].X, qint64(Width - 1));
        const TPicture Shown = TakePicture(System, Width, Height, TView{}, true);
        QCOMPARE(Shown.Bodies.size(), std::size_t(2));
        QVERIFY(Shown.Bodies[0].ShowName());
        QCOMPARE(Shown.Name(Shown.Bodies[0]), std::string_view("innen"));
        QVERIFY(!Shown.Bodies[1].ShowName());
        QVERIFY(!TakePicture(System, Width, Height, TView{}, false).Bodies[0].ShowName());
        QVERIFY(!Shown.HasMarker);
    }

    // The picture from a copy the driver published is the picture from the
    // bodies it copied, for every view: the centre body, the marker, runs of
    // equal diameters, names, bodies outside; also from a copy whose arrays
    // still hold bodies of an earlier, longer list.
    void PublishedBodiesGiveTheSamePicture_data()
    {
        QTest::addColumn<int>("Selected");
        QTest::addColumn<double>("Scale");
        QTest::addColumn<double>("DiameterZoom");
        QTest::addColumn<bool>("Names");
        QTest::newRow("no selection") << -1 << 100.0 << 1.0 << true;
        QTest::newRow("following a body") << 2 << 100.0 << 1.0 << true;
        QTest::newRow("zoomed in, discs grown") << 1 << 400.0 << 3.0 << true;
        QTest::newRow("zoomed out, no names") << 3 << 5.0 << 1.0 << false;
        QTest::newRow("selection beyond the end") << 9 << 100.0 << 1.0 << true;
    }
    void PublishedBodiesGiveTheSamePicture()
    {
        QFETCH(int, Selected);
        QFETCH(double, Scale);
        QFETCH(double, DiameterZoom);
        QFETCH(bool, Names);
        TGSystem Longer;
        for (int I = 0; I < 12; ++I)
            AddBody(Longer, "alt" + std::to_string(I), PixelsToWorld(3 * I), PixelsToWorld(-2 * I), 5e9, 0x00FF00);
        TGSystem System;
        AddBody(System, "Sonne", 0, 0, DiameterForRadius(6), 0x00FFFF, 2e30);
        AddBody(System, "Erde", PixelsToWorld(30), PixelsToWorld(-12), DiameterForRadius(2), 0xFF8000, 6e24);
        AddBody(System, "", PixelsToWorld(-45), PixelsToWorld(20), DiameterForRadius(2), 0x0000FF, 6e24);
        AddBody(System, "fern", PixelsToWorld(5000), 0, DiameterForRadius(3), 0xFFFFFF, 7e22);
        AddBody(System, "Rand", PixelsToWorld(Width / 2 - 1), PixelsToWorld(7), DiameterForRadius(1), RedColor, 1e20);
        TPublishedBodies Copy;
        Copy.Take(Longer);
        Copy.Take(System);
        QCOMPARE(Copy.Count, System.GetCount());
        TView View;
        View.Selected = Selected;
        View.Scale = Scale;
        View.DiameterZoom = DiameterZoom;
        View.OffsetX = 7;
        View.OffsetY = -3;
        const TPicture Live = TakePicture(System, Width, Height, View, Names);
        const TPicture Published = TakePicture(Copy, Width, Height, View, Names);
        QVERIFY(!Live.Bodies.empty());
        QVERIFY(Published.Bodies == Live.Bodies);
        QCOMPARE(Published.Names, Live.Names);
        QCOMPARE(Published.HasMarker, Live.HasMarker);
        QCOMPARE(Published.MarkerRadius, Live.MarkerRadius);
        QVERIFY(SameBits(Published.Centre.X, Live.Centre.X) && SameBits(Published.Centre.Y, Live.Centre.Y));
    }

    // Trails lie under the discs, in their bodies' colours, faint at the
    // oldest sample and opaque at the body; a sample far outside the box
    // still draws the part of its segment that crosses it.
    void TrailsUnderTheBodiesFadingWithAge()
    {
        TGSystem System;
        AddBody(System, "A", PixelsToWorld(50), 0.0, DiameterForRadius(3), RedColor);
        AddBody(System, "B", 0.0, PixelsToWorld(30), 1.0, 0x00FF00);
        TTrailCopy Trails;
        Trails.Capacity = 8;
        // A: eight samples from 70 pixels left of the centre rightwards, 10 apart, then A itself.
        for (int K = 0; K < 8; ++K)
            Trails.Points.push_back({PixelsToWorld(-70 + 10 * K), 0.0});
        Trails.Points.push_back({System.Objects[0]->PosX, 0.0});
        Trails.Ends.push_back(9);
        Trails.Colors.push_back(RedColor);
        // B: one sample far to the right, then B.
        Trails.Points.push_back({1e30, PixelsToWorld(30)});
        Trails.Points.push_back({0.0, PixelsToWorld(30)});
        Trails.Ends.push_back(11);
        Trails.Colors.push_back(0x00FF00);

        const TView View;
        const TPicture Picture = TakePicture(System, Width, Height, View, false);
        QImage Image(Width, Height, QImage::Format_RGB32);
        {
            QPainter Canvas(&Image);
            DrawPicture(Canvas, Width, Height, Picture, &Trails);
        }
        const int Y = Height / 2;
        const auto Red = [&](int X) { return qRed(Image.pixel(X, Y)); };
        QVERIFY(Red(Width / 2 - 65) > 0); // the oldest segment
        QVERIFY(Red(Width / 2 - 65) < 64);
        QVERIFY(Red(Width / 2 - 65) < Red(Width / 2 - 25));
        QCOMPARE(Image.pixel(Width / 2 + 25, Y), qRgb(255, 0, 0)); // from the newest sample to the body
        QCOMPARE(qGreen(Image.pixel(Width / 2 + 25, Y)), 0);
        QCOMPARE(Image.pixel(Width / 2 - 75, Y), Black); // before the oldest sample
        // B's segment runs to the right edge (over the frame, as discs do).
        QCOMPARE(Image.pixel(Width - 2, Y + 30), qRgb(0, 255, 0));
        QCOMPARE(Image.pixel(Width - 1, Y + 30), qRgb(0, 255, 0));
        QCOMPARE(Image.pixel(Width / 2 - 5, Y + 30), Black);
        // Without the copy, only the discs.
        QImage Bare(Width, Height, QImage::Format_RGB32);
        {
            QPainter Canvas(&Bare);
            DrawPicture(Canvas, Width, Height, Picture);
        }
        QCOMPARE(Bare.pixel(Width / 2 + 25, Y), Black);
        QCOMPARE(Bare.pixel(Width / 2 + 50, Y), Image.pixel(Width / 2 + 50, Y));
    }

    // Names stay out of the box the status lines take: there the lines are
    // drawn over the picture and a name under them would make both
    // unreadable. Elsewhere the same name is drawn.
    void NamesStayOutOfTheStatusLines()
    {
        constexpr int Width = 320, Height = 240;
        TGSystem System;
        // At the top left of the box (the start view puts the origin in the
        // middle), and one at the bottom right.
        AddBody(System, "Stern-oben-links", -PixelsToWorld(150), -PixelsToWorld(110));
        AddBody(System, "Stern-unten", PixelsToWorld(40), PixelsToWorld(60));
        TPicture Picture = TakePicture(System, Width, Height, TView{}, true);
        const auto Lit = [&](const TPicture& Drawn, QRect Box) {
            QImage Image(Width, Height, QImage::Format_RGB32);
            {
                QPainter Canvas(&Image);
                DrawPicture(Canvas, Width, Height, Drawn);
            }
            int Count = 0;
            for (int Y = Box.top(); Y <= Box.bottom(); ++Y)
                for (int X = Box.left(); X <= Box.right(); ++X)
                    Count += (Image.pixel(X, Y) & 0xFFFFFF) != 0;
            return Count;
        };
        const QRect Clear(0, 0, 200, 40);
        const QRect Below(150, 170, 170, 60);
        const int WithName = Lit(Picture, Clear);
        const int OtherName = Lit(Picture, Below);
        Picture.ClearWidth = Clear.width();
        Picture.ClearHeight = Clear.height();
        QVERIFY2(Lit(Picture, Clear) < WithName - 20, qPrintable(QString::number(WithName)));
        QCOMPARE(Lit(Picture, Below), OtherName);
    }

    void BodyColours_data()
    {
        QTest::addColumn<int>("Color");
        QTest::addColumn<QColor>("Expected");
        QTest::newRow("red in the low byte") << 0x0000FF << QColor(255, 0, 0);
        QTest::newRow("green") << 0x00FF00 << QColor(0, 255, 0);
        QTest::newRow("blue in the third byte") << 0xFF0000 << QColor(0, 0, 255);
        QTest::newRow("a mixture") << 0x123456 << QColor(0x56, 0x34, 0x12);
    }
    void BodyColours()
    {
        QFETCH(int, Color);
        QFETCH(QColor, Expected);
        QCOMPARE(BodyColor(Color), Expected);
    }
};

KELVARA_QTEST_MAIN(DrawSystemTest)
#include "DrawSystemTest.moc"
