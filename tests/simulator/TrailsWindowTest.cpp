// Orbit trails against the real windows and driver: sampled by the driver
// whatever the paints, kept through merges and deletions, dropped by what
// replaces the bodies, bounded at the largest generated system, and a
// picture of the solar system with its trails for a person to look at.
#include "tests/common/ModalDialogs.h"
#include "simulator/PaintBox.h"
#include "tests/simulator/ProgramWindows.h"
#include "simulator/SettingsWindow.h"
#include "simulator/SimulatorWindow.h"
#include "simulator/StepLockGuard.h"
#include "tests/simulator/TestMain.h"
#include "engine/TrailRecorder.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cstring>
#include <map>
#include <vector>

namespace {

using TTrail = std::vector<TTrailPoint>;

// Every body's trail, oldest sample first, by record.
std::map<PMasseObjekt, TTrail> TrailsByBody()
{
    TStepLockGuard Lock(Driver());
    TTrailRecorder& Trails = Driver()->Trails();
    Trails.Follow(System().Objects);
    std::map<PMasseObjekt, TTrail> Result;
    for (std::int32_t I = 0; I < System().GetCount(); ++I) {
        TTrail& Trail = Result[System().Objects[I]];
        for (std::int32_t Age = Trails.Length(I); Age-- > 0;)
            Trail.push_back(Trails.Point(I, Age));
    }
    return Result;
}

TTrailCopy CopyNow()
{
    TStepLockGuard Lock(Driver());
    TTrailCopy Copy;
    Driver()->Trails().TakeCopy(System().Objects, Copy);
    return Copy;
}

bool SamePoints(const TTrail& A, const TTrail& B)
{
    return A.size() == B.size() && (A.empty() || std::memcmp(A.data(), B.data(), A.size() * sizeof(TTrailPoint)) == 0);
}

// Whether Older is the beginning of Newer.
bool Continues(const TTrail& Older, const TTrail& Newer)
{
    return Older.size() <= Newer.size() &&
           (Older.empty() || std::memcmp(Older.data(), Newer.data(), Older.size() * sizeof(TTrailPoint)) == 0);
}

// Pixels of the paint box's picture that are not black.
int LitPixels(const QImage& Picture)
{
    int Lit = 0;
    for (int Y = 1; Y < Picture.height() - 1; ++Y)
        for (int X = 1; X < Picture.width() - 1; ++X)
            Lit += (Picture.pixel(X, Y) & 0xFFFFFF) != 0;
    return Lit;
}

} // namespace

class TrailsWindowTest : public QObject {
    Q_OBJECT

    // Paused on the default solar system at one hour a step, trails on.
    void Start(std::int32_t Threads = 0)
    {
        Simulation->Pause();
        Simulation->EndTimePerSecond();
        Driver()->SetThreadCount(Threads);
        Driver()->SetTimeStep(3600.0);
        QTest::mouseClick(SettingsWindow->SolarSystemButton, Qt::LeftButton); // "Sonnensystem"
        Simulation->Pause();
        Simulation->ResetView();
        SettingsWindow->TrailsCheck->setChecked(true);
    }

private slots:
    void initTestCase() { QVERIFY(CreateProgramWindowsWithoutTimers()); }
    void cleanupTestCase() { QVERIFY(DestroyProgramWindows()); }
    void cleanup() { SettingsWindow->TrailsCheck->setChecked(false); }

    // Sampled by the driver's simulated time, however often the window
    // paints in between: painted after every few steps or not at all, the
    // same run from the same start leaves the same trails.
    void SampledByTimeNotByPaints()
    {
        constexpr int Steps = 327;
        TTrailCopy Runs[2];
        for (int Run = 0; Run < 2; ++Run) {
            Start(Run == 0 ? 0 : 2);
            // Steps before the reset must not move the samples after it.
            Driver()->RunSteps(Run * 11);
            QTest::mouseClick(SimulatorWindow->ResetButton, Qt::LeftButton);
            if (Run == 0) {
                for (int Done = 0; Done < Steps; Done += 5) {
                    Driver()->RunSteps(std::min(5, Steps - Done));
                    SimulatorWindow->ViewBox->repaint();
                }
            } else {
                Driver()->RunSteps(Steps);
            }
            Runs[Run] = CopyNow();
        }
        QCOMPARE(Runs[0].Ends.size(), std::size_t{10});
        QVERIFY(Runs[0].Ends.front() > 3);         // some samples and the body now
        QVERIFY(Runs[0].Ends.front() < Steps / 4); // not one a step
        QCOMPARE(Runs[0].Ends, Runs[1].Ends);
        QVERIFY(SamePoints(Runs[0].Points, Runs[1].Points));
    }

    // On a lattice that merges, with the phased step: every body left keeps
    // the trail it had, and no trail belongs to a body that is gone.
    void SurviveMerges()
    {
        Start(2);
        SettingsWindow->CountEdit->setText(QStringLiteral("64"));
        QTest::mouseClick(SettingsWindow->CubeButton, Qt::LeftButton);
        Simulation->Pause();
        // Short steps: a few samples between merges.
        Driver()->SetTimeStep(60.0);
        Driver()->RunSteps(64);
        const auto Before = TrailsByBody();
        const int Bodies = static_cast<int>(Before.size());
        for (const auto& Entry : Before)
            QCOMPARE(Entry.second.size(), Before.begin()->second.size());
        int Count = Bodies;
        for (int Tries = 0; Tries < 200 && Count == Bodies; ++Tries) {
            Driver()->RunSteps(32);
            TStepLockGuard Lock(Driver());
            Count = System().GetCount();
        }
        QVERIFY(Count < Bodies);
        {
            // One more sample at least, whenever the next would be due.
            TStepLockGuard Lock(Driver());
            Driver()->Trails().Sample(System().Objects);
        }
        SimulatorWindow->ViewBox->repaint();
        const auto After = TrailsByBody();
        QCOMPARE(static_cast<int>(After.size()), Count);
        for (const auto& [Body, Trail] : After) {
            QVERIFY(Before.count(Body) == 1);
            QVERIFY(Trail.size() > Before.at(Body).size());
            QVERIFY(Continues(Before.at(Body), Trail));
        }
    }

    // A deleted body's trail goes; the others keep theirs, also the one that
    // moves into its place.
    void DeleteDropsOneTrail()
    {
        Start();
        Driver()->RunSteps(96);
        const auto Before = TrailsByBody();
        PMasseObjekt Deleted = nullptr;
        PMasseObjekt First = nullptr;
        {
            TStepLockGuard Lock(Driver());
            Deleted = System().Objects[2];
            First = System().Objects[0];
        }
        QVERIFY(Before.at(First).size() > 1);
        Simulation->SelectBody(2, false);
        Simulation->DeleteSelectedBody();
        const auto After = TrailsByBody();
        QCOMPARE(After.size(), Before.size() - 1);
        for (const auto& [Body, Trail] : After) {
            QVERIFY(Body != Deleted);
            QVERIFY(SamePoints(Trail, Before.at(Body)));
        }

        // The last body deleted and one thrown in at once, which may well be
        // made at the freed address: the new body has no trail.
        Simulation->SelectBody(static_cast<std::int32_t>(After.size()) - 1, false);
        Simulation->DeleteSelectedBody();
        ArmThrowIn(QStringLiteral("Komet"), QStringLiteral("1e20"), QStringLiteral("2.5e6"));
        QTest::mousePress(SimulatorWindow->ViewBox, Qt::LeftButton, {}, QPoint(40, 50));
        QTest::mouseRelease(SimulatorWindow->ViewBox, Qt::LeftButton, {}, QPoint(47, 50));
        SettingsWindow->ThrowInButton->setChecked(false);
        TStepLockGuard Lock(Driver());
        QCOMPARE(System().GetCount(), static_cast<std::int32_t>(After.size()));
        QCOMPARE(System().Objects[System().GetCount() - 1]->Name, std::string("Komet"));
        Driver()->Trails().Follow(System().Objects);
        QCOMPARE(Driver()->Trails().Length(System().GetCount() - 1), 0);
        QCOMPARE(static_cast<std::size_t>(Driver()->Trails().Length(0)), Before.at(First).size());
    }

    // Whatever replaces the bodies takes every trail with it; the picture
    // after it shows none.
    void ReplacedBodiesDropTrails_data()
    {
        QTest::addColumn<QString>("Action");
        for (const char* Action : {"reset", "open", "cube", "spiral", "example", "undo"})
            QTest::newRow(Action) << QString::fromLatin1(Action);
    }
    void ReplacedBodiesDropTrails()
    {
        QFETCH(QString, Action);
        Start();
        Simulation->ClearHistory();
        SettingsWindow->CountEdit->setText(QStringLiteral("27"));
        if (Action == "undo") {
            Simulation->SelectBody(3, false);
            Simulation->DeleteSelectedBody();
        }
        Driver()->RunSteps(96);
        QVERIFY(!CopyNow().Ends.empty());
        TModalCatcher Catcher;
        Catcher.FileName = QStringLiteral("solsys.xgs");
        if (Action == "reset")
            QTest::mouseClick(SimulatorWindow->ResetButton, Qt::LeftButton);
        else if (Action == "open")
            QTest::mouseClick(SimulatorWindow->OpenButton, Qt::LeftButton);
        else if (Action == "cube")
            QTest::mouseClick(SettingsWindow->CubeButton, Qt::LeftButton);
        else if (Action == "spiral")
            QTest::mouseClick(SettingsWindow->SpiralButton, Qt::LeftButton);
        else if (Action == "example") {
            const int Entry = SettingsWindow->ExampleBox->findData(QStringLiteral("Doppelstern.xgs"), Qt::ToolTipRole);
            QVERIFY(Entry >= 0);
            SettingsWindow->ExampleBox->setCurrentIndex(Entry);
            emit SettingsWindow->ExampleBox->activated(Entry);
            // Its pace would hold the driver until the window's next tick.
            Simulation->EndTimePerSecond();
        } else
            Simulation->Undo();
        QVERIFY2(Catcher.Messages.isEmpty(), qPrintable(Catcher.Messages.join('\n')));
        Simulation->Pause();
        SimulatorWindow->ViewBox->repaint();
        QVERIFY(CopyNow().Ends.empty());
        // Trails start afresh from there, with the first step.
        Driver()->RunSteps(1);
        const TTrailCopy Fresh = CopyNow();
        QVERIFY(!Fresh.Ends.empty());
        QCOMPARE(Fresh.Ends.front(), 2); // that sample and the body now
    }

    // The largest generated lattice: a few samples each within the budget,
    // and the window paints them.
    void BoundedAtTheLargestLattice()
    {
        Start();
        SettingsWindow->CountEdit->setText(QStringLiteral("65535"));
        QTest::mouseClick(SettingsWindow->CubeButton, Qt::LeftButton);
        Simulation->Pause();
        std::size_t Bytes = 0;
        {
            TStepLockGuard Lock(Driver());
            for (int K = 0; K < 20; ++K) {
                System().Objects[K]->PosX += 1e9;
                Driver()->Trails().Sample(System().Objects);
            }
            QCOMPARE(Driver()->Trails().Capacity(), 8);
            QCOMPARE(Driver()->Trails().Length(65534), 8);
            Bytes = Driver()->Trails().Bytes();
        }
        QVERIFY(Bytes <= TTrailRecorder::SampleBudget * sizeof(TTrailPoint) + 65535 * 64);
        SimulatorWindow->ViewBox->repaint();
        QCOMPARE(CopyNow().Points.size(), std::size_t{65535} * 9);
        // Off: the memory goes.
        SettingsWindow->TrailsCheck->setChecked(false);
        TStepLockGuard Lock(Driver());
        QCOMPARE(Driver()->Trails().Bytes(), std::size_t{0});
    }

    // Switched off and on again while paused, the trails start afresh: the
    // picture shows none of the paths recorded before, as with them off.
    void OffAndOnAgainWhilePausedShowsNoOldTrails()
    {
        Start();
        Driver()->RunSteps(1280);
        SimulatorWindow->ViewBox->repaint();
        const QImage With = SimulatorWindow->ViewBox->grab().toImage();
        SettingsWindow->TrailsCheck->setChecked(false);
        SimulatorWindow->ViewBox->repaint();
        const QImage Off = SimulatorWindow->ViewBox->grab().toImage();
        QVERIFY(LitPixels(With) > LitPixels(Off));
        SettingsWindow->TrailsCheck->setChecked(true);
        SimulatorWindow->ViewBox->repaint();
        QVERIFY(SimulatorWindow->ViewBox->grab().toImage() == Off);
    }

    // At the start's step of one second, at the start's view: after eleven
    // and a half days the inner planets trail arcs a person can see (a
    // sample every 32 steps left 256 of them within two hours of orbit,
    // under a pixel).
    void TrailsShowAtTheStartsStep()
    {
        Start();
        SettingsWindow->NamesCheck->setChecked(false);
        Driver()->SetTimeStep(1.0);
        QTest::mouseClick(SimulatorWindow->ResetButton, Qt::LeftButton);
        Driver()->RunSteps(1000000);
        SimulatorWindow->ViewBox->repaint();
        const QImage With = SimulatorWindow->ViewBox->grab().toImage();
        SettingsWindow->TrailsCheck->setChecked(false);
        SimulatorWindow->ViewBox->repaint();
        const QImage Bare = SimulatorWindow->ViewBox->grab().toImage();
        const int TrailPixels = LitPixels(With) - LitPixels(Bare);
        QVERIFY2(TrailPixels > 60, qPrintable(QString::number(TrailPixels)));
        SettingsWindow->TrailsCheck->setChecked(true);
        SettingsWindow->NamesCheck->setChecked(true);
    }

    // For a person to look at: the solar system after a year and a half at
    // one hour a step, the inner planets with their trails.
    void PictureOfTheSolarSystem()
    {
        Start();
        QTest::mouseClick(SimulatorWindow->ResetButton, Qt::LeftButton);
        Driver()->RunSteps(13000);
        SimulatorWindow->ViewBox->repaint();
        const QImage Picture = SimulatorWindow->ViewBox->grab().toImage();
        const QString File = QStringLiteral(KELVARA_PICTURE_DIR "/solar-system-trails.png");
        QVERIFY(Picture.save(File));
        qInfo("wrote %s", qPrintable(File));
        // Without the trails only the discs, names and lines are left.
        SettingsWindow->TrailsCheck->setChecked(false);
        SimulatorWindow->ViewBox->repaint();
        const QImage Bare = SimulatorWindow->ViewBox->grab().toImage();
        QVERIFY2(LitPixels(Picture) > LitPixels(Bare) + 1000,
                 qPrintable(QStringLiteral("%1 against %2").arg(LitPixels(Picture)).arg(LitPixels(Bare))));
    }
};

KELVARA_QTEST_MAIN(TrailsWindowTest)
#include "TrailsWindowTest.moc"
