// The conservation readout on the main window with its real driver: the
// lines appear only when switched on, show the right values for a system
// worked out by hand, say when bodies merged, and never hold up a tick or a
// paint while the worker sums.
#include "simulator/ConservationLines.h"
#include "driver/GSystemThread.h"
#include "gui/NumberFormat.h"
#include "tests/common/MakeBody.h"
#include "tests/simulator/ProgramWindows.h"
#include "simulator/SettingsWindow.h"
#include "simulator/SimulatorWindow.h"
#include "simulator/StepLockGuard.h"
#include "tests/common/TestBodies.h"
#include "tests/simulator/TestMain.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <cmath>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

Q_DECLARE_METATYPE(TIntegratorKind)

namespace {

// Two bodies 5 m apart on a 3-4-5 triangle:
//   kinetic   = 4 * (1 + 4) / 2 + 6 * 9 / 2 = 37 J
//   potential = -6.67384e-11 * 4 * 6 / 5 = -3.2034432e-10 J
//   energy    = 36.99999999967965568 J, 6 digits: 37
//   momentum  = (4 - 18, 8 + 0) = (-14, 8) kg m/s
void UseTwoBodies()
{
    Driver()->Pause(false, true);
    System().Objects.FreeAll();
    System().AddObject(MakeBody("A", 4.0, 1.0, 0.0, 0.0, 1.0, 2.0));
    System().AddObject(MakeBody("B", 6.0, 1.0, 3.0, 4.0, -3.0, 0.0));
    System().SaveBackup();
    Driver()->Republish(); // shown as a window's change is
}

// Below the six status lines, and the method's line with any but the default.
QStringList ReadoutLines()
{
    return Simulation->StatusLines().mid(Simulation->Method() == TIntegratorKind::Euler ? 6 : 7);
}

// The number a readout line shows after its label (and before a unit or a
// note), read back; NaN when the line is not of that label or shows none.
double ShownNumber(const QString& Line, const QString& Label)
{
    if (!Line.startsWith(Label))
        return std::nan("");
    QString Text = Line.mid(Label.size()).section(QLatin1Char(' '), 0, 0);
    Text.replace(LocaleDecimalPoint(), QStringLiteral("."));
    bool Read = false;
    const double Value = Text.toDouble(&Read);
    return Read ? Value : std::nan("");
}

// Whether a shown number is Value as the readout rounds it (six
// significant digits).
bool ShowsValue(double Shown, double Value)
{
    return std::abs(Shown - Value) <= 5e-6 * std::abs(Value);
}

const QString EnergyLabel = QStringLiteral("Gesamtenergie: ");
const QString ChangeLabel = QStringLiteral("Energie\u00e4nderung (relativ): ");

// Ticks the window's repaint timer until the readout shows the total energy
// Energy (in joules).
bool TickUntilShown(double Energy)
{
    for (int Round = 0; Round < 500; ++Round) {
        SimulatorWindow->OnRepaintTimer();
        const QStringList Lines = ReadoutLines();
        if (!Lines.isEmpty() && ShowsValue(ShownNumber(Lines.first(), EnergyLabel), Energy))
            return true;
        QTest::qWait(20);
    }
    return false;
}

// The two bodies' energy, A's alone (B gone), and with B stopped.
constexpr double TwoBodiesEnergy = 36.99999999967965568;
constexpr double BodyAEnergy = 10.0;
constexpr double BStoppedEnergy = 9.99999999967966;

} // namespace

class ConservationReadoutTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir Folder;

private slots:
    void initTestCase()
    {
        QVERIFY(Folder.isValid());
        QVERIFY(QFile::copy(QStringLiteral(KELVARA_DATA_DIR "/solsys.xgs"), Folder.filePath("solsys.xgs")));
        QVERIFY(QDir::setCurrent(Folder.path()));
    }
    void init() { QVERIFY(CreateProgramWindowsWithoutTimers()); }
    void cleanup() { QVERIFY(DestroyProgramWindows()); }

    void LinesOnlyWhenSwitchedOn()
    {
        QCOMPARE(Simulation->StatusLines().size(), 6);
        SettingsWindow->ConservationCheck->setChecked(true);
        const QStringList Lines = Simulation->StatusLines();
        QCOMPARE(Lines.size(), 10);
        QVERIFY(Lines[6].startsWith(QStringLiteral("Gesamtenergie: ")));
        QVERIFY(Lines[8].startsWith(QStringLiteral("Gesamtimpuls: ")));
        SettingsWindow->ConservationCheck->setChecked(false);
        QCOMPARE(Simulation->StatusLines().size(), 6);
    }

    void TwoBodiesByHand()
    {
        UseTwoBodies();
        Simulation->MarkConservationReference();
        SettingsWindow->ConservationCheck->setChecked(true);
        QVERIFY(TickUntilShown(TwoBodiesEnergy));
        QCOMPARE(ReadoutLines(), (QStringList{QStringLiteral("Gesamtenergie: 37 J"),
                                              QStringLiteral("Energie\u00e4nderung (relativ): 0"),
                                              QStringLiteral("Gesamtimpuls: (-14; 8) kg\u00b7m/s"),
                                              QStringLiteral("Impuls\u00e4nderung: (0; 0) kg\u00b7m/s")}));
    }

    // While the readout is off the worker sums nothing, however long the
    // window ticks; switched on later, it compares with the bodies as they
    // were at the reference point, not as they were when switched on.
    void OffMeansIdleAndTheReferenceStays()
    {
        UseTwoBodies();
        Simulation->MarkConservationReference();
        const std::uint64_t Taken = Simulation->ConservationCopiesTaken();
        for (int Tick = 0; Tick < 30; ++Tick) {
            SimulatorWindow->OnRepaintTimer();
            QTest::qWait(5);
        }
        QCOMPARE(Simulation->ConservationCopiesTaken(), Taken);
        // The bodies change after the reference point (as a step would
        // change them): B stops, 27 J of kinetic energy gone.
        {
            TStepLockGuard Lock(Driver());
            System().GetObject(1)->SpeedX = 0.0;
            Driver()->Republish(); // as a step publishes what it leaves
        }
        for (int Tick = 0; Tick < 5; ++Tick)
            SimulatorWindow->OnRepaintTimer();
        SettingsWindow->ConservationCheck->setChecked(true);
        QVERIFY(TickUntilShown(BStoppedEnergy));
        const QStringList Lines = ReadoutLines();
        QVERIFY2(ShowsValue(ShownNumber(Lines[1], ChangeLabel), (BStoppedEnergy - TwoBodiesEnergy) / TwoBodiesEnergy),
                 qPrintable(Lines[1]));
        QCOMPARE(Lines[3], QStringLiteral("Impuls\u00e4nderung: (18; 0) kg\u00b7m/s"));
        // Off again: idle again.
        SettingsWindow->ConservationCheck->setChecked(false);
        QTest::qWait(50);
        const std::uint64_t Before = Simulation->ConservationCopiesTaken();
        for (int Tick = 0; Tick < 30; ++Tick)
            SimulatorWindow->OnRepaintTimer();
        QCOMPARE(Simulation->ConservationCopiesTaken(), Before);
    }

    // A body fewer than at the reference point is a merge: the change says
    // so, and the values are those of the bodies left.
    void MergeIsReported()
    {
        UseTwoBodies();
        Simulation->MarkConservationReference();
        SettingsWindow->ConservationCheck->setChecked(true);
        QVERIFY(TickUntilShown(TwoBodiesEnergy));
        {
            TStepLockGuard Lock(Driver());
            PMasseObjekt Gone = System().Objects[1];
            System().Objects.Delete(1);
            FreeObject(Gone);
            Driver()->Republish();
        }
        // Only body A: kinetic 10 J, relative change (10 - 36.99...97) / 36.99...97.
        QVERIFY(TickUntilShown(BodyAEnergy));
        const QStringList Lines = ReadoutLines();
        QVERIFY2(ShowsValue(ShownNumber(Lines[1], ChangeLabel), (BodyAEnergy - TwoBodiesEnergy) / TwoBodiesEnergy),
                 qPrintable(Lines[1]));
        QVERIFY2(Lines[1].endsWith(QStringLiteral(" (Verschmelzung)")), qPrintable(Lines[1]));
        QCOMPARE(Lines[3], QStringLiteral("Impuls\u00e4nderung: (18; 0) kg\u00b7m/s (Verschmelzung)"));
        // A new reference point forgets the merge.
        Simulation->MarkConservationReference();
        QVERIFY(TickUntilShown(BodyAEnergy));
        QCOMPARE(ReadoutLines()[1], QStringLiteral("Energie\u00e4nderung (relativ): 0"));
    }

    // A body the person deletes is no merge: the change is measured from the
    // bodies the deletion left.
    void DeletingABodyIsNoMerge()
    {
        UseTwoBodies();
        Simulation->MarkConservationReference();
        SettingsWindow->ConservationCheck->setChecked(true);
        QVERIFY(TickUntilShown(TwoBodiesEnergy));
        Simulation->SelectBody(1, false);
        Simulation->DeleteSelectedBody();
        QVERIFY(TickUntilShown(BodyAEnergy));
        const QStringList Lines = ReadoutLines();
        QCOMPARE(Lines[1], QStringLiteral("Energie\u00e4nderung (relativ): 0"));
        QCOMPARE(Lines[3], QStringLiteral("Impuls\u00e4nderung: (0; 0) kg\u00b7m/s"));
    }

    // Whichever method steps the bodies, the readout shows their energy
    // error since the reference point: the lines are those of the bodies
    // the method left, and the error is the method's own (an eccentric
    // orbit for 200 days at a day a step).
    void EveryMethodsEnergyError_data()
    {
        QTest::addColumn<TIntegratorKind>("Method");
        QTest::addColumn<double>("Least");
        QTest::addColumn<double>("Most");
        QTest::newRow("Euler") << TIntegratorKind::Euler << 1e-5 << 1e-1;
        QTest::newRow("Leapfrog") << TIntegratorKind::Leapfrog << 1e-9 << 1e-3;
        QTest::newRow("Yoshida4") << TIntegratorKind::Yoshida4 << 0.0 << 1e-6;
        QTest::newRow("Ias15") << TIntegratorKind::Ias15 << 0.0 << 1e-12;
    }
    void EveryMethodsEnergyError()
    {
        QFETCH(TIntegratorKind, Method);
        QFETCH(double, Least);
        QFETCH(double, Most);
        Driver()->Pause(false, true);
        System().Objects.FreeAll();
        System().AddObject(MakeBody("Stern", 2e30, 1e3));
        System().AddObject(MakeBody("Planet", 6e24, 1e3, 1.5e11, 0.0, 0.0, 2e4));
        System().SaveBackup();
        Driver()->Republish();
        Simulation->MarkConservationReference();
        const TConservation Reference = ComputeConservation(TakeConservationInput(System()));
        Simulation->SetMethod(Method);
        Driver()->SetTimeStep(86400.0);
        Driver()->RunSteps(200);
        QCOMPARE(Driver()->GetIntegrator(), Method);
        const TConservation Now = ComputeConservation(TakeConservationInput(System()));
        const QStringList Expected = ConservationLines(Now, Reference);
        SettingsWindow->ConservationCheck->setChecked(true);
        // The reference point's sum shows first, with a change of 0.
        for (int Round = 0; Round < 500 && ReadoutLines() != Expected; ++Round) {
            SimulatorWindow->OnRepaintTimer();
            QTest::qWait(5);
        }
        QCOMPARE(ReadoutLines(), Expected);
        const double Error = std::abs(ShownNumber(Expected[1], ChangeLabel));
        QVERIFY2(Error >= Least && Error <= Most, qPrintable(Expected[1]));
        Simulation->SetMethod(TIntegratorKind::Euler);
    }

    // While the worker sums, ticks and paints go on and show "…"; the
    // values follow once it is done.
    void NeverWaitsForTheWorker()
    {
        std::promise<void> Gate;
        std::shared_future<void> Opened = Gate.get_future().share();
        // Shared with the worker, which may start a sum after this case.
        auto Started = std::make_shared<std::atomic<bool>>(false);
        // A simulation whose worker waits at the gate before each sum.
        QVERIFY(DestroyProgramWindows());
        QVERIFY(CreateProgramWindowsWithoutTimers([Opened, Started] {
            *Started = true;
            Opened.wait();
        }));
        UseTwoBodies();
        Simulation->MarkConservationReference();
        SettingsWindow->ConservationCheck->setChecked(true);
        // Were a tick or a paint to wait for the worker, this would hang.
        SimulatorWindow->OnRepaintTimer();
        QTRY_VERIFY(*Started);
        SimulatorWindow->OnRepaintTimer();
        SimulatorWindow->ViewBox->repaint();
        QCOMPARE(ReadoutLines(),
                 (QStringList{QStringLiteral("Gesamtenergie: \u2026"),
                              QStringLiteral("Energie\u00e4nderung (relativ): \u2026"),
                              QStringLiteral("Gesamtimpuls: \u2026"), QStringLiteral("Impuls\u00e4nderung: \u2026")}));
        Gate.set_value();
        QVERIFY(TickUntilShown(TwoBodiesEnergy));
    }

    // For a person to look at: the solar system a few simulated days after
    // its start, with the readout under the other lines.
    void PictureOfTheReadout()
    {
        QTest::mouseClick(SimulatorWindow->ResetButton, Qt::LeftButton);
        SettingsWindow->ConservationCheck->setChecked(true);
        QTRY_VERIFY((SimulatorWindow->OnRepaintTimer(), !ReadoutLines().first().endsWith(QStringLiteral("\u2026"))));
        Simulation->Run();
        QTRY_VERIFY_WITH_TIMEOUT(Driver()->GetElapsedTime() > 5 * 86400.0, 20000);
        Simulation->Pause();
        // The next result is of the paused bodies.
        const double PausedAt = Driver()->GetElapsedTime();
        double SummedAt = -1.0;
        connect(Simulation, &TSimulation::ConservationSampled, this,
                [&SummedAt](const TConservation& Now, const TConservation&) { SummedAt = Now.Time; });
        QTRY_VERIFY_WITH_TIMEOUT((SimulatorWindow->OnRepaintTimer(), SummedAt == PausedAt), 10000);
        const QImage Picture = SimulatorWindow->ViewBox->grab().toImage();
        const QString File = QStringLiteral(KELVARA_PICTURE_DIR "/conservation-readout.png");
        QVERIFY(Picture.save(File));
        qInfo("wrote %s", qPrintable(File));
    }
};

KELVARA_QTEST_MAIN(ConservationReadoutTest)
#include "ConservationReadoutTest.moc"
