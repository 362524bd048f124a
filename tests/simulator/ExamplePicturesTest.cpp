// A picture of each example scenario after a characteristic time, drawn as
// the main window draws it, into PNG files in the build folder for a person
// to look at (build/release/tests/simulator/example-*.png).
#include "simulator/DrawSystem.h"
#include "engine/GSystem.h"
#include "files/ScenarioReader.h"
#include "tests/simulator/TestMain.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

#include <cstdint>
#include <set>

class ExamplePicturesTest : public QObject {
    Q_OBJECT

private slots:
    void Picture_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<int>("Steps");
        QTest::addColumn<double>("TimeStep"); // s
        QTest::addColumn<double>("Scale");    // pixels per AU
        QTest::addColumn<bool>("Names");
        // The time steps of data/scenarios/README.md; the times are the ones
        // named there.
        QTest::newRow("figure eight, a quarter period") << "Achterschleife" << 2500 << 3177.0 << 180.0 << true;
        QTest::newRow("Trojans, two Jupiter years") << "Trojaner" << 4000 << 187200.0 << 35.0 << false;
        QTest::newRow("binary, 100 days") << "Doppelstern" << 28800 << 300.0 << 280.0 << true;
        QTest::newRow("Burrau, 2 units") << "Pythagoras" << 31800 << 1e7 << 0.05 << true;
        QTest::newRow("Earth and Moon, a quarter day") << "Erde-Mond-Satellit" << 2160 << 10.0 << 70000.0 << true;
        QTest::newRow("galaxies, after the passage") << "Galaxienkollision" << 290 << 6e13 << 1.2e-8 << false;
        QTest::newRow("ring, one day") << "Planetenring" << 4320 << 20.0 << 60000.0 << false;
    }
    void Picture()
    {
        QFETCH(QString, Name);
        QFETCH(int, Steps);
        QFETCH(double, TimeStep);
        QFETCH(double, Scale);
        QFETCH(bool, Names);
        TGSystem System;
        LoadFromXML(System, QStringLiteral(KELVARA_DATA_DIR "/scenarios/%1.xgs").arg(Name).toStdString());
        const std::int32_t Bodies = System.GetCount();
        for (int Step = 0; Step < Steps; ++Step)
            System.CalcStep(TimeStep);

        TView View;
        View.Scale = Scale;
        QImage Picture(640, 448, QImage::Format_RGB32);
        {
            QPainter Canvas(&Picture);
            DrawSystem(System, Canvas, Picture.width(), Picture.height(), View, Names);
        }
        const QString File = QDir::current().filePath(QStringLiteral("example-%1.png").arg(Name));
        QVERIFY(Picture.save(File));
        qInfo("wrote %s: %d of %d bodies left", qPrintable(File), System.GetCount(), Bodies);

        // The scene fills the picture rather than a dot in it or nothing:
        // lit pixels lie in many places of a coarse grid over the inside.
        std::set<int> Cells;
        for (int Y = 2; Y < Picture.height() - 2; ++Y)
            for (int X = 2; X < Picture.width() - 2; ++X)
                if (Picture.pixel(X, Y) != qRgb(0, 0, 0))
                    Cells.insert((Y / 32) * 20 + X / 32);
        QVERIFY2(Cells.size() >= 3, qPrintable(QString::number(Cells.size())));
    }
};

KELVARA_QTEST_MAIN(ExamplePicturesTest)
#include "ExamplePicturesTest.moc"
