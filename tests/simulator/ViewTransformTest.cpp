// The map between world and screen: rounding, far points, the inverse.
#include "tests/common/TestBodies.h"
#include "tests/simulator/TestMain.h"
#include "simulator/ViewTransform.h"

#include <QObject>

#include <cmath>
#include <limits>

// Pins down the arithmetic that places bodies on the screen. Rows of numbers go through the
// functions for positions, offsets and radii, while two slots without rows try extreme distances
// and a selected body. Qt runs a slot that has a _data partner once per row of that partner, and
// QFETCH finds each value by its column's name and type. The slots share no state, so each can run
// alone.
class ViewTransformTest : public QObject {
    Q_OBJECT
private slots:
    // Values follow the order of the addColumn calls and must have exactly the column's type,
    // hence the qint64(...) around plain numbers.
    void WorldToScreenRounds_data()
    {
        QTest::addColumn<double>("Delta");
        QTest::addColumn<double>("UnitLength");
        QTest::addColumn<double>("Scale");
        QTest::addColumn<int>("Offset");
        QTest::addColumn<qint64>("Pixel");
        // Halves go to the even neighbour, in both directions.
        QTest::newRow("0.5 to 0") << 0.5 << 1.0 << 1.0 << 0 << qint64(0);
        QTest::newRow("1.5 to 2") << 1.5 << 1.0 << 1.0 << 0 << qint64(2);
        QTest::newRow("2.5 to 2") << 2.5 << 1.0 << 1.0 << 0 << qint64(2);
        QTest::newRow("-0.5 to 0") << -0.5 << 1.0 << 1.0 << 0 << qint64(0);
        QTest::newRow("-1.5 to -2") << -1.5 << 1.0 << 1.0 << 0 << qint64(-2);
        QTest::newRow("-2.5 to -2") << -2.5 << 1.0 << 1.0 << 0 << qint64(-2);
        QTest::newRow("2.49 to 2") << 2.49 << 1.0 << 1.0 << 0 << qint64(2);
        QTest::newRow("2.51 to 3") << 2.51 << 1.0 << 1.0 << 0 << qint64(3);
        // 2.5 rounds to 2, and 2 + 7 is 9; adding the offset first would round 9.5 to 10.
        QTest::newRow("offset added after rounding") << 2.5 << 1.0 << 1.0 << 7 << qint64(9);
        QTest::newRow("negative offset") << 10.0 << 1.0 << 1.0 << -25 << qint64(-15);
        QTest::newRow("one AU at scale 100") << AstronomicalUnit << AstronomicalUnit << 100.0 << 0 << qint64(100);
        QTest::newRow("-3.2 AU") << -3.2 * AstronomicalUnit << AstronomicalUnit << 100.0 << 0 << qint64(-320);
        // 0.5 * 100 + 3 is 53; a mirrored axis would give -47.
        QTest::newRow("world y is not mirrored")
            << 0.5 * AstronomicalUnit << AstronomicalUnit << 100.0 << 3 << qint64(53);
        // Beyond 32 bits the result still grows instead of wrapping around.
        QTest::newRow("past 32 bits") << 1e12 << 1.0 << 1.0 << 0 << qint64(1000000000000);
        QTest::newRow("far positive") << 1e300 << 1.0 << 1.0 << 0 << qint64(FarPixel);
        QTest::newRow("far negative") << -1e300 << 1.0 << 1.0 << 0 << qint64(-FarPixel);
        // The distance is limited to FarPixel before the offset is added, so the result may end
        // slightly short of FarPixel, as here, or beyond it.
        QTest::newRow("far with offset") << 1e30 << AstronomicalUnit << 1e20 << -5 << qint64(FarPixel - 5);
        QTest::newRow("infinite") << std::numeric_limits<double>::infinity() << 1.0 << 1.0 << 0 << qint64(FarPixel);
        QTest::newRow("-infinite") << -std::numeric_limits<double>::infinity() << 1.0 << 1.0 << 0 << qint64(-FarPixel);
        // NaN compares false with every limit, so its result is fixed by a row of its own: off the
        // screen, not at pixel 0.
        QTest::newRow("NaN is far off") << std::nan("") << 1.0 << 1.0 << 0 << qint64(FarPixel);
    }
    void WorldToScreenRounds()
    {
        QFETCH(double, Delta);
        QFETCH(double, UnitLength);
        QFETCH(double, Scale);
        QFETCH(int, Offset);
        QFETCH(qint64, Pixel);
        QCOMPARE(WorldToScreen(Delta, UnitLength, Scale, Offset), Pixel);
    }

    // However far a point is, adding half a screen and a radius stays far
    // and keeps its sign: the visibility test cannot be fooled by overflow.
    void FarPointsStayFar()
    {
        // 1e300 * 1e300 overflows a double to infinity, which maps to FarPixel, so Radius is
        // FarPixel + 1.
        const qint64 Radius = WorldToScreen(1e300, AstronomicalUnit, 1e300, 0) + 1;
        const qint64 Right = 4096 / 2 + WorldToScreen(1e300, AstronomicalUnit, 1e300, std::numeric_limits<int>::max());
        const qint64 Left = 4096 / 2 + WorldToScreen(-1e300, AstronomicalUnit, 1e300, std::numeric_limits<int>::min());
        // FarPixel cancels out: 2048 + 2147483647 - 1 is above 4096, and on the left 2048 -
        // 2147483648 + 1 is below 0. This needs a FarPixel that leaves room in 64 bits for the
        // offset, half the screen and the radius.
        QVERIFY(Right - Radius >= 4096);
        QVERIFY(Left + Radius <= 0);
    }

    // World is (Pixel - Offset) / Scale in astronomical units: (150 - 50) / 100 is 1 and (-60 -
    // 40) / 100 is -1.
    void ScreenToWorldInverts_data()
    {
        QTest::addColumn<double>("Scale");
        QTest::addColumn<int>("Pixel");
        QTest::addColumn<int>("Offset");
        QTest::addColumn<double>("World");
        QTest::newRow("one AU right") << 100.0 << 150 << 50 << AstronomicalUnit;
        QTest::newRow("left of the offset") << 100.0 << -60 << 40 << -AstronomicalUnit;
        QTest::newRow("zoomed out") << 80.0 << 80 << 0 << AstronomicalUnit;
        // The difference is taken in 64 bits.
        QTest::newRow("extreme pixels") << 1.0 << std::numeric_limits<int>::max() << std::numeric_limits<int>::min()
                                        << (4294967295.0 * AstronomicalUnit);
    }
    void ScreenToWorldInverts()
    {
        QFETCH(double, Scale);
        QFETCH(int, Pixel);
        QFETCH(int, Offset);
        QFETCH(double, World);
        const double Result = ScreenToWorld(AstronomicalUnit, Scale, Pixel, Offset);
        // The tolerance is relative, so it would shrink to nothing for a World of 0; no row uses
        // one.
        QVERIFY2(std::abs(Result - World) <= 1e-12 * std::abs(World), qPrintable(QString::number(Result, 'g', 17)));
        // The way back must hit the pixel exactly. Even in the extreme row, 1e-12 of 4294967295
        // pixels is about 0.004, which rounding removes.
        QCOMPARE(WorldToScreen(Result, AstronomicalUnit, Scale, Offset), qint64(Pixel));
    }

    void RoundsOffsets_data()
    {
        QTest::addColumn<double>("Value");
        QTest::addColumn<int>("Rounded");
        QTest::newRow("7 * 0.8") << 7 * 0.8 << 6;
        // In doubles 2 / 0.8 is exactly 2.5, a true tie.
        QTest::newRow("2 / 0.8 is 2.5, to 2") << 2 / 0.8 << 2;
        QTest::newRow("3.5 to 4") << 3.5 << 4;
        QTest::newRow("-2.5 to -2") << -2.5 << -2;
        QTest::newRow("saturates up") << 1e12 << std::numeric_limits<int>::max();
        QTest::newRow("saturates down") << -1e12 << std::numeric_limits<int>::min();
        // Unlike WorldToScreen, which sends NaN far off, an offset that is NaN becomes 0.
        QTest::newRow("NaN") << std::nan("") << 0;
    }
    void RoundsOffsets()
    {
        QFETCH(double, Value);
        QFETCH(int, Rounded);
        QCOMPARE(RoundToInt32(Value), Rounded);
    }

    void CentreFollowsSelection()
    {
        TGSystem System;
        const PMasseObjekt A = AddBody(System, "A", 5e11, -2e11);
        // A failure leaves the slot here, before A is dereferenced.
        QVERIFY(A);
        TView View;
        View.Selected = 0;
        QCOMPARE(ViewCentre(System, View).X, 5e11);
        QCOMPARE(ViewCentre(System, View).Y, -2e11);
        // The body is itself the centre, so its distance is 0 and it lands on the middle pixel:
        // 641 / 2 is 320 and 449 / 2 is 224 in whole numbers.
        const TScreenPoint P = BodyToScreen(*A, ViewCentre(System, View), View, 641, 449);
        QCOMPARE(P.X, qint64(320));
        QCOMPARE(P.Y, qint64(224));
        // An index at or beyond the end counts as no selection.
        View.Selected = 1;
        QVERIFY(!HasSelection(System, View));
        // With no selection the centre falls back to the origin, no longer the body's 5e11.
        QCOMPARE(ViewCentre(System, View).X, 0.0);
        View.Selected = -1;
        QVERIFY(!HasSelection(System, View));
    }

    // The drawn radius is the rounded one plus 1, so a body never vanishes: ten AU at scale 100
    // give 1000 + 1.
    void RadiusIsAtLeastOne_data()
    {
        QTest::addColumn<double>("Diameter");
        QTest::addColumn<double>("Scale");
        QTest::addColumn<double>("Zoom");
        QTest::addColumn<qint64>("Radius");
        QTest::newRow("far zoomed out") << 1e9 << 1e-6 << 1.0 << qint64(1);
        QTest::newRow("sun at scale 100") << 1.392e9 << 100.0 << 1.0 << qint64(1);
        // The zoom applies before rounding: about 0.465 * 200 is 93, plus 1 is 94. Zooming the
        // already rounded 0 would leave 1.
        QTest::newRow("diameter zoom enlarges") << 1.392e9 << 100.0 << 200.0 << qint64(94);
        QTest::newRow("ten AU radius") << 20 * AstronomicalUnit << 100.0 << 1.0 << qint64(1001);
    }
    void RadiusIsAtLeastOne()
    {
        QFETCH(double, Diameter);
        QFETCH(double, Scale);
        QFETCH(double, Zoom);
        QFETCH(qint64, Radius);
        TMasseObjekt Body;
        Body.Diameter = Diameter;
        TView View;
        View.Scale = Scale;
        View.DiameterZoom = Zoom;
        QCOMPARE(DrawnRadius(Body, View), Radius);
    }
};

KELVARA_QTEST_MAIN(ViewTransformTest)
#include "ViewTransformTest.moc"
