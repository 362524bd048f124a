// The simulation's commands without any window: a parked driver on two
// bodies, changed only through the commands under test.
#include "engine/GSystem.h"
#include "files/Checkpoint.h"
#include "driver/GSystemThread.h"
#include "tests/common/MakeBody.h"
#include "simulator/SessionAutosave.h"
#include "simulator/Simulation.h"
#include "tests/simulator/TestMain.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <stdexcept>

Q_DECLARE_METATYPE(TBodyValues)

namespace {

// Each at the centre of a 200 x 200 paint box at the initial view.
constexpr std::int32_t Box = 200;

std::vector<std::string> Names(const TGSystem& System)
{
    std::vector<std::string> Result;
    for (std::int32_t I = 0; I < System.GetCount(); ++I)
        Result.push_back(System.GetObject(I)->Name);
    return Result;
}

} // namespace

class SimulationTest : public QObject {
    Q_OBJECT

    TSimulation* Simulation = nullptr;

    TGSystem& System() { return *Simulation->Driver()->System(); }

    // Parks the driver on A (at the centre) and B as the live bodies and the
    // backup, with no undo step.
    void UseTwoBodies()
    {
        Simulation->Pause();
        System().Objects.FreeAll();
        System().AddObject(MakeBody("A", 4.0, 1.0, 0.0, 0.0));
        System().AddObject(MakeBody("B", 6.0, 2.0, 1e12, 0.0));
        System().SaveBackup();
        Simulation->Driver()->Republish(); // shown as a window's change is
        Simulation->ClearHistory();
    }

private slots:
    void initTestCase() { qRegisterMetaType<TBodyValues>(); }

    void init()
    {
        Simulation = new TSimulation;
        UseTwoBodies();
    }

    void cleanup()
    {
        delete Simulation;
        Simulation = nullptr;
        QVERIFY(TGSystemThread::WaitAllReleased(std::chrono::seconds(10)));
    }

    void PauseAndRunSayWhetherTheDriverIsParked()
    {
        QSignalSpy Changed(Simulation, &TSimulation::PausedChanged);
        QVERIFY(Simulation->Parked());
        Simulation->RunOrPause();
        QVERIFY(!Simulation->Parked());
        Simulation->RunOrPause();
        QVERIFY(Simulation->Parked());
        QCOMPARE(Changed.size(), 2);
    }

    // A failing action changes nothing that undo or reset see, and leaves
    // the driver parked; a succeeding one is one undo step, with or without
    // a new reset point.
    void ChangeBodiesKeepsTheStepOnlyOnSuccess_data()
    {
        QTest::addColumn<bool>("Fails");
        QTest::addColumn<bool>("SetResetPoint");
        QTest::newRow("fails") << true << true;
        QTest::newRow("keeps the reset point") << false << false;
        QTest::newRow("sets the reset point") << false << true;
    }
    void ChangeBodiesKeepsTheStepOnlyOnSuccess()
    {
        QFETCH(bool, Fails);
        QFETCH(bool, SetResetPoint);
        Simulation->Run();
        QSignalSpy Replaced(Simulation, &TSimulation::BodiesReplaced);
        const auto Action = [Fails](TGSystem& S) {
            S.AddObject(MakeBody("C", 1.0, 1.0, -1e12, 0.0));
            if (Fails)
                throw std::runtime_error("refused");
        };
        const TResetPoint Point = SetResetPoint ? TResetPoint::Set : TResetPoint::Keep;
        if (Fails) {
            QVERIFY_THROWS_EXCEPTION(std::runtime_error, Simulation->ChangeBodies(Action, Point));
            QVERIFY(!Simulation->History().CanUndo());
            QCOMPARE(Replaced.size(), 0);
            QVERIFY(Simulation->Parked());
            Simulation->Reset(); // to the unchanged reset point
            QCOMPARE(Names(System()), (std::vector<std::string>{"A", "B"}));
            return;
        }
        Simulation->ChangeBodies(Action, Point);
        QVERIFY(Simulation->Parked());
        QCOMPARE(Replaced.size(), 1);
        QVERIFY(Simulation->History().CanUndo());
        Simulation->Reset();
        QCOMPARE(System().GetCount(), SetResetPoint ? 3 : 2);
        Simulation->Undo(); // the reset
        Simulation->Undo(); // the change
        QCOMPARE(Names(System()), (std::vector<std::string>{"A", "B"}));
    }

    // A file that cannot be read keeps the redo steps, as if nothing happened.
    void UnreadableScenarioKeepsTheHistory()
    {
        Simulation->GenerateCube({1e9, 1e8, 1e29, 1e25, 1e9, 0.0, 8});
        Simulation->Undo();
        QVERIFY(Simulation->History().CanRedo());
        QVERIFY_THROWS_EXCEPTION(std::exception, Simulation->OpenScenario("no such file.xgs"));
        QVERIFY(Simulation->History().CanRedo());
        QVERIFY(!Simulation->History().CanUndo());
        QCOMPARE(Names(System()), (std::vector<std::string>{"A", "B"}));
    }

    void GeneratorsMakeTheAskedCountAsTheResetPoint()
    {
        Simulation->GenerateSpiral({1e9, 1e8, 1e29, 1e25, 1e9, 1e3, 12});
        QCOMPARE(System().GetCount(), 12);
        Simulation->GenerateCube({1e9, 1e8, 1e29, 1e25, 1e9, 0.0, 5});
        QCOMPARE(System().GetCount(), 5);
        Simulation->Reset();
        QCOMPARE(System().GetCount(), 5);
    }

    void LoadingAnExampleStartsItAfresh()
    {
        QSignalSpy Fit(Simulation, &TSimulation::FitRequested);
        Simulation->Driver()->SetElapsedTime(5.0);
        Simulation->SelectBody(1, false);
        Simulation->LoadExample("scenarios/Doppelstern.xgs");
        QCOMPARE(Simulation->Driver()->GetElapsedTime(), 0.0);
        QCOMPARE(Simulation->SelectedBody(), -1);
        QCOMPARE(Fit.size(), 1);
        Simulation->Undo();
        QCOMPARE(Names(System()), (std::vector<std::string>{"A", "B"}));
        QCOMPARE(Simulation->Driver()->GetElapsedTime(), 5.0);
    }

    // The selected body's mass and diameter from the editor: the name must
    // still match; without a mass (its text refused) nothing changes, without
    // a diameter the mass alone does.
    void EditSelectedBody_data()
    {
        QTest::addColumn<int>("Selected");
        QTest::addColumn<QString>("Name");
        QTest::addColumn<double>("Mass"); // NaN: refused
        QTest::addColumn<double>("Diameter");
        QTest::addColumn<int>("Outcome");
        QTest::addColumn<double>("NewMass");
        QTest::addColumn<double>("NewDiameter");
        QTest::addColumn<bool>("Recorded");
        const int Edited = static_cast<int>(TEditOutcome::Edited);
        const int Gone = static_cast<int>(TEditOutcome::BodyGone);
        const int None = static_cast<int>(TEditOutcome::NothingSelected);
        const double Refused = std::nan("");
        QTest::newRow("edited") << 1 << "B" << 7.0 << 3.0 << Edited << 7.0 << 3.0 << true;
        QTest::newRow("nothing selected") << -1 << "B" << 7.0 << 3.0 << None << 6.0 << 2.0 << false;
        QTest::newRow("other name") << 1 << "A" << 7.0 << 3.0 << Gone << 6.0 << 2.0 << false;
        QTest::newRow("past the end") << 5 << "B" << Refused << Refused << Gone << 6.0 << 2.0 << false;
        QTest::newRow("mass refused") << 1 << "B" << Refused << 3.0 << Edited << 6.0 << 2.0 << false;
        QTest::newRow("diameter refused") << 1 << "B" << 7.0 << Refused << Edited << 7.0 << 2.0 << true;
    }
    void EditSelectedBody()
    {
        QFETCH(int, Selected);
        QFETCH(QString, Name);
        QFETCH(double, Mass);
        QFETCH(double, Diameter);
        QFETCH(int, Outcome);
        QFETCH(double, NewMass);
        QFETCH(double, NewDiameter);
        QFETCH(bool, Recorded);
        Simulation->SelectBody(Selected, false);
        const auto Given = [](double Value) { return std::isnan(Value) ? std::nullopt : std::optional<double>(Value); };
        const TBodyEdit Edit{Name.toStdString(), Given(Mass), Given(Diameter)};
        QCOMPARE(static_cast<int>(Simulation->EditSelectedBody(Edit)), Outcome);
        QCOMPARE(System().GetObject(1)->Mass, NewMass);
        QCOMPARE(System().GetObject(1)->Diameter, NewDiameter);
        QCOMPARE(Simulation->History().CanUndo(), Recorded);
    }

    // The view's commands: a pan held to the offsets' range (never wrapping
    // round to the other side), a notch out and back in about the followed
    // point, and the start's view back with nothing selected.
    void ViewCommands()
    {
        constexpr std::int32_t Most = std::numeric_limits<std::int32_t>::max();
        constexpr std::int32_t Least = std::numeric_limits<std::int32_t>::min();
        constexpr std::int64_t Far = std::int64_t{1} << 40;
        Simulation->PanBy(5, -7);
        QCOMPARE(Simulation->View().OffsetX, 5);
        QCOMPARE(Simulation->View().OffsetY, -7);
        Simulation->PanBy(Far, -Far);
        QCOMPARE(Simulation->View().OffsetX, Most);
        QCOMPARE(Simulation->View().OffsetY, Least);
        Simulation->PanBy(1, -1);
        QCOMPARE(Simulation->View().OffsetX, Most);
        QCOMPARE(Simulation->View().OffsetY, Least);
        Simulation->PanBy(-1, 1);
        QCOMPARE(Simulation->View().OffsetX, Most - 1);
        QCOMPARE(Simulation->View().OffsetY, Least + 1);
        Simulation->CentreView();
        QCOMPARE(Simulation->View().OffsetX, 0);
        QCOMPARE(Simulation->View().OffsetY, 0);

        Simulation->PanBy(10, -10);
        Simulation->ZoomOut();
        QCOMPARE(Simulation->View().OffsetX, 8);
        QCOMPARE(Simulation->View().OffsetY, -8);
        QCOMPARE(Simulation->View().Scale, 100.0 * WheelFactor);
        Simulation->ZoomIn();
        QCOMPARE(Simulation->View().OffsetX, 10);
        QCOMPARE(Simulation->View().Scale, 100.0 * WheelFactor / WheelFactor);

        Simulation->SetScale(3.0);
        Simulation->SetDiameterZoom(7.0);
        Simulation->SelectBody(1, false);
        QSignalSpy Selection(Simulation, &TSimulation::SelectionChanged);
        Simulation->ResetView();
        const TView Start;
        QCOMPARE(Simulation->View().OffsetX, Start.OffsetX);
        QCOMPARE(Simulation->View().OffsetY, Start.OffsetY);
        QCOMPARE(Simulation->View().Scale, Start.Scale);
        QCOMPARE(Simulation->View().DiameterZoom, Start.DiameterZoom);
        QCOMPARE(Simulation->SelectedBody(), -1);
        QCOMPARE(Selection.size(), 1);
        QCOMPARE(Selection.first().first().toBool(), false);
    }

    // The texts wait for the main window, which reads the body from them
    // when the drag ends (its refusals: MainWindowMouseTest).
    void ThrowInKeepsTheArmedTexts()
    {
        Simulation->SetThrowIn(true, {QStringLiteral("Neu"), QStringLiteral("3"), QStringLiteral("1e6")});
        QVERIFY(Simulation->ThrowInMode());
        QCOMPARE(Simulation->ThrowInTexts().Name, QStringLiteral("Neu"));
        QCOMPARE(Simulation->ThrowInTexts().Mass, QStringLiteral("3"));
        QCOMPARE(Simulation->ThrowInTexts().Diameter, QStringLiteral("1e6"));
        QVERIFY(Simulation->ThrowIn({"Neu", 3.0, 1e6}, Box, Box, 10, 10, 20, 10));
        QCOMPARE(System().GetCount(), 3);
        QCOMPARE(System().GetObject(2)->Name, std::string("Neu"));
        QCOMPARE(System().GetObject(2)->Mass, 3.0);
        QVERIFY(Simulation->History().CanUndo());

        // Refused by the system: no body, no step.
        Simulation->ClearHistory();
        QVERIFY(!Simulation->ThrowIn({"Null", 0.0, 1e6}, Box, Box, 10, 10, 20, 10));
        QCOMPARE(System().GetCount(), 3);
        QVERIFY(!Simulation->History().CanUndo());
    }

    void LeavingThrowInAsksOnlyWhileArmed()
    {
        QSignalSpy Asked(Simulation, &TSimulation::LeaveThrowInRequested);
        Simulation->LeaveThrowInMode();
        Simulation->SetThrowIn(true, {});
        Simulation->LeaveThrowInMode();
        QCOMPARE(Asked.size(), 1);
    }

    // A click picks the nearest body and hands its texts to the editor; the
    // delete takes it away as one undo step and says so.
    void PickAndDelete()
    {
        QSignalSpy Picked(Simulation, &TSimulation::BodyPicked);
        QSignalSpy Selection(Simulation, &TSimulation::SelectionChanged);
        QSignalSpy Deleted(Simulation, &TSimulation::SelectedBodyDeleted);
        Simulation->DeleteSelectedBody(); // nothing selected
        QCOMPARE(Deleted.size(), 0);
        QVERIFY(!Simulation->History().CanUndo());

        Simulation->PickAt(Box, Box, Box / 2, Box / 2);
        QCOMPARE(Simulation->SelectedBody(), 0);
        QCOMPARE(Picked.size(), 1);
        const auto Body = Picked.first().first().value<TBodyValues>();
        QCOMPARE(Body.Name, std::string("A"));
        QCOMPARE(Body.Mass, 4.0);
        QCOMPARE(Body.Diameter, 1.0);
        QCOMPARE(Selection.last().first().toBool(), true);

        Simulation->DeleteSelectedBody();
        QCOMPARE(Deleted.size(), 1);
        QCOMPARE(Selection.last().first().toBool(), false);
        QCOMPARE(Names(System()), (std::vector<std::string>{"B"}));
        Simulation->Undo();
        QCOMPARE(Names(System()), (std::vector<std::string>{"A", "B"}));
    }

    void StatusLinesFollowTheOverlay()
    {
        TOverlaySwitches Show;
        Simulation->SetOverlay(Show);
        QCOMPARE(Simulation->StatusLines().size(), 6);
        Show.Lines = {false, false, false, false, false, false, false};
        Simulation->SetOverlay(Show);
        QVERIFY(Simulation->StatusLines().isEmpty());
        Show.Conservation = true;
        Simulation->SetOverlay(Show);
        QCOMPARE(Simulation->StatusLines().size(), 4); // "…" until the worker is fed
        QVERIFY(!Simulation->Driver()->Trails().Recording());
        Show.Trails = true;
        Simulation->SetOverlay(Show);
        QVERIFY(Simulation->Driver()->Trails().Recording());
    }

    // The rate from the simulated time since the last tick; the
    // time-per-second mode sets the step that keeps its target at that rate.
    void MeasureHoldsTheTimePerSecond()
    {
        TGSystemThread* Driver = Simulation->Driver();
        const double Step = Driver->GetTimeStep();
        Simulation->ForceLastMeasure(Driver->GetElapsedTime() - 10.0 * Step);
        Simulation->HoldTimePerSecond(20.0 * Step);
        Simulation->Measure();
        QCOMPARE(Simulation->Rates().BridgedTime, 10.0 * Step);
        QCOMPARE(Simulation->Rates().CalcsPerSecond, 10.0);
        Driver->RunSteps(1); // a new step takes effect with the next step
        QCOMPARE(Driver->GetTimeStep(), 2.0 * Step);
        Simulation->Faster();
        QCOMPARE(Simulation->TargetTimePerSecond(), 20.0 * Step / 0.8);

        // A jump of the time is no progress: the rates stay one tick.
        Simulation->Reset();
        Simulation->Measure();
        QCOMPARE(Simulation->Rates().CalcsPerSecond, 10.0);
        QCOMPARE(Simulation->Rates().LastElapsed, Driver->GetElapsedTime());

        Simulation->EndTimePerSecond();
        Simulation->Slower();
        Driver->RunSteps(1);
        QCOMPARE(Driver->GetTimeStep(), 2.0 * Step * 0.8);
    }

    // The method reaches the driver; a tolerance is taken only above 0 (the
    // window refuses typed text before it, SettingsAccuracyTest).
    void MethodAndTolerance()
    {
        TGSystemThread* Driver = Simulation->Driver();
        Simulation->SetMethod(TIntegratorKind::Ias15);
        QCOMPARE(Driver->GetIntegrator(), TIntegratorKind::Ias15);
        QCOMPARE(Simulation->Method(), TIntegratorKind::Ias15);
        Simulation->SetTolerance(1e-12);
        QCOMPARE(Driver->GetTolerance(), 1e-12);
        QCOMPARE(Simulation->OwnSettings().Tolerance, 1e-12);
        for (const double Refused : {0.0, -1e-9, std::numeric_limits<double>::infinity(), std::nan("")}) {
            Simulation->SetTolerance(Refused);
            QCOMPARE(Simulation->Tolerance(), 1e-12);
            QCOMPARE(Simulation->OwnSettings().Tolerance, 1e-12);
        }
    }

    // The kind of forces reaches the driver; an angle is taken only where
    // the tree can use it, 0 < theta <= 1.
    void ForcesAndTheta()
    {
        TGSystemThread* Driver = Simulation->Driver();
        QCOMPARE(Simulation->Forces(), TForceKind::Exact);
        Simulation->SetForces(TForceKind::Tree);
        QCOMPARE(Driver->GetForces(), TForceKind::Tree);
        QCOMPARE(Simulation->Forces(), TForceKind::Tree);
        Simulation->SetTheta(1.0);
        QCOMPARE(Driver->GetTheta(), 1.0);
        Simulation->SetTheta(0.3);
        QCOMPARE(Driver->GetTheta(), 0.3);
        for (const double Refused :
             {0.0, -1.0, 1.5, 1.0000001, std::numeric_limits<double>::infinity(), std::nan("")}) {
            Simulation->SetTheta(Refused);
            QCOMPARE(Simulation->Theta(), 0.3);
            QCOMPARE(Simulation->OwnSettings().Theta, 0.3);
        }
        Simulation->SetForces(TForceKind::Exact);
        QCOMPARE(Driver->GetForces(), TForceKind::Exact);
    }

    // With any method but the default, the pace is the driver's time limit:
    // each tick moves it on by the target times the tick, at most a real
    // second ahead of the driver; the step stays the person's. The default
    // method keeps no limit and re-sizes its step.
    void PaceByTimeLimit()
    {
        constexpr double None = std::numeric_limits<double>::infinity();
        TGSystemThread* Driver = Simulation->Driver();
        Driver->SetElapsedTime(0.0);
        Driver->SetTimeStep(1.0);
        Simulation->SetMethod(TIntegratorKind::Leapfrog);
        QCOMPARE(Driver->GetTimeLimit(), None);
        Simulation->HoldTimePerSecond(40.0);
        QCOMPARE(Driver->GetTimeLimit(), 0.0); // held until the first tick
        Simulation->AdvancePace(0.1);          // parked: owed nothing
        QCOMPARE(Driver->GetTimeLimit(), 0.0);

        Simulation->Run();
        Simulation->AdvancePace(0.1);
        QCOMPARE(Driver->GetTimeLimit(), 4.0);
        QTRY_COMPARE(Driver->GetElapsedTime(), 4.0);
        QTest::qWait(20);
        QCOMPARE(Driver->GetElapsedTime(), 4.0); // waits there, running
        Simulation->AdvancePace(0.25);
        QCOMPARE(Driver->GetTimeLimit(), 14.0);
        QTRY_COMPARE(Driver->GetElapsedTime(), 14.0);
        QCOMPARE(Driver->GetTimeStep(), 1.0);
        // A tick does not re-size the step of these methods.
        Simulation->ForceLastMeasure(0.0);
        Simulation->Measure();
        QVERIFY(Simulation->Rates().CalcsPerSecond > 0.0);
        Simulation->Run();
        Simulation->AdvancePace(0.1);
        QTRY_COMPARE(Driver->GetElapsedTime(), 18.0);
        QCOMPARE(Driver->GetTimeStep(), 1.0);

        // Ticks while the driver cannot follow ask for one second's worth at most.
        Simulation->SetMethod(TIntegratorKind::Ias15);
        Driver->Pause(false, false);
        for (int Tick = 0; Tick < 30; ++Tick)
            Simulation->AdvancePace(0.1);
        QCOMPARE(Driver->GetTimeLimit(), 18.0 + 40.0);

        // A jump of the time back owes the driver nothing up to the old limit.
        Simulation->Reset();
        QCOMPARE(Driver->GetElapsedTime(), 0.0);
        QCOMPARE(Driver->GetTimeLimit(), 0.0);

        Simulation->EndTimePerSecond();
        QCOMPARE(Driver->GetTimeLimit(), None);
        Simulation->HoldTimePerSecond(40.0);
        Simulation->SetMethod(TIntegratorKind::Euler);
        QCOMPARE(Driver->GetTimeLimit(), None);
        Simulation->AdvancePace(0.1);
        QCOMPARE(Driver->GetTimeLimit(), None);
    }

    // An example's settings: method, step, pace, tolerance and forces.
    void ExampleSettings()
    {
        TGSystemThread* Driver = Simulation->Driver();
        QSignalSpy Applied(Simulation, &TSimulation::RunSettingsApplied);
        Simulation->LoadExample("scenarios/Pythagoras.xgs");
        QCOMPARE(Applied.size(), 1);
        QCOMPARE(Simulation->Method(), TIntegratorKind::Ias15);
        QCOMPARE(Simulation->Tolerance(), 2e-11);
        QVERIFY(Simulation->ConstantTimePerSecond());
        QCOMPARE(Simulation->TargetTimePerSecond(), 3e11);
        QCOMPARE(Driver->GetTimeLimit(), 0.0);

        Simulation->LoadExample("scenarios/Planetenring.xgs");
        QCOMPARE(Simulation->Method(), TIntegratorKind::Leapfrog);
        QCOMPARE(Simulation->Tolerance(), DefaultTolerance); // the file gives none
        QCOMPARE(Simulation->TargetTimePerSecond(), 4320.0);
        QCOMPARE(Driver->GetRequestedTimeStep(), 20.0);

        Simulation->LoadExample("scenarios/Galaxienkollision-20000.xgs");
        QCOMPARE(System().GetCount(), 20002);
        QCOMPARE(Applied.last().at(0).value<TScenarioSettings>().Forces, TForceKind::Tree);
        QCOMPARE(Driver->GetForces(), TForceKind::Tree);
        QCOMPARE(Driver->GetTheta(), 0.5);
        // A method but no forces: exact forces at the default angle.
        Simulation->LoadExample("scenarios/Trojaner.xgs");
        QCOMPARE(Driver->GetForces(), TForceKind::Exact);
        QCOMPARE(Driver->GetTheta(), DefaultTheta);
    }

    // The softening comes with the bodies: a galaxy example's or file's; a
    // file that names none and a generator run with the person's own, which
    // is none until one is typed; the settings window's field follows every
    // change, and a restored session brings its own back.
    void SofteningFollowsTheBodies()
    {
        TGSystemThread* Driver = Simulation->Driver();
        QSignalSpy Changed(Simulation, &TSimulation::SofteningChanged);
        Simulation->LoadExample("scenarios/Galaxienkollision.xgs");
        QCOMPARE(Driver->GetSoftening(), 2e19);
        Simulation->OpenScenario("solsys.xgs");
        QCOMPARE(Driver->GetSoftening(), 0.0);
        Simulation->OpenScenario("scenarios/Galaxienkollision.xgs");
        QCOMPARE(Driver->GetSoftening(), 2e19);
        Simulation->GenerateCube({1e9, 1e8, 1e29, 1e25, 1e9, 0.0, 8});
        QCOMPARE(Driver->GetSoftening(), 0.0);
        Simulation->SetSoftening(1e9);
        QCOMPARE(Driver->GetSoftening(), 1e9);
        for (const double Refused : {-1.0, std::numeric_limits<double>::infinity()}) {
            Simulation->SetSoftening(Refused);
            QCOMPARE(Driver->GetSoftening(), 1e9);
            QCOMPARE(Simulation->OwnSettings().Softening, 1e9);
        }
        Driver->RunSteps(2);
        QCOMPARE(Changed.size(), 5);
        QCOMPARE(Changed.last().at(0).toDouble(), 1e9);
        // The autosave's copy keeps it for a restored session.
        TCheckpoint Last;
        TSessionCopy Copy = Simulation->CopyForAutosave();
        QCOMPARE(Copy.State.Softening, 1e9);
        // Typed, it is the person's own: a generated system runs with it.
        Simulation->GenerateCube({1e9, 1e8, 1e29, 1e25, 1e9, 0.0, 8});
        QCOMPARE(Driver->GetSoftening(), 1e9);
        Simulation->LoadExample("scenarios/Galaxienkollision.xgs");
        QCOMPARE(Driver->GetSoftening(), 2e19);
        Last.State = Copy.State;
        Last.System = std::make_unique<TGSystem>();
        for (const TMasseObjekt& Body : Copy.Bodies)
            Last.System->Objects.Add(CopyObject(Body));
        Simulation->RestoreSession(Last);
        QCOMPARE(Driver->GetSoftening(), 1e9);
    }

    // Every path that replaces the bodies brings their settings: an
    // example's never outlive it, and bodies that carry none run with what
    // the person chose themselves.
    void SettingsTravelWithTheBodies()
    {
        TGSystemThread* Driver = Simulation->Driver();
        const auto Runs = [&](TIntegratorKind Method, double Step, double Pace) {
            return Simulation->Method() == Method && Driver->GetRequestedTimeStep() == Step &&
                   Simulation->ConstantTimePerSecond() == (Pace > 0.0) &&
                   (Pace == 0.0 || Simulation->TargetTimePerSecond() == Pace);
        };
        QVERIFY(Runs(TIntegratorKind::Euler, 1.0, 0.0));
        Simulation->LoadExample("scenarios/Trojaner.xgs");
        QVERIFY(Runs(TIntegratorKind::Yoshida4, 187000.0, 1e8));
        Simulation->LoadDefaultScenario();
        QVERIFY(Runs(TIntegratorKind::Euler, 1.0, 0.0));
        Simulation->Undo(); // the example again, with its settings
        QVERIFY(Runs(TIntegratorKind::Yoshida4, 187000.0, 1e8));
        Simulation->Undo(); // the start's bodies, with the person's own
        QCOMPARE(Names(System()), (std::vector<std::string>{"A", "B"}));
        QVERIFY(Runs(TIntegratorKind::Euler, 1.0, 0.0));
        Simulation->Redo();
        QVERIFY(Runs(TIntegratorKind::Yoshida4, 187000.0, 1e8));

        // The person's own, chosen while the example runs: the next
        // scenario without settings runs with them.
        Simulation->SetMethod(TIntegratorKind::Leapfrog);
        Simulation->EndTimePerSecond();
        Simulation->SetTimeStep(3.0);
        Simulation->GenerateCube({1e9, 1e8, 1e29, 1e25, 1e9, 0.0, 8});
        QVERIFY(Runs(TIntegratorKind::Leapfrog, 3.0, 0.0));
        // ... and the step buttons change them while they are in force.
        Driver->RunSteps(1);
        Simulation->Faster();
        QCOMPARE(Simulation->OwnSettings().TimeStep, 3.0 / 0.8);

        // A reset returns to the example with its settings, and a reset
        // to bodies without any to the person's own.
        Simulation->LoadExample("scenarios/Doppelstern.xgs");
        Simulation->OpenScenario("solsys.xgs"); // keeps the reset point
        QVERIFY(Runs(TIntegratorKind::Leapfrog, 3.0 / 0.8, 0.0));
        Simulation->Reset();
        QVERIFY(Runs(TIntegratorKind::Ias15, 3600.0, 1e6));
        QCOMPARE(System().GetCount(), 3);
        Simulation->GenerateSpiral({1e9, 1e8, 1e29, 1e25, 1e9, 1e3, 12});
        Simulation->Reset();
        QVERIFY(Runs(TIntegratorKind::Leapfrog, 3.0 / 0.8, 0.0));
    }

    // Undoing a step inside one scenario leaves what runs alone: the
    // person's change of the step outlives a deleted body's return.
    void UndoWithinAScenarioKeepsTheSettings()
    {
        Simulation->LoadExample("scenarios/Trojaner.xgs");
        Simulation->Driver()->SetTimeStep(5000.0);
        Simulation->SelectBody(0, false);
        Simulation->DeleteSelectedBody();
        Simulation->Undo();
        QCOMPARE(Simulation->Driver()->GetRequestedTimeStep(), 5000.0);
    }

    // A file with settings opens as an example loads: the reset point, at
    // time 0, nothing selected, fitted; one without them keeps all of that.
    void OpeningAFileWithSettingsStartsItAfresh()
    {
        QSignalSpy Fit(Simulation, &TSimulation::FitRequested);
        Simulation->Driver()->SetElapsedTime(5.0);
        Simulation->SelectBody(1, false);
        Simulation->OpenScenario("solsys.xgs");
        QCOMPARE(Simulation->Driver()->GetElapsedTime(), 5.0);
        QCOMPARE(Simulation->SelectedBody(), 1);
        QCOMPARE(Fit.size(), 0);

        Simulation->OpenScenario("scenarios/Pythagoras.xgs");
        QCOMPARE(Simulation->Driver()->GetElapsedTime(), 0.0);
        QCOMPARE(Simulation->SelectedBody(), -1);
        QCOMPARE(Fit.size(), 1);
        QCOMPARE(Simulation->Method(), TIntegratorKind::Ias15);
        Simulation->Driver()->SetElapsedTime(7.0);
        Simulation->Reset();
        QCOMPARE(System().GetCount(), 3);
        QCOMPARE(Simulation->Method(), TIntegratorKind::Ias15);
    }

    // Save writes the settings in force, whatever the file opened said;
    // the start's settings write none, so such a file keeps its bytes.
    void SaveWritesTheSettingsInForce()
    {
        const QString Folder = QDir::temp().filePath(QStringLiteral("kelvara-save-settings-%1").arg(getpid()));
        QDir().mkpath(Folder);
        const std::string File = QDir(Folder).filePath(QStringLiteral("saved.xgs")).toStdString();
        const auto Root = [&File] {
            QFile In(QString::fromStdString(File));
            In.open(QIODevice::ReadOnly);
            const QByteArray Text = In.readAll();
            const qsizetype From = Text.indexOf("<gsystem");
            return QString::fromUtf8(Text.mid(From, Text.indexOf('>', From) - From + 1));
        };
        Simulation->SaveScenario(File);
        QCOMPARE(Root(), QStringLiteral("<gsystem name=\"GSystem\">"));

        Simulation->LoadExample("scenarios/Trojaner.xgs");
        Simulation->SetMethod(TIntegratorKind::Ias15);
        Simulation->SetTolerance(1e-10);
        Simulation->EndTimePerSecond();
        Simulation->SetTimeStep(100.0);
        Simulation->SaveScenario(File);
        // The example's largest step for the adaptive method stays in force.
        QCOMPARE(Root(), QStringLiteral("<gsystem integrator=\"ias15\" maxstep=\"30000000\" name=\"GSystem\" "
                                        "timestep=\"100\" tolerance=\"1E-10\">"));
        QDir(Folder).removeRecursively();
    }

    // The whole scenario goes into the autosave and comes back from it.
    void AutosaveCarriesTheScenario()
    {
        Simulation->LoadExample("scenarios/Trojaner.xgs");
        Simulation->OpenScenario("solsys.xgs");
        Simulation->Driver()->SetElapsedTime(42.0);
        Simulation->Driver()->Republish();
        const TSessionCopy Copy = Simulation->CopyForAutosave();
        QVERIFY(Copy.Scenario);
        QCOMPARE(Copy.Scenario->Backup.size(), std::size_t{14});
        QVERIFY(Copy.Scenario->OwnInForce);
        QCOMPARE(Copy.Scenario->BackupSettings.Integrator, TIntegratorKind::Yoshida4);
        TCheckpoint Last = ParseCheckpoint(CheckpointBytes(Copy.Bodies, Copy.State, &*Copy.Scenario), "autosave");

        // Another session: the person's own differ, the bodies are others.
        Simulation->SetMethod(TIntegratorKind::Leapfrog);
        Simulation->GenerateCube({1e9, 1e8, 1e29, 1e25, 1e9, 0.0, 8});
        Simulation->RestoreSession(Last);
        QCOMPARE(System().GetCount(), 10);
        QCOMPARE(Simulation->Driver()->GetElapsedTime(), 42.0);
        QCOMPARE(Simulation->Method(), TIntegratorKind::Euler);
        QCOMPARE(Simulation->OwnSettings().Integrator, TIntegratorKind::Euler);
        Simulation->Reset();
        QCOMPARE(System().GetCount(), 14);
        QCOMPARE(Simulation->Method(), TIntegratorKind::Yoshida4);
        QCOMPARE(Simulation->Driver()->GetRequestedTimeStep(), 187000.0);

        // An older autosave: no scenario, but what its steps ran with.
        Last.Scenario.reset();
        Last.State.Method = TIntegratorKind::Leapfrog;
        Last.State.TimeStep = 250.0;
        Simulation->RestoreSession(Last);
        QCOMPARE(System().GetCount(), 10);
        QCOMPARE(Simulation->Method(), TIntegratorKind::Leapfrog);
        QCOMPARE(Simulation->Driver()->GetRequestedTimeStep(), 250.0);
    }

    // The step in use and the method, for any method but the default.
    void StatusLinesNameTheMethod()
    {
        TGSystemThread* Driver = Simulation->Driver();
        TOverlaySwitches Show;
        Simulation->SetOverlay(Show);
        Driver->SetTimeStep(0.5);
        Driver->RunSteps(1);
        QCOMPARE(Simulation->StatusLines().at(1), QStringLiteral("Genauigkeit(sec): 0.50"));
        QCOMPARE(Simulation->StatusLines().size(), 6);
        Simulation->SetMethod(TIntegratorKind::Ias15);
        Driver->SetTimeStep(1.25e-3);
        Driver->RunSteps(1);
        const QStringList Lines = Simulation->StatusLines();
        QCOMPARE(Lines.size(), 7);
        QCOMPARE(Lines.at(1), QStringLiteral("Genauigkeit(sec): 0.00125"));
        QCOMPARE(Lines.at(2), QStringLiteral("Verfahren: IAS15 (adaptiv)"));
        QVERIFY(Lines.at(3).startsWith(QStringLiteral("Berechnungen/sec: ")));

        // The forces in use, from the driver.
        Simulation->SetForces(TForceKind::Tree);
        Simulation->SetTheta(0.7);
        const QStringList TreeLines = Simulation->StatusLines();
        QCOMPARE(TreeLines.size(), 8);
        QCOMPARE(TreeLines.at(3), QString::fromUtf8("Kräfte: genähert (θ = 0.7)"));
        Simulation->SetForces(TForceKind::Exact);
        QCOMPARE(Simulation->StatusLines().size(), 7);
    }

    // Paced by the time limit, a fixed-step method's rate is its steps
    // counted and its step line the step asked for: the last step before
    // the limit is shortened (25 s at 10 s a step: 10, 10 and 5), which
    // neither divides the interval's time nor is the step in use.
    void PacedRatesCountTheSteps()
    {
        TGSystemThread* Driver = Simulation->Driver();
        TOverlaySwitches Show;
        Simulation->SetOverlay(Show);
        Simulation->SetMethod(TIntegratorKind::Leapfrog);
        Simulation->SetTimeStep(10.0);
        Simulation->HoldTimePerSecond(25.0);
        Simulation->Measure();
        Simulation->Run();
        Simulation->AdvancePace(1.0);
        QTRY_COMPARE(Driver->GetElapsedTime(), 25.0);
        QTRY_COMPARE(Driver->GetTimeStep(), 5.0);
        Simulation->Measure();
        QCOMPARE(Simulation->Rates().CalcsPerSecond, 3.0);
        QCOMPARE(Simulation->Rates().BridgedTime, 25.0);
        const QStringList Lines = Simulation->StatusLines();
        QCOMPARE(Lines.at(1), QStringLiteral("Genauigkeit(sec): 10.00"));
        QCOMPARE(Lines.at(3), QStringLiteral("Berechnungen/sec: 3"));
        Simulation->Pause();
    }

    // After an undo the editor is told the selected body's values as they
    // are again, and that it is gone when the undo removed it.
    void UndoShowsTheSelectedBodyAgain()
    {
        QSignalSpy Picked(Simulation, &TSimulation::BodyPicked);
        QSignalSpy Gone(Simulation, &TSimulation::SelectedBodyDeleted);
        Simulation->SelectBody(0, false);
        QCOMPARE(Simulation->EditSelectedBody({"A", 9.0, 1.0}), TEditOutcome::Edited);
        Simulation->Undo();
        QCOMPARE(Picked.size(), 1);
        const auto Body = Picked.at(0).at(0).value<TBodyValues>();
        QCOMPARE(Body.Name, std::string("A"));
        QCOMPARE(Body.Mass, 4.0);
        QCOMPARE(Gone.size(), 0);
        Simulation->GenerateCube({1e9, 1e8, 1e29, 1e25, 1e9, 0.0, 1});
        Simulation->SelectBody(1, false);
        Simulation->Undo(); // the two bodies again: body 1 is B
        QCOMPARE(Picked.size(), 2);
        Simulation->Redo(); // one body: the selection is past the end
        QCOMPARE(Gone.size(), 1);
    }

    // Right after an example loads, before its first step, the step line
    // shows the example's step, not the one of the scenario before it.
    void TheStepLineShowsANewStepAtOnce()
    {
        TOverlaySwitches Show;
        Simulation->SetOverlay(Show);
        Simulation->Driver()->RunSteps(1); // a step of a second in effect
        Simulation->LoadExample("scenarios/Pythagoras.xgs");
        QCOMPARE(Simulation->StatusLines().at(1), QStringLiteral("Genauigkeit(sec): 1000000000.00"));
    }

    // A start that waits for a question steps nothing until Run.
    void AParkedStartWaitsForRun()
    {
        TSimulation Waiting(TDriverStart::Parked);
        QVERIFY(Waiting.Parked());
        QTest::qWait(100);
        QCOMPARE(Waiting.Driver()->GetStepCount(), std::uint64_t{0});
        Waiting.Run();
        QTRY_VERIFY(Waiting.Driver()->GetStepCount() > 0);
    }

    void ThreadCountReachesTheDriver()
    {
        QSignalSpy Set(Simulation, &TSimulation::ThreadCountChanged);
        Simulation->SetThreadCount(3);
        QCOMPARE(Simulation->Driver()->GetThreadCount(), 3);
        QCOMPARE(Set.size(), 1);
    }
};

KELVARA_QTEST_MAIN(SimulationTest)
#include "SimulationTest.moc"
