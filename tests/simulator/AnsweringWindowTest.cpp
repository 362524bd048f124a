// The main window answers whatever a step costs. Its picture, status lines
// and table read the bodies the driver published last, so none of them waits
// for a step that holds the step lock; a pause click gives up the step in
// progress and shows "(pausiert)" at once, and a drag moves the picture at
// once, at 65,535 bodies with exact forces on the driver alone (a step of
// seconds). The figures are printed for the record.
#include "simulator/DataTableWindow.h"
#include "simulator/PaintBox.h"
#include "tests/simulator/ProgramWindows.h"
#include "files/ScenarioWriter.h"
#include "simulator/SettingsWindow.h"
#include "engine/TrailRecorder.h"
#include "shared/Scenes.h"
#include "tests/simulator/TestMain.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <future>
#include <thread>
#include <vector>

namespace {

// What a person still takes for "at once", in microseconds.
constexpr qint64 AnswerUs = 100'000;
// A measurement may meet the machine busy with something else: the figure
// counts if one of this many tries makes it.
constexpr int Tries = 3;
// The most bodies the generators make.
constexpr std::uint16_t ManyBodies = 65535;

qint64 Microseconds(const QElapsedTimer& Clock)
{
    return Clock.nsecsElapsed() / 1000;
}

// Processes events until Done() holds or LimitMs have passed; returns the
// microseconds since Clock started, or -1 when Done() never held.
template <typename TDone>
qint64 WhenDone(const QElapsedTimer& Clock, TDone Done, qint64 LimitMs)
{
    while (!Done()) {
        if (Clock.elapsed() > LimitMs)
            return -1;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return Microseconds(Clock);
}

bool ShowsPause()
{
    return SimulatorWindow->windowTitle().contains(QStringLiteral("(pausiert)"));
}

} // namespace

class AnsweringWindowTest : public QObject {
    Q_OBJECT

    QTemporaryDir Folder;

private slots:
    void init() { QVERIFY(CreateProgramWindowsWithoutTimers()); }
    void cleanup() { QVERIFY(DestroyProgramWindows()); }

    // Another thread holds the step lock, as a step of minutes would: every
    // tick of the window, the status lines, the table refresh, the autosave's
    // copy, the trails switch and the run click still return at once, with
    // trails and the conservation readout on.
    void NothingShownWaitsForTheStepLock()
    {
        SettingsWindow->TrailsCheck->setChecked(true);
        SettingsWindow->ConservationCheck->setChecked(true);
        Simulation->SelectBody(0, false);
        Driver()->RunSteps(128); // trails to draw
        const std::uint64_t RendersBefore = SimulatorWindow->ViewBox->KeptPicture().Renders();

        constexpr auto HoldFor = std::chrono::seconds(2);
        std::promise<void> Held;
        std::atomic<bool> Done{false};
        std::thread Holder([&] {
            Driver()->LockSystem();
            Held.set_value();
            const auto Until = std::chrono::steady_clock::now() + HoldFor;
            while (!Done.load() && std::chrono::steady_clock::now() < Until)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            Driver()->UnlockSystem();
        });
        Held.get_future().wait();
        QElapsedTimer Clock;
        Clock.start();
        SimulatorWindow->OnRepaintTimer();
        SimulatorWindow->OnMeasureTimer(); // refreshes the table too
        const QStringList Lines = Simulation->StatusLines();
        FillTable(*Driver()->Published(), DataTableWindow->Table);
        const TSessionCopy Saved = Simulation->CopyForAutosave();
        SettingsWindow->TrailsCheck->setChecked(false);
        QTest::mouseClick(SimulatorWindow->RunButton, Qt::LeftButton);
        const qint64 Took = Clock.elapsed();
        Done = true;
        Holder.join();
        // Switched off by the next step or the next hold of the lock,
        // whichever came first.
        Driver()->LockSystem();
        const bool Recording = Driver()->Trails().Recording();
        Driver()->UnlockSystem();
        QVERIFY(!Recording);

        qInfo("window tick, status lines, table, autosave copy, trails switch and run click with the step lock "
              "held elsewhere: %lld ms",
              Took);
        QVERIFY2(Took < 1000, qPrintable(QStringLiteral("took %1 ms").arg(Took)));
        QVERIFY(SimulatorWindow->ViewBox->KeptPicture().Renders() > RendersBefore);
        QCOMPARE(Lines.first(), QStringLiteral("Anzahl Objekte: %1").arg(System().GetCount()));
        QCOMPARE(DataTableWindow->Table->rowCount(), System().GetCount());
        QCOMPARE(static_cast<int>(Saved.Bodies.size()), System().GetCount());
    }

    // A new user's first big system: 65,535 bodies opened from the command
    // line, exact forces at the default thread setting, run. A pause click
    // in the middle of a step shows "(pausiert)" at once and gives the step
    // up; a drag in the middle of the next step paints the moved picture at
    // once.
    void ALargeSystemAnswersAtOnce()
    {
        QVERIFY(Folder.isValid());
        const QString Path = Folder.filePath(QStringLiteral("lattice.xgs"));
        QElapsedTimer Clock;
        Clock.start();
        SaveToXML(*BenchCube(ManyBodies), Path.toStdString(), "Gitter");
        SimulatorWindow->OpenFromCommandLine(Path);
        qInfo("saving and opening %d bodies: %lld ms", int{ManyBodies}, Clock.elapsed());
        QCOMPARE(System().GetCount(), int{ManyBodies});
        QCOMPARE(Driver()->GetThreadCount(), 0);
        QCOMPARE(Driver()->GetForces(), TForceKind::Exact);
        // Every body on screen, as a person fits a new system to see it.
        QTest::keyClick(SimulatorWindow->ViewBox, Qt::Key_F);
        const std::uint64_t Renders = SimulatorWindow->ViewBox->KeptPicture().Renders();
        Clock.restart();
        SimulatorWindow->OnRepaintTimer();
        const qint64 PaintMs = Clock.elapsed();
        QCOMPARE(SimulatorWindow->ViewBox->KeptPicture().Renders(), Renders + 1);
        const TPicture Picture = TakePicture(*Driver()->Published(), SimulatorWindow->ViewBox->width(),
                                             SimulatorWindow->ViewBox->height(), Simulation->View(), true);
        QCOMPARE(Picture.Bodies.size(), std::size_t{ManyBodies});
        qInfo("a tick's paint of all %zu bodies: %lld ms", Picture.Bodies.size(), PaintMs);
        QVERIFY(ShowsPause());

        std::vector<qint64> PauseUs, PanUs;
        for (int Try = 0; Try < Tries; ++Try) {
            Clock.restart();
            QTest::mouseClick(SimulatorWindow->RunButton, Qt::LeftButton);
            qInfo("run click: %lld us", Microseconds(Clock));
            QVERIFY(!ShowsPause());
            // Well into a step, which takes seconds at this size.
            const std::uint64_t Steps = Driver()->GetStepCount();
            QTest::qWait(150);

            // The drag: every paint after it is recorded with the view it drew.
            const std::int32_t From = Simulation->View().OffsetX;
            qint64 Moved = -1;
            const QMetaObject::Connection Watch = connect(SimulatorWindow->ViewBox, &TPaintBox::OnPaint, this,
                                                          [&](QPainter&) {
                                                              if (Moved < 0 && Simulation->View().OffsetX == From + 40)
                                                                  Moved = Microseconds(Clock);
                                                          });
            const QPoint Press(300, 200);
            Clock.restart();
            QTest::mousePress(SimulatorWindow->ViewBox, Qt::LeftButton, {}, Press);
            QTest::mouseMove(SimulatorWindow->ViewBox, Press + QPoint(40, 0));
            WhenDone(
                Clock, [&] { return Moved >= 0; }, 5000);
            QTest::mouseRelease(SimulatorWindow->ViewBox, Qt::LeftButton, {}, Press + QPoint(40, 0));
            disconnect(Watch);
            QVERIFY2(Moved >= 0, "the picture never moved");
            PanUs.push_back(Moved);

            Clock.restart();
            QTest::mouseClick(SimulatorWindow->PauseButton, Qt::LeftButton);
            const qint64 Shown = WhenDone(Clock, ShowsPause, 30000);
            QVERIFY2(Shown >= 0, "never showed the pause");
            PauseUs.push_back(Shown);
            qInfo("try %d: pause shown %lld us after the click, picture moved %lld us after the drag", Try + 1, Shown,
                  Moved);
            QCOMPARE(Driver()->GetStepCount(), Steps); // given up, not finished
            if (Shown <= AnswerUs && Moved <= AnswerUs)
                break;
        }
        const auto Best = [](const std::vector<qint64>& Us) { return *std::min_element(Us.begin(), Us.end()); };
        QVERIFY2(Best(PauseUs) <= AnswerUs, qPrintable(QStringLiteral("pause: %1 us").arg(Best(PauseUs))));
        QVERIFY2(Best(PanUs) <= AnswerUs, qPrintable(QStringLiteral("pan: %1 us").arg(Best(PanUs))));
    }
};

KELVARA_QTEST_MAIN(AnsweringWindowTest)
#include "AnsweringWindowTest.moc"
