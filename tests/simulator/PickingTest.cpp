// Choosing the nearest body and throwing a new one in.
#include "simulator/Picking.h"
#include "tests/common/TestBodies.h"
#include "tests/simulator/TestMain.h"

#include <QObject>

#include <cmath>
#include <vector>

namespace {

constexpr int Width = 640;
constexpr int Height = 448;

struct TPlaced {
    double PixelX;
    double PixelY;
};

} // namespace

Q_DECLARE_METATYPE(std::vector<TPlaced>)

class PickingTest : public QObject {
    Q_OBJECT
private slots:
    void SelectsNearest_data()
    {
        QTest::addColumn<std::vector<TPlaced>>("Bodies"); // pixels from the centre point
        QTest::addColumn<int>("StartSelected");
        QTest::addColumn<QPoint>("Click"); // paint box pixels
        QTest::addColumn<int>("Selected");
        const std::vector<TPlaced> Three{{-100, 0}, {0, 0}, {100, 50}};
        QTest::newRow("on a body") << Three << -1 << QPoint(320, 224) << 1;
        QTest::newRow("nearer to the left one") << Three << -1 << QPoint(260, 230) << 0;
        QTest::newRow("far off screen still selects") << Three << -1 << QPoint(100000, 100000) << 2;
        QTest::newRow("tie goes to the lower index") << Three << -1 << QPoint(270, 224) << 0;
        QTest::newRow("tie of identical bodies") << std::vector<TPlaced>{{5, 5}, {5, 5}} << -1 << QPoint(0, 0) << 0;
        QTest::newRow("no bodies keep the selection") << std::vector<TPlaced>{} << 4 << QPoint(1, 1) << 4;
        // With body 2 selected the view is centred on it: body 1 is drawn 100
        // left and 50 up of the centre point.
        QTest::newRow("relative to the selected body") << Three << 2 << QPoint(220, 174) << 1;
        // A body 2^40 pixels away neither overflows nor wins.
        QTest::newRow("far body") << std::vector<TPlaced>{{1099511627776.0, 0}, {-300, -200}} << -1
                                  << QPoint(-1000000, -1000000) << 1;
    }
    void SelectsNearest()
    {
        QFETCH(std::vector<TPlaced>, Bodies);
        QFETCH(int, StartSelected);
        QFETCH(QPoint, Click);
        QFETCH(int, Selected);
        TGSystem System;
        for (const TPlaced& P : Bodies)
            QVERIFY(AddBody(System, "B", PixelsToWorld(P.PixelX), PixelsToWorld(P.PixelY)));
        TView View;
        View.Selected = StartSelected;
        SelectNearest(System, View, Width, Height, Click.x(), Click.y());
        QCOMPARE(View.Selected, Selected);
    }

    // The drawn radius plays no part: the nearer centre wins over the bigger disc.
    void RadiusIsIgnored()
    {
        TGSystem System;
        AddBody(System, "big", PixelsToWorld(-50), 0, DiameterForRadius(60));
        AddBody(System, "small", PixelsToWorld(30), 0);
        TView View;
        SelectNearest(System, View, Width, Height, 320 - 5, 224);
        QCOMPARE(View.Selected, 1);
    }

    void ThrowsIn_data()
    {
        QTest::addColumn<QPoint>("Press");
        QTest::addColumn<QPoint>("Release");
        QTest::addColumn<int>("OffsetX");
        QTest::addColumn<double>("Scale");
        QTest::addColumn<double>("PosX");
        QTest::addColumn<double>("PosY");
        QTest::addColumn<double>("SpeedX");
        QTest::addColumn<double>("SpeedY");
        const double Au = AstronomicalUnit;
        QTest::newRow("at rest under the click")
            << QPoint(420, 124) << QPoint(420, 124) << 0 << 100.0 << Au << -Au << 0.0 << 0.0;
        QTest::newRow("10 pixels right: a tenth AU per 100000 s")
            << QPoint(320, 224) << QPoint(330, 224) << 0 << 100.0 << 0.0 << 0.0 << Au / 10 / 100000 << 0.0;
        QTest::newRow("pan offset and zoom")
            << QPoint(370, 224) << QPoint(370, 264) << 50 << 200.0 << 0.0 << 0.0 << 0.0 << 0.2 * Au / 100000;
    }
    void ThrowsIn()
    {
        QFETCH(QPoint, Press);
        QFETCH(QPoint, Release);
        QFETCH(int, OffsetX);
        QFETCH(double, Scale);
        QFETCH(double, PosX);
        QFETCH(double, PosY);
        QFETCH(double, SpeedX);
        QFETCH(double, SpeedY);
        TGSystem System;
        // A selected body elsewhere does not move the new body's origin.
        AddBody(System, "Sonne", 7 * AstronomicalUnit, 3 * AstronomicalUnit);
        TView View;
        View.OffsetX = OffsetX;
        View.Scale = Scale;
        View.Selected = 0;
        PMasseObjekt Body = NewObject();
        Body->Name = "Neu";
        Body->Mass = 1e24;
        Body->Diameter = 1e7;
        TTrailRecorder Trails;
        QVERIFY(ThrowInBody(System, Trails, View, Width, Height, Press.x(), Press.y(), Release.x(), Release.y(), Body));
        QCOMPARE(System.GetCount(), 2);
        const PMasseObjekt Added = System.GetObject(1);
        QCOMPARE(Added, Body);
        QVERIFY(std::abs(Added->PosX - PosX) <= 1e-6 * AstronomicalUnit);
        QVERIFY(std::abs(Added->PosY - PosY) <= 1e-6 * AstronomicalUnit);
        QVERIFY(std::abs(Added->SpeedX - SpeedX) <= 1e-9 * 150000);
        QVERIFY(std::abs(Added->SpeedY - SpeedY) <= 1e-9 * 150000);
        QCOMPARE(View.Selected, 0); // the new body is not selected
    }

    void RefusedBodyIsNotAdded_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<double>("Mass");
        QTest::addColumn<double>("Diameter");
        QTest::newRow("empty name") << "" << 1.0 << 1.0;
        QTest::newRow("mass 0") << "A" << 0.0 << 1.0;
        QTest::newRow("diameter 0") << "A" << 1.0 << 0.0;
        QTest::newRow("mass NaN") << "A" << std::nan("") << 1.0;
    }
    void RefusedBodyIsNotAdded()
    {
        QFETCH(QString, Name);
        QFETCH(double, Mass);
        QFETCH(double, Diameter);
        TGSystem System;
        PMasseObjekt Body = NewObject();
        Body->Name = Name.toStdString();
        Body->Mass = Mass;
        Body->Diameter = Diameter;
        TTrailRecorder Trails;
        QVERIFY(!ThrowInBody(System, Trails, TView{}, Width, Height, 10, 10, 20, 20, Body));
        QCOMPARE(System.GetCount(), 0);
    }

    // A body the driver merged away leaves its record free; a body thrown in
    // before the recorder has looked again may get that very address, and
    // must start without the old body's trail, the others keeping theirs.
    void ThrownInBodyGetsNoOldTrail()
    {
        TGSystem System;
        for (int I = 0; I < 3; ++I)
            AddBody(System, std::string(1, static_cast<char>('A' + I)), I * 1e12, 0.0);
        TTrailRecorder Trails;
        Trails.SetRecording(true);
        for (int Sample = 0; Sample < 3; ++Sample)
            Trails.Sample(System.Objects);
        QCOMPARE(Trails.Length(2), 3);
        // The last body merges away (taken out of the list as the contact
        // pass does), and the new body's record reuses its address.
        const PMasseObjekt Reused = System.Objects[2];
        System.Objects.Delete(2);
        *Reused = TMasseObjekt{};
        Reused->Name = "Neu";
        Reused->Mass = 1e20;
        Reused->Diameter = 1e6;
        QVERIFY(ThrowInBody(System, Trails, TView{}, Width, Height, 10, 10, 20, 20, Reused));
        QCOMPARE(System.GetCount(), 3);
        QCOMPARE(System.GetObject(2), Reused);
        QCOMPARE(Trails.Length(0), 3);
        QCOMPARE(Trails.Length(1), 3);
        QCOMPARE(Trails.Length(2), 0);
    }
};

KELVARA_QTEST_MAIN(PickingTest)
#include "PickingTest.moc"
