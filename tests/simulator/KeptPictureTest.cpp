// The paint box's kept picture: a paint that would draw the same pixels
// copies the kept ones, and a change to anything the picture shows draws
// anew; in the main window, a paused lattice is drawn once however often
// the timer repaints it.
#include "simulator/DrawSystem.h"
#include "simulator/KeptPicture.h"
#include "tests/simulator/ProgramWindows.h"
#include "tests/common/TestBodies.h"
#include "tests/simulator/TestMain.h"

#include <QCheckBox>
#include <QImage>
#include <QObject>
#include <QPainter>

#include <functional>

namespace {

constexpr int Width = 200;
constexpr int Height = 100;

struct TInputs {
    TGSystem System;
    TView View;
    bool Names = true;
    bool WithTrails = true;
    TTrailCopy Trails;
    int BoxWidth = Width;
    int FontSize = 8;
};

void MakeScene(TInputs& In)
{
    AddBody(In.System, "Sonne", 0, 0, DiameterForRadius(6), 0x00FFFF);
    AddBody(In.System, "Erde", PixelsToWorld(40), PixelsToWorld(-10), DiameterForRadius(3), 0xFF8000);
    AddBody(In.System, "Mond", PixelsToWorld(44), PixelsToWorld(-10), 1.0, 0xC0C0C0);
    In.Trails.Capacity = 4;
    for (int K = 0; K < 4; ++K)
        In.Trails.Points.push_back({PixelsToWorld(10 * K), PixelsToWorld(20)});
    In.Trails.Points.push_back({PixelsToWorld(40), PixelsToWorld(-10)});
    In.Trails.Ends.push_back(5);
    In.Trails.Colors.push_back(0xFF8000);
}

// The kept picture painted over a canvas full of something else, and the
// same inputs drawn from scratch.
QImage Paint(TKeptPicture& Kept, const TInputs& In)
{
    QImage Image(Width, Height, QImage::Format_RGB32);
    Image.fill(qRgb(0, 128, 0));
    QPainter Canvas(&Image);
    QFont Font = Canvas.font();
    Font.setPointSize(In.FontSize);
    Canvas.setFont(Font);
    const TPicture Picture = TakePicture(In.System, In.BoxWidth, Height, In.View, In.Names);
    Kept.Draw(Canvas, In.BoxWidth, Height, Picture, In.WithTrails ? &In.Trails : nullptr);
    return Image;
}

QImage Fresh(const TInputs& In)
{
    TKeptPicture Kept;
    return Paint(Kept, In);
}

} // namespace

Q_DECLARE_METATYPE(std::function<void(TInputs&)>)

class KeptPictureTest : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase()
    {
        if (SimulatorWindow)
            QVERIFY(DestroyProgramWindows());
    }

    // Each row changes one thing the picture shows, after a first paint;
    // the second paint must show the change, drawn anew, or, where nothing
    // that shows has changed, the kept pixels.
    void RedrawsExactlyWhatChanged_data()
    {
        using TChange = std::function<void(TInputs&)>;
        QTest::addColumn<TChange>("Change");
        QTest::addColumn<bool>("Drawn");
        QTest::newRow("nothing") << TChange([](TInputs&) {}) << false;
        QTest::newRow("a body moved within its pixel")
            << TChange([](TInputs& In) { In.System.Objects[1]->PosX += PixelsToWorld(0.2); }) << false;
        QTest::newRow("a body hidden far away moved")
            << TChange([](TInputs& In) { AddBody(In.System, "fern", 1e20, 0); }) << false;
        QTest::newRow("a body moved a pixel")
            << TChange([](TInputs& In) { In.System.Objects[2]->PosY += PixelsToWorld(1); }) << true;
        QTest::newRow("a colour") << TChange([](TInputs& In) { In.System.Objects[2]->Color = 0x0000FF; }) << true;
        QTest::newRow("a name, as long") << TChange([](TInputs& In) { In.System.Objects[1]->Name = "Eros"; }) << true;
        QTest::newRow("a radius") << TChange([](TInputs& In) { In.System.Objects[0]->Diameter *= 1.5; }) << true;
        QTest::newRow("names off") << TChange([](TInputs& In) { In.Names = false; }) << true;
        QTest::newRow("pan") << TChange([](TInputs& In) { In.View.OffsetX = 1; }) << true;
        QTest::newRow("zoom") << TChange([](TInputs& In) { In.View.Scale = 80.0; }) << true;
        QTest::newRow("selection") << TChange([](TInputs& In) { In.View.Selected = 0; }) << true;
        QTest::newRow("trails off") << TChange([](TInputs& In) { In.WithTrails = false; }) << true;
        QTest::newRow("a trail sample") << TChange([](TInputs& In) { In.Trails.Points[1].Y += PixelsToWorld(5); })
                                        << true;
        QTest::newRow("a trail's colour") << TChange([](TInputs& In) { In.Trails.Colors[0] = 0x00FF00; }) << true;
        QTest::newRow("the box's width") << TChange([](TInputs& In) { In.BoxWidth = Width - 40; }) << true;
        QTest::newRow("the font") << TChange([](TInputs& In) { In.FontSize = 12; }) << true;
    }
    void RedrawsExactlyWhatChanged()
    {
        QFETCH(std::function<void(TInputs&)>, Change);
        QFETCH(bool, Drawn);
        TInputs In;
        MakeScene(In);
        TKeptPicture Kept;
        const QImage First = Paint(Kept, In);
        QCOMPARE(Kept.Renders(), std::uint64_t{1});
        QCOMPARE(First, Fresh(In));
        Change(In);
        const QImage Second = Paint(Kept, In);
        QCOMPARE(Kept.Renders(), std::uint64_t{Drawn ? 2u : 1u});
        QCOMPARE(Second, Fresh(In));
        QCOMPARE(Second != First, Drawn);
    }

    // A paused lattice of 6,400 bodies with their names, painted by the
    // window's timer: drawn at the first paint, then kept until the view
    // moves or a switch changes what shows.
    void PausedWindowDrawsOnce()
    {
        QVERIFY(CreateProgramWindowsWithoutTimers());
        Simulation->Pause();
        SettingsWindow->CountEdit->setText(QStringLiteral("6400"));
        QTest::mouseClick(SettingsWindow->CubeButton, Qt::LeftButton);
        Simulation->Pause();
        QVERIFY(IsPaused());
        QCOMPARE(System().GetCount(), 6400);
        QVERIFY(SettingsWindow->NamesCheck->isChecked()); // names shown
        TPaintBox* Box = SimulatorWindow->findChild<TPaintBox*>();
        QVERIFY(Box);
        const auto Renders = [Box] { return Box->KeptPicture().Renders(); };

        Box->repaint();
        const std::uint64_t Drawn = Renders();
        QVERIFY(Drawn >= 1);
        const QImage Before = Box->grab().toImage();
        for (int Tick = 0; Tick < 5; ++Tick)
            Box->repaint();
        QCOMPARE(Renders(), Drawn);
        // The status lines on top are painted afresh each time; what lies
        // under them is the kept picture.
        QCOMPARE(Box->grab().toImage(), Before);
        QCOMPARE(Renders(), Drawn);

        Simulation->PanBy(7, 0);
        Box->repaint();
        QCOMPARE(Renders(), Drawn + 1);
        QVERIFY(Box->grab().toImage() != Before);
        SettingsWindow->NamesCheck->setChecked(false);
        Box->repaint();
        QCOMPARE(Renders(), Drawn + 2);
        Box->repaint();
        QCOMPARE(Renders(), Drawn + 2);
    }
};

KELVARA_QTEST_MAIN(KeptPictureTest)
#include "KeptPictureTest.moc"
