// Fit to view on its own: every body's drawn centre inside the box, at a
// wheel step, the selection untouched, for lattices, the solar system, a
// system far from the origin, and no or one body; from the live bodies and
// from a published copy of them alike.
#include "simulator/FitView.h"
#include "driver/PublishedBodies.h"
#include "files/ScenarioReader.h"
#include "tests/common/TestBodies.h"
#include "tests/simulator/TestMain.h"
#include "tests/common/TestScenes.h"
#include "simulator/ViewTransform.h"

#include <QTest>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The index of the first body drawn outside the box, or -1.
int FirstOutside(const TGSystem& System, const TView& View, int Width, int Height)
{
    const TViewCentre Centre = ViewCentre(System, View);
    for (int Index = 0; Index < System.GetCount(); ++Index) {
        const TScreenPoint P = BodyToScreen(*System.GetObject(Index), Centre, View, Width, Height);
        if (P.X < 0 || P.X >= Width || P.Y < 0 || P.Y >= Height)
            return Index;
    }
    return -1;
}

// Whether Scale is 100 times a whole power of the wheel's factor 0.8.
bool IsWheelStep(double Scale)
{
    const double Steps = std::log(Scale / 100.0) / std::log(0.8);
    return std::abs(Steps - std::round(Steps)) < 1e-9;
}

void FillSolarSystem(TGSystem& System)
{
    LoadFromXML(System, KELVARA_DATA_DIR "/solsys.xgs");
}

} // namespace

class FitViewTest : public QObject {
    Q_OBJECT
private slots:
    void EveryBodyInsideTheBox_data()
    {
        QTest::addColumn<int>("Scene"); // 0 lattice, 1 solar system, 2 spiral
        QTest::addColumn<int>("Width");
        QTest::addColumn<int>("Height");
        QTest::addColumn<int>("Selected");
        QTest::addColumn<double>("Scale");
        QTest::newRow("lattice, start view") << 0 << 640 << 448 << -1 << 100.0;
        QTest::newRow("lattice, tall box, zoomed in, following") << 0 << 200 << 700 << 37 << 1e6;
        QTest::newRow("lattice, zoomed far out") << 0 << 640 << 448 << -1 << 1e-12;
        QTest::newRow("solar system") << 1 << 640 << 448 << -1 << 100.0;
        QTest::newRow("solar system following the Earth") << 1 << 640 << 448 << 3 << 2e4;
        QTest::newRow("solar system, tiny box") << 1 << 9 << 7 << -1 << 100.0;
        QTest::newRow("spiral following the last body") << 2 << 640 << 448 << 99 << 100.0;
    }
    void EveryBodyInsideTheBox()
    {
        QFETCH(int, Scene);
        QFETCH(int, Width);
        QFETCH(int, Height);
        QFETCH(int, Selected);
        QFETCH(double, Scale);
        TGSystem System;
        if (Scene == 0)
            MakeWindowCube(System, 100);
        else if (Scene == 1)
            FillSolarSystem(System);
        else
            MakeWindowSpiral(System, 100);
        TView View;
        View.Scale = Scale;
        View.OffsetX = 123456;
        View.OffsetY = -999;
        View.Selected = Selected;
        View.DiameterZoom = 7.0;
        const TView Start = View;
        FitView(System, View, Width, Height);
        QCOMPARE(FirstOutside(System, View, Width, Height), -1);
        // The window fits the copy its picture shows: the same view.
        TPublishedBodies Copy;
        Copy.Take(System);
        TView Published = Start;
        FitView(Copy, Published, Width, Height);
        QCOMPARE(Published.OffsetX, View.OffsetX);
        QCOMPARE(Published.OffsetY, View.OffsetY);
        QCOMPARE(Published.Scale, View.Scale);
        QCOMPARE(Published.Selected, View.Selected);
        QCOMPARE(View.Selected, Selected);
        QCOMPARE(View.DiameterZoom, 7.0);
        QVERIFY2(IsWheelStep(View.Scale), qPrintable(QString::number(View.Scale)));
        // The largest such step: one notch in, the bodies' spread would no
        // longer fit between the margins in one direction at least.
        TView Again = View;
        Again.Scale = View.Scale / 0.8;
        FitView(System, Again, Width, Height); // the same answer from another start
        QCOMPARE(Again.Scale, View.Scale);
        if (Width > 64 && Height > 64) {
            const TViewCentre Centre = ViewCentre(System, View);
            std::int64_t MinX = Width, MaxX = 0, MinY = Height, MaxY = 0;
            for (int Index = 0; Index < System.GetCount(); ++Index) {
                const TScreenPoint P = BodyToScreen(*System.GetObject(Index), Centre, View, Width, Height);
                MinX = std::min(MinX, P.X);
                MaxX = std::max(MaxX, P.X);
                MinY = std::min(MinY, P.Y);
                MaxY = std::max(MaxY, P.Y);
            }
            const double Usable = 2 * 16 + 1;
            QVERIFY((MaxX - MinX) / 0.8 > Width - Usable - 2 || (MaxY - MinY) / 0.8 > Height - Usable - 2);
        }
    }

    // Far from the origin the 32-bit pan cannot reach the bodies at the
    // scale their spread allows: a coarser step still shows them all.
    // Fitted to the motion, a planet on a circular orbit round a close
    // binary stays in view all the way round, and the view is centred on
    // the centre of mass; fitted to the positions now, the far side of its
    // orbit is out of view.
    void FittedToTheMotionTheOrbitStaysInView()
    {
        const double Star = 1e30, R = 2.0 * AstronomicalUnit;
        const double V = std::sqrt(GravityConstant * 2.0 * Star / R);
        TGSystem System;
        AddBody(System, "A", -1e9, 0.0, 1e8, 0xFFFFFF, Star);
        AddBody(System, "B", 1e9, 0.0, 1e8, 0xFFFFFF, Star);
        AddBody(System, "Planet", R, 0.0, 1e6, 0xFFFFFF, 1e20);
        System.Objects[2]->SpeedY = V;
        TPublishedBodies Copy;
        Copy.Take(System);
        constexpr int Width = 640, Height = 448;
        const TFitMargins Margins;
        const auto Inside = [&](const TView& View, double X, double Y) {
            const TScreenPoint P = PointToScreen(X, Y, ViewCentre(Copy, View), View, Width, Height);
            return P.X >= 0 && P.X < Width && P.Y >= 0 && P.Y < Height;
        };
        TView Now;
        FitView(Copy, Now, Width, Height, Margins);
        QVERIFY(!Inside(Now, -R, 0.0));
        TView Motion;
        FitViewToMotion(Copy, Motion, Width, Height, Margins);
        for (const auto& [X, Y] : {std::pair{R, 0.0}, {-R, 0.0}, {0.0, R}, {0.0, -R}})
            QVERIFY2(Inside(Motion, X, Y), qPrintable(QStringLiteral("%1 %2").arg(X).arg(Y)));
        const TScreenPoint Middle = PointToScreen(0.0, 0.0, ViewCentre(Copy, Motion), Motion, Width, Height);
        QVERIFY(std::abs(Middle.X - Width / 2) <= 1);
        QVERIFY(std::abs(Middle.Y - Height / 2) <= 1);
    }

    void FarFromTheOrigin()
    {
        TGSystem System;
        AddBody(System, "A", 1e20, -3e19);
        AddBody(System, "B", 1e20 + 1e12, -3e19 + 5e11);
        AddBody(System, "C", 1e20 - 4e11, -3e19);
        TView View;
        FitView(System, View, 640, 448);
        QCOMPARE(FirstOutside(System, View, 640, 448), -1);
        QVERIFY(View.Scale > 0.0);
        QCOMPARE(View.Selected, -1);
    }

    void NoBodyOrOne()
    {
        TGSystem System;
        TView View;
        View.Scale = 42.0;
        View.OffsetX = 17;
        View.OffsetY = -5;
        FitView(System, View, 640, 448);
        QCOMPARE(View.OffsetX, 0);
        QCOMPARE(View.OffsetY, 0);
        QCOMPARE(View.Scale, 42.0);

        AddBody(System, "Allein", 3.0 * AstronomicalUnit, -2.0 * AstronomicalUnit);
        FitView(System, View, 640, 448);
        QCOMPARE(View.Scale, 42.0);
        const TScreenPoint P = BodyToScreen(*System.GetObject(0), ViewCentre(System, View), View, 640, 448);
        QCOMPARE(P.X, std::int64_t{320});
        QCOMPARE(P.Y, std::int64_t{224});
    }

    // A body that cannot be drawn does not keep the others from being fitted.
    void BodiesWithoutAPlaceAreLeftOut()
    {
        TGSystem System;
        AddBody(System, "A", 0.0, 0.0);
        AddBody(System, "B", AstronomicalUnit, AstronomicalUnit);
        System.GetObject(1)->PosX = std::nan("");
        AddBody(System, "C", -AstronomicalUnit, 0.0);
        TView View;
        FitView(System, View, 640, 448);
        QVERIFY(View.Scale > 100.0);
        const TViewCentre Centre = ViewCentre(System, View);
        for (int Index : {0, 2}) {
            const TScreenPoint P = BodyToScreen(*System.GetObject(Index), Centre, View, 640, 448);
            QVERIFY(P.X >= 0 && P.X < 640 && P.Y >= 0 && P.Y < 448);
        }
    }
};

KELVARA_QTEST_MAIN(FitViewTest)
#include "FitViewTest.moc"
