// The main window with its real driver: components, the one-second
// measurement, the toolbar commands, the paint and the error handling.
#include "tests/simulator/MainWindowFixture.h"
#include "tests/simulator/TestMain.h"

namespace {

// A widget whose every event handler fails.
class TFailingWidget : public QObject {
public:
    bool event(QEvent*) override { throw std::runtime_error("Datei \"x.xgs\" kaputt"); }
};

} // namespace

class MainWindowTest : public TMainWindowFixture {
    Q_OBJECT
private slots:
    void ToolbarButtons_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<int>("X");
        const char* Order[] = {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4",  "BitBtn5",
                               "BitBtn6", "BitBtn7", "BitBtn9", "BitBtn10", "BitBtn8"};
        for (int i = 0; i < 10; ++i)
            QTest::newRow(Order[i]) << QString::fromLatin1(Order[i]) << 32 * i;
    }
    void ToolbarButtons()
    {
        QFETCH(QString, Name);
        QFETCH(int, X);
        auto* Button = SimulatorWindow->findChild<QPushButton*>(Name);
        QVERIFY(Button);
        QCOMPARE(Button->parentWidget(), SimulatorWindow->ButtonBar);
        QCOMPARE(Button->geometry(), QRect(X, 0, 32, 32));
        QCOMPARE(Button->iconSize(), QSize(24, 24));
        QVERIFY(Button->text().isEmpty());
        QVERIFY(Button->toolTip().isEmpty());
        QVERIFY(Button->isEnabled());
        QVERIFY(!Button->isCheckable());
        // Drawn for the screen's scale, not enlarged from a small picture.
        for (qreal Scale : {1.0, 2.0, 3.0}) {
            const QPixmap Picture = Button->icon().pixmap(QSize(24, 24), Scale);
            QCOMPARE(Picture.size(), QSize(24, 24) * Scale);
            QCOMPARE(Picture.devicePixelRatio(), Scale);
        }
    }

    void WindowAndComponents()
    {
        QCOMPARE(SimulatorWindow->objectName(), QStringLiteral("Form1"));
        QCOMPARE(SimulatorWindow->windowTitle(), QStringLiteral("Kelvara"));
        QVERIFY(!SimulatorWindow->windowIcon().isNull());
        QCOMPARE(SimulatorWindow->size(), QSize(640, 480));
        QCOMPARE(SimulatorWindow->ButtonBar->geometry(), QRect(0, 0, 640, 32));
        QCOMPARE(SimulatorWindow->ViewBox->geometry(), QRect(0, 32, 640, 448));
        for (const char* Name : {"Panel1", "PaintBox1", "Timer1", "Timer2", "OpenDialog1", "SaveDialog1"})
            QVERIFY2(SimulatorWindow->findChild<QObject*>(QLatin1String(Name)), Name);
        QCOMPARE(SimulatorWindow->RepaintTimer->interval(), 100);
        QCOMPARE(SimulatorWindow->MeasureTimer->interval(), 1000);
        for (QFileDialog* Dialog : {SimulatorWindow->OpenDialog, SimulatorWindow->SaveDialog}) {
            QCOMPARE(Dialog->nameFilters(), QStringList{QStringLiteral("GSystem-XML-File (*.xgs)")});
            QCOMPARE(Dialog->defaultSuffix(), QStringLiteral("xgs"));
            QCOMPARE(Dialog->fileMode(), QFileDialog::AnyFile);
        }
        QCOMPARE(SimulatorWindow->SaveDialog->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(SimulatorWindow->SaveDialog->testOption(QFileDialog::DontConfirmOverwrite));
        QVERIFY(!SettingsWindow->isVisible());
        QVERIFY(!DataTableWindow->isVisible());
    }

    // Until a file has been opened, the open dialog shows the examples
    // ("scenarios" beside the default scenario in the working folder here).
    void OpenDialogStartsAmongTheExamples()
    {
        const QDir Examples(Folder.filePath(QStringLiteral("scenarios")));
        QVERIFY(QDir(Folder.path()).mkpath(QStringLiteral("scenarios")));
        QVERIFY(QFile::copy(QStringLiteral(KELVARA_DATA_DIR "/scenarios/Doppelstern.xgs"),
                            Examples.filePath(QStringLiteral("Doppelstern.xgs"))));
        // A scenario of the person's own beside it.
        QVERIFY(QFile::copy(QStringLiteral(KELVARA_DATA_DIR "/scenarios/Doppelstern.xgs"),
                            Examples.filePath(QStringLiteral("Mein System.xgs"))));
        DestroyWindows();
        CreateWindows();
        QCOMPARE(QDir(SimulatorWindow->OpenDialog->directory()).canonicalPath(), Examples.canonicalPath());
        // So does the settings window's list: a shipped example by its
        // title, the person's by its file name.
        QCOMPARE(SettingsWindow->ExampleBox->count(), 2);
        QCOMPARE(SettingsWindow->ExampleBox->itemText(0), QStringLiteral("Planet um einen Doppelstern"));
        QCOMPARE(SettingsWindow->ExampleBox->itemData(0, Qt::ToolTipRole).toString(),
                 QStringLiteral("Doppelstern.xgs"));
        QCOMPARE(SettingsWindow->ExampleBox->itemText(1), QStringLiteral("Mein System"));
        QCOMPARE(SettingsWindow->ExampleBox->itemData(1, Qt::ToolTipRole).toString(),
                 QStringLiteral("Mein System.xgs"));
        QVERIFY(QDir(Examples).removeRecursively());
    }

    void StartsRunningOnTheDefaultScenario()
    {
        QVERIFY(!IsPaused());
        QCOMPARE(Driver()->GetThreadCount(), 0);
        QCOMPARE(Driver()->GetTimeStep(), 1.0);
        QCOMPARE(Simulation->View().Scale, 100.0);
        QCOMPARE(Simulation->View().Selected, -1);
        QCOMPARE(Simulation->View().OffsetX, 0);
        QVERIFY(!Simulation->ConstantTimePerSecond());
        QCOMPARE(Simulation->TargetTimePerSecond(), 0.0);
        QCOMPARE(Simulation->Rates().LastElapsed, 0.0);
        QCOMPARE(Simulation->Rates().CalcsPerSecond, 0.0);
        Driver()->Pause(false, false);
        QCOMPARE(System().GetCount(), DefaultBodies);
        QCOMPARE(System().Backup.Count(), DefaultBodies);
    }

    void Timer2Measures_data()
    {
        QTest::addColumn<double>("TimeStep");
        QTest::addColumn<bool>("Constant");
        QTest::addColumn<double>("Bridged");
        QTest::addColumn<double>("Calcs");
        QTest::addColumn<double>("NextStep");
        // Ten steps during the "second" before the tick.
        QTest::newRow("1 s steps") << 1.0 << false << 10.0 << 10.0 << 1.0;
        QTest::newRow("half second steps") << 0.5 << false << 5.0 << 10.0 << 0.5;
        // 7200 simulated seconds per second at 10 steps per second: 720 s steps.
        QTest::newRow("constant mode re-sizes the step") << 0.5 << true << 5.0 << 10.0 << 720.0;
        QTest::newRow("step 0 gives rate 0, no re-sizing") << 0.0 << true << 0.0 << 0.0 << 0.0;
    }
    void Timer2Measures()
    {
        QFETCH(double, TimeStep);
        QFETCH(bool, Constant);
        QFETCH(double, Bridged);
        QFETCH(double, Calcs);
        QFETCH(double, NextStep);
        QTest::mouseClick(SimulatorWindow->ResetButton, Qt::LeftButton); // paused at elapsed 0
        SimulatorWindow->OnMeasureTimer();                               // the tick across the reset measures nothing
        Driver()->SetTimeStep(TimeStep);
        Driver()->RunSteps(10);
        SetPace(Constant, 7200.0);
        Simulation->ForceLastMeasure(0.0);
        SimulatorWindow->OnMeasureTimer();
        QCOMPARE(Simulation->Rates().PrevElapsed, 0.0);
        QCOMPARE(Simulation->Rates().LastElapsed, 10 * TimeStep);
        QCOMPARE(Simulation->Rates().BridgedTime, Bridged);
        QCOMPARE(Simulation->Rates().CalcsPerSecond, Calcs);
        QCOMPARE(DataTableWindow->Table->rowCount(), DefaultBodies); // the table is refreshed on every tick
        Driver()->RunSteps(1);
        QCOMPARE(Driver()->GetTimeStep(), NextStep);

        // A tick while paused measures nothing and leaves the step alone.
        Simulation->ForceLastMeasure(Driver()->GetElapsedTime());
        SimulatorWindow->OnMeasureTimer();
        QCOMPARE(Simulation->Rates().BridgedTime, 0.0);
        QCOMPARE(Simulation->Rates().CalcsPerSecond, 0.0);
        Driver()->RunSteps(1);
        QCOMPARE(Driver()->GetTimeStep(), NextStep);
    }

    // A tick across a jump of the simulated time (a reset, an open, an
    // example, an undo) takes no rate from it: the rates shown stay as they
    // were, never negative, and the next tick measures again.
    void NoRateAcrossAJump_data()
    {
        QTest::addColumn<QString>("Way");
        for (const char* Way : {"reset", "open", "example", "undo"})
            QTest::newRow(Way) << QString::fromLatin1(Way);
    }
    void NoRateAcrossAJump()
    {
        QFETCH(QString, Way);
        const QDir Examples(Folder.filePath(QStringLiteral("scenarios")));
        if (Way == "example") {
            // The list is filled when the window is made.
            QVERIFY(QDir(Folder.path()).mkpath(QStringLiteral("scenarios")));
            QVERIFY(QFile::copy(QStringLiteral(KELVARA_DATA_DIR "/scenarios/Doppelstern.xgs"),
                                Examples.filePath(QStringLiteral("Doppelstern.xgs"))));
            DestroyWindows();
            CreateWindows();
        }
        TModalCatcher Catcher;
        Catcher.FileName = QStringLiteral("solsys.xgs");
        Simulation->Pause();
        Driver()->SetTimeStep(3600.0);
        Driver()->RunSteps(10);
        SimulatorWindow->OnMeasureTimer();
        Driver()->RunSteps(10);
        SimulatorWindow->OnMeasureTimer();
        QCOMPARE(Simulation->Rates().CalcsPerSecond, 10.0);
        QCOMPARE(Simulation->Rates().BridgedTime, 36000.0);
        if (Way == "undo") {
            Simulation->DeleteSelectedBody(); // nothing selected: records nothing
            Simulation->SelectBody(0, false);
            Simulation->DeleteSelectedBody();
            Driver()->RunSteps(5);
        }
        Driver()->SetElapsedTime(1e9); // far ahead, so a reset jumps back
        if (Way == "reset") {
            QTest::mouseClick(SimulatorWindow->ResetButton, Qt::LeftButton);
        } else if (Way == "open") {
            QTest::mouseClick(SimulatorWindow->OpenButton, Qt::LeftButton);
        } else if (Way == "example") {
            const int Entry = SettingsWindow->ExampleBox->findData(QStringLiteral("Doppelstern.xgs"), Qt::ToolTipRole);
            QVERIFY(Entry >= 0);
            SettingsWindow->ExampleBox->setCurrentIndex(Entry);
            emit SettingsWindow->ExampleBox->activated(Entry);
            QVERIFY(QDir(Examples).removeRecursively());
            // The rates of the fixed step are this case's, not the example's
            // paced adaptive method.
            Simulation->SetMethod(TIntegratorKind::Euler);
            Simulation->EndTimePerSecond();
        } else {
            Simulation->Undo();
        }
        QVERIFY(Catcher.Messages.isEmpty());
        SimulatorWindow->OnMeasureTimer();
        QCOMPARE(Simulation->Rates().CalcsPerSecond, 10.0);
        QCOMPARE(Simulation->Rates().BridgedTime, 36000.0);
        Driver()->RunSteps(4);
        SimulatorWindow->OnMeasureTimer();
        QCOMPARE(Simulation->Rates().CalcsPerSecond, 4.0);
        QCOMPARE(Simulation->Rates().BridgedTime, 4 * 3600.0);
    }

    void StepButtons_data()
    {
        QTest::addColumn<bool>("Constant");
        QTest::addColumn<double>("Rate");
        QTest::addColumn<bool>("Faster");
        QTest::addColumn<double>("StepFactor");
        QTest::addColumn<double>("TargetFactor");
        QTest::newRow("slower step") << false << 10.0 << false << 0.8 << 1.0;
        QTest::newRow("faster step") << false << 10.0 << true << 1.25 << 1.0;
        QTest::newRow("constant mode: slower target") << true << 10.0 << false << 1.0 << 0.8;
        QTest::newRow("constant mode: faster target") << true << 10.0 << true << 1.0 << 1.25;
        // Paused, the last rate is 0: the buttons act on the step itself.
        QTest::newRow("constant mode, rate 0: slower step") << true << 0.0 << false << 0.8 << 1.0;
        QTest::newRow("constant mode, rate 0: faster step") << true << 0.0 << true << 1.25 << 1.0;
    }
    void StepButtons()
    {
        QFETCH(bool, Constant);
        QFETCH(double, Rate);
        QFETCH(bool, Faster);
        QFETCH(double, StepFactor);
        QFETCH(double, TargetFactor);
        QTest::mouseClick(SimulatorWindow->PauseButton, Qt::LeftButton);
        Driver()->SetTimeStep(2.0);
        Driver()->RunSteps(1);
        SetPace(Constant, 3600.0);
        Simulation->ForceRates(Rate, Simulation->Rates().BridgedTime);
        QTest::mouseClick(Faster ? SimulatorWindow->FasterButton : SimulatorWindow->SlowerButton, Qt::LeftButton);
        QCOMPARE(Simulation->TargetTimePerSecond(), 3600.0 * TargetFactor);
        // While paused the new step waits for the next step; a tick that
        // measures no progress does not override it.
        Simulation->ForceLastMeasure(Driver()->GetElapsedTime());
        SimulatorWindow->OnMeasureTimer();
        Driver()->RunSteps(1);
        QCOMPARE(Driver()->GetTimeStep(), 2.0 * StepFactor);
    }

    void StepButtonsCompound()
    {
        QTest::mouseClick(SimulatorWindow->PauseButton, Qt::LeftButton);
        Driver()->SetTimeStep(2.0);
        Driver()->RunSteps(1);
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(SimulatorWindow->SlowerButton, Qt::LeftButton);
            Driver()->RunSteps(1);
        }
        QCOMPARE(Driver()->GetTimeStep(), 2.0 * 0.8 * 0.8 * 0.8);
        QTest::mouseClick(SimulatorWindow->FasterButton, Qt::LeftButton);
        Driver()->RunSteps(1);
        QVERIFY(std::abs(Driver()->GetTimeStep() - 2.0 * 0.8 * 0.8) < 1e-15);
    }

    // The title says "(pausiert)" for as long as the driver is parked,
    // whatever parked it; the one-second tick keeps it so even when it still
    // measures the steps made before the pause (or a negative time after a
    // reset), and only the run button clears it.
    void PauseShowsInTheTitle_data()
    {
        QTest::addColumn<QString>("Way");
        for (const char* Way : {"pause button", "reset button", "open cancelled", "save cancelled", "Sonnensystem",
                                "Wuerfel", "Spirale", "refused number", "failed step"})
            QTest::newRow(Way) << QString::fromLatin1(Way);
    }
    void PauseShowsInTheTitle()
    {
        QFETCH(QString, Way);
        const QString Paused = QStringLiteral("Kelvara (pausiert)");
        TModalCatcher Catcher;
        SettingsWindow->CountEdit->setText(QStringLiteral("30"));
        // A tick that measured progress, then more steps before the pause.
        QTRY_VERIFY(Driver()->GetElapsedTime() > 0.0);
        SimulatorWindow->OnMeasureTimer();
        const double Measured = Simulation->Rates().LastElapsed;
        QTRY_VERIFY(Driver()->GetElapsedTime() > Measured);
        QCOMPARE(SimulatorWindow->windowTitle(), QStringLiteral("Kelvara"));

        if (Way == "pause button") {
            QTest::mouseClick(SimulatorWindow->PauseButton, Qt::LeftButton);
        } else if (Way == "reset button") {
            QTest::mouseClick(SimulatorWindow->ResetButton, Qt::LeftButton);
        } else if (Way == "open cancelled") {
            QTest::mouseClick(SimulatorWindow->OpenButton, Qt::LeftButton);
        } else if (Way == "save cancelled") {
            QTest::mouseClick(SimulatorWindow->SaveButton, Qt::LeftButton);
        } else if (Way == "Sonnensystem") {
            QTest::mouseClick(SettingsWindow->SolarSystemButton, Qt::LeftButton);
        } else if (Way == "Wuerfel") {
            QTest::mouseClick(SettingsWindow->CubeButton, Qt::LeftButton);
        } else if (Way == "Spirale") {
            QTest::mouseClick(SettingsWindow->SpiralButton, Qt::LeftButton);
        } else if (Way == "refused number") {
            SettingsWindow->CountEdit->setText(QStringLiteral("zehn"));
            QTest::mouseClick(SettingsWindow->CubeButton, Qt::LeftButton);
            QCOMPARE(Catcher.Messages, QStringList{QStringLiteral("\"zehn\" is an invalid integer")});
        } else if (Way == "failed step") {
            Driver()->SetThreadCount(2);
            static TDriverTestHooks Hooks; // outlives the window's driver
            Driver()->SetTestHooks(&Hooks);
            Hooks.FailWorker = 1;
            QTRY_VERIFY(!Driver()->LastError().empty());
        }
        QVERIFY(IsPaused());
        QVERIFY(Simulation->Rates().LastElapsed != Driver()->GetElapsedTime());
        SimulatorWindow->OnMeasureTimer();
        QVERIFY(Simulation->Rates().BridgedTime != 0.0);
        QCOMPARE(SimulatorWindow->windowTitle(), Paused);
        SimulatorWindow->OnMeasureTimer();
        QCOMPARE(SimulatorWindow->windowTitle(), Paused);

        QTest::mouseClick(SimulatorWindow->RunButton, Qt::LeftButton);
        QVERIFY(!IsPaused());
        QCOMPARE(SimulatorWindow->windowTitle(), QStringLiteral("Kelvara"));
        SimulatorWindow->OnMeasureTimer();
        QCOMPARE(SimulatorWindow->windowTitle(), QStringLiteral("Kelvara"));
    }

    void CancelledDialogLeavesPaused_data()
    {
        QTest::addColumn<bool>("Save");
        QTest::newRow("open") << false;
        QTest::newRow("save") << true;
    }
    void CancelledDialogLeavesPaused()
    {
        QFETCH(bool, Save);
        TModalCatcher Catcher;
        QTest::mouseClick(Save ? SimulatorWindow->SaveButton : SimulatorWindow->OpenButton, Qt::LeftButton);
        QCOMPARE(Catcher.FileDialogs, 1);
        QVERIFY(Catcher.Messages.isEmpty());
        QVERIFY(IsPaused());
        QCOMPARE(System().GetCount(), DefaultBodies);
    }

    void SaveWritesTheRootNameGSystem()
    {
        TModalCatcher Catcher;
        Catcher.FileName = Folder.filePath("saved"); // the dialog adds ".xgs"
        QTest::mouseClick(SimulatorWindow->SaveButton, Qt::LeftButton);
        QVERIFY(Catcher.Messages.isEmpty());
        QVERIFY(IsPaused());
        QFile Saved(Folder.filePath("saved.xgs"));
        QVERIFY(Saved.open(QIODevice::ReadOnly));
        const QByteArray Text = Saved.readAll();
        QVERIFY(Text.contains("<gsystem name=\"GSystem\""));
        QCOMPARE(Text.count("<masseobj"), DefaultBodies);
    }

    // Open replaces the bodies only: the backup and the view stay, and the
    // reset returns to the backup, not to the opened file.
    void OpenKeepsBackupAndResetRestoresIt()
    {
        {
            TGSystem Two;
            AddBody(Two, "Eins", 0, 0);
            AddBody(Two, "Zwei", AstronomicalUnit, 0);
            SaveToXML(Two, Folder.filePath("two.xgs").toStdString(), "Zwei");
        }
        Simulation->PanBy(12 - Simulation->View().OffsetX, 0);
        Simulation->SetScale(50.0);
        SettingsWindow->DiameterZoomSlider->setValue(40);
        Simulation->SetDiameterZoom(40.0);
        TModalCatcher Catcher;
        Catcher.FileName = Folder.filePath("two.xgs");
        QTest::mouseClick(SimulatorWindow->OpenButton, Qt::LeftButton);
        QVERIFY(Catcher.Messages.isEmpty());
        QVERIFY(IsPaused());
        QCOMPARE(System().GetCount(), 2);
        QCOMPARE(System().GetObject(1)->Name, std::string("Zwei"));
        QCOMPARE(System().Backup.Count(), DefaultBodies);
        QCOMPARE(Simulation->View().OffsetX, 12);
        QCOMPARE(Simulation->View().Scale, 50.0);

        Simulation->SelectBody(1, false);
        const double Opened = Driver()->GetElapsedTime();
        QTest::mouseClick(SimulatorWindow->RunButton, Qt::LeftButton);
        QTRY_VERIFY(Driver()->GetElapsedTime() > Opened); // the opened bodies step on
        QTest::mouseClick(SimulatorWindow->ResetButton, Qt::LeftButton);
        QVERIFY(IsPaused());
        QCOMPARE(Driver()->GetElapsedTime(), 0.0);
        QCOMPARE(System().GetCount(), DefaultBodies);
        QCOMPARE(System().GetObject(0)->Name, std::string("Sonne"));
        QCOMPARE(Simulation->View().OffsetX, 0);
        QCOMPARE(Simulation->View().OffsetY, 0);
        QCOMPARE(Simulation->View().Scale, 100.0);
        QCOMPARE(Simulation->View().Selected, -1);
        QCOMPARE(Simulation->View().DiameterZoom, 1.0);
        QCOMPARE(SettingsWindow->DiameterZoomSlider->value(), 40); // the slider keeps its place
    }

    void OpenUnreadableFileShowsTheError_data()
    {
        QTest::addColumn<QByteArray>("Content"); // empty: the file does not exist
        QTest::newRow("missing file") << QByteArray();
        QTest::newRow("not well-formed") << QByteArray("<gsystem><masseobj></gsystem>");
    }
    void OpenUnreadableFileShowsTheError()
    {
        QFETCH(QByteArray, Content);
        const QString Path = Folder.filePath(QStringLiteral("broken.xgs"));
        QFile::remove(Path);
        if (!Content.isEmpty()) {
            QFile File(Path);
            QVERIFY(File.open(QIODevice::WriteOnly));
            File.write(Content);
        }
        TModalCatcher Catcher;
        Catcher.FileName = Path;
        QTest::mouseClick(SimulatorWindow->OpenButton, Qt::LeftButton);
        QCOMPARE(Catcher.Boxes, QStringList{QStringLiteral("ErrorBox")});
        QVERIFY2(Catcher.Messages[0].contains(QStringLiteral("broken.xgs")), qPrintable(Catcher.Messages[0]));
        QVERIFY(IsPaused());
        QCOMPARE(System().GetCount(), DefaultBodies);
        QCOMPARE(SimulatorWindow->windowTitle(), QStringLiteral("Kelvara (pausiert)"));
    }

    void AboutBox()
    {
        TModalCatcher Catcher;
        QTest::mouseClick(SimulatorWindow->AboutButton, Qt::LeftButton);
        QCOMPARE(Catcher.Messages, QStringList{AboutText()});
        const QStringList Lines = AboutText().split(QStringLiteral("\r\n"));
        QCOMPARE(Lines.size(), 4);
        QCOMPARE(Lines[0], QStringLiteral("Kelvara Gravitationssimulator"));
        QCOMPARE(Lines[1], QStringLiteral("Version 0.1.0 auf Windows 64 Bit"));
    }

    // Closing the settings or the table window only hides it: the same
    // window comes back with its controls as they were, and the main window
    // and its driver go on.
    void ShowsTheOtherWindows()
    {
        const QPointer<TSettingsWindow> Settings = SettingsWindow;
        const QPointer<TDataTableWindow> Table = DataTableWindow;
        QTest::mouseClick(SimulatorWindow->SettingsButton, Qt::LeftButton);
        QVERIFY(SettingsWindow->isVisible());
        QTest::mouseClick(SimulatorWindow->DataTableButton, Qt::LeftButton);
        QVERIFY(DataTableWindow->isVisible());
        SettingsWindow->MassEdit->setText(QStringLiteral("4e20"));
        QVERIFY(SettingsWindow->close());
        QVERIFY(DataTableWindow->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(Settings && Table);
        QCOMPARE(SettingsWindow, Settings.data());
        QCOMPARE(DataTableWindow, Table.data());
        QVERIFY(!SettingsWindow->isVisible());
        QVERIFY(!DataTableWindow->isVisible());
        QVERIFY(SimulatorWindow->isVisible());
        QVERIFY(!IsPaused());
        QTest::mouseClick(SimulatorWindow->SettingsButton, Qt::LeftButton);
        QVERIFY(SettingsWindow->isVisible());
        QCOMPARE(SettingsWindow->MassEdit->text(), QStringLiteral("4e20"));
    }

    // The table window is refreshed while it has never been shown (when it
    // has no size of its own yet); showing it shows every row on screen
    // filled at once, not one row more at each later tick.
    void TableShownAfterTicksWhileHiddenIsFilledAtOnce()
    {
        UseBodies([](TGSystem& S) { MakeWindowCube(S, 100); });
        for (int Tick = 0; Tick < 3; ++Tick)
            SimulatorWindow->OnMeasureTimer();
        QTableWidget* Grid = DataTableWindow->Table;
        QCOMPARE(Grid->rowCount(), 100);
        QTest::mouseClick(SimulatorWindow->DataTableButton, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(DataTableWindow));
        const int Height = Grid->viewport()->height();
        int OnScreen = 0;
        for (; Grid->rowViewportPosition(OnScreen) < Height; ++OnScreen) {
            const QTableWidgetItem* Name = Grid->item(OnScreen, 0);
            QVERIFY2(Name, qPrintable(QStringLiteral("row %1 is empty").arg(OnScreen)));
            QCOMPARE(Name->text(), QStringLiteral("M%1").arg(OnScreen));
        }
        QVERIFY(OnScreen >= 10);
    }

    void StatusLinesFollowTheSwitches()
    {
        QTest::mouseClick(SimulatorWindow->ResetButton, Qt::LeftButton);
        Simulation->ForceRates(12.6, 1800.0);
        QCOMPARE(Simulation->StatusLines(),
                 (QStringList{QStringLiteral("Anzahl Objekte: 10"), QStringLiteral("Genauigkeit(sec): 1.00"),
                              QStringLiteral("Berechnungen/sec: 13"), QString::fromUtf8("Zeitüberbr.(h)/sec: 0.50"),
                              QStringLiteral("vergangene Tage: 0.00"),
                              QStringLiteral("Anzahl Threads: 1(Singlecore optimiert)")}));
        SettingsWindow->TimeStepCheck->setChecked(false);
        QCOMPARE(Simulation->StatusLines().at(1), QStringLiteral("Berechnungen/sec: 13"));
        Simulation->SelectBody(3, false);
        QCOMPARE(Simulation->StatusLines().mid(5),
                 (QStringList{QStringLiteral("--------------------------"), QStringLiteral("Name: Erde"),
                              QStringLiteral("Masse: 5.9722E24"), QStringLiteral("Radius: 6371000")}));
        SettingsWindow->DetailsCheck->setChecked(false);
        QCOMPARE(Simulation->StatusLines().size(), 5);
        for (QCheckBox* Box :
             {SettingsWindow->ObjectCountCheck, SettingsWindow->CalcsPerSecondCheck, SettingsWindow->BridgedTimeCheck,
              SettingsWindow->ElapsedDaysCheck, SettingsWindow->ThreadCountCheck})
            Box->setChecked(false);
        QVERIFY(Simulation->StatusLines().isEmpty());
    }

    // RepaintTimer paints at once, not at some later turn of the event loop.
    void Timer1RepaintsAtOnce()
    {
        struct TPaintCounter : QObject {
            int Paints = 0;
            bool eventFilter(QObject*, QEvent* Event) override
            {
                Paints += Event->type() == QEvent::Paint;
                return false;
            }
        } Counter;
        SimulatorWindow->ViewBox->installEventFilter(&Counter);
        SimulatorWindow->OnRepaintTimer();
        QCOMPARE(Counter.Paints, 1);
        SimulatorWindow->ViewBox->removeEventFilter(&Counter);
    }

    // The paint box shows the picture with the lines over it, and nothing
    // runs once the settings or table window is gone.
    void Paints()
    {
        UseBodies([](TGSystem& S) { AddBody(S, "Rot", 0, 0, DiameterForRadius(8), 0x0000FF); });
        SettingsWindow->ObjectCountCheck->setChecked(false);
        const QImage Shown = SimulatorWindow->ViewBox->grab().toImage();
        QCOMPARE(Shown.size(), QSize(640, 448));
        QCOMPARE(Shown.pixel(639, 447), qRgb(255, 255, 255));
        QCOMPARE(Shown.pixel(638, 446), qRgb(0, 0, 0));
        QCOMPARE(Shown.pixel(320, 224), qRgb(255, 0, 0));
        // The first status line is at the top.
        int White = 0;
        for (int x = 1; x < 100; ++x)
            for (int y = 1; y < 10; ++y)
                White += Shown.pixel(x, y) == qRgb(255, 255, 255);
        QVERIFY(White > 0);
    }

    // At exit the windows go in an order the platform chooses: once the
    // settings or the table window is gone, the timers and the paint of the
    // main window run on without it, and its button shows nothing.
    void RunsOnOnceAnotherWindowIsGone_data()
    {
        QTest::addColumn<bool>("Settings");
        QTest::newRow("settings window gone") << true;
        QTest::newRow("table window gone") << false;
    }
    void RunsOnOnceAnotherWindowIsGone()
    {
        QFETCH(bool, Settings);
        struct TPaintCounter : QObject {
            int Paints = 0;
            bool eventFilter(QObject*, QEvent* Event) override
            {
                Paints += Event->type() == QEvent::Paint;
                return false;
            }
        } Counter;
        QTRY_VERIFY(Driver()->GetElapsedTime() > 0.0);
        Simulation->ForceLastMeasure(-1.0);
        if (Settings) {
            delete SettingsWindow;
            SettingsWindow = nullptr;
        } else {
            delete DataTableWindow;
            DataTableWindow = nullptr;
        }
        SimulatorWindow->ViewBox->installEventFilter(&Counter);
        SimulatorWindow->OnRepaintTimer();
        QCOMPARE(Counter.Paints, 1);
        SimulatorWindow->OnMeasureTimer();
        QVERIFY(Simulation->Rates().LastElapsed > 0.0);
        SimulatorWindow->ViewBox->removeEventFilter(&Counter);
        QTest::mouseClick(Settings ? SimulatorWindow->SettingsButton : SimulatorWindow->DataTableButton,
                          Qt::LeftButton);
        for (QWidget* Window : QApplication::topLevelWidgets())
            QVERIFY(Window == SimulatorWindow || !Window->isVisible());
    }

    // A larger window gives a larger paint box; the centre point moves with
    // its middle and the scale stays.
    void ResizingKeepsTheScale()
    {
        UseBodies([](TGSystem& S) {
            AddBody(S, "Mitte", 0, 0, DiameterForRadius(3), 0x0000FF);
            AddBody(S, "Rand", PixelsToWorld(350), 0, DiameterForRadius(3), 0x00FF00);
        });
        SimulatorWindow->resize(800, 600);
        QTRY_COMPARE(SimulatorWindow->ViewBox->size(), QSize(800, 568));
        const QImage Shown = SimulatorWindow->ViewBox->grab().toImage();
        QCOMPARE(Shown.pixel(400, 284), qRgb(255, 0, 0));
        QCOMPARE(Shown.pixel(750, 284), qRgb(0, 255, 0)); // off the old 640-pixel box, on the new one
        QCOMPARE(Simulation->View().Scale, 100.0);
    }

    // An exception from any handler ends in one error dialog and the event
    // loop goes on.
    void ErrorsFromHandlersAreShown()
    {
        TModalCatcher Catcher;
        TFailingWidget Failing;
        QEvent Event(QEvent::User);
        QVERIFY(QApplication::sendEvent(&Failing, &Event));
        QCOMPARE(Catcher.Messages, QStringList{QStringLiteral("Datei \"x.xgs\" kaputt")});
        QCOMPARE(Catcher.Boxes, QStringList{QStringLiteral("ErrorBox")});
        // A handler failing while the dialog is open opens no second one.
        Catcher.WhileBoxOpen = [&] {
            QTest::ignoreMessage(QtWarningMsg, "Datei \"x.xgs\" kaputt");
            QApplication::sendEvent(&Failing, &Event);
        };
        QApplication::sendEvent(&Failing, &Event);
        QCOMPARE(Catcher.Messages.size(), 2);
        QTRY_VERIFY(!Catcher.WhileBoxOpen);
        // The loop goes on: a later error is shown again.
        QApplication::sendEvent(&Failing, &Event);
        QCOMPARE(Catcher.Messages.size(), 3);
    }

    void DriverErrorShownOnce()
    {
        Driver()->Pause(false, false);
        Driver()->SetThreadCount(2);
        static TDriverTestHooks Hooks; // outlives the window's driver
        Driver()->SetTestHooks(&Hooks);
        Hooks.FailWorker = 1;
        Driver()->RunSteps(1);
        QVERIFY(!Driver()->LastError().empty());
        TModalCatcher Catcher;
        SimulatorWindow->OnRepaintTimer();
        SimulatorWindow->OnRepaintTimer();
        QCOMPARE(Catcher.Messages, QStringList{QString::fromStdString(Driver()->LastError())});
        QCOMPARE(Catcher.Boxes, QStringList{QStringLiteral("ErrorBox")});
        // Running again clears the failure; the next one is shown again.
        Driver()->RunSteps(1);
        QVERIFY(Driver()->LastError().empty());
        SimulatorWindow->OnRepaintTimer();
        Hooks.FailWorker = 1;
        Driver()->RunSteps(1);
        SimulatorWindow->OnRepaintTimer();
        QCOMPARE(Catcher.Messages.size(), 2);
    }

    // The windows go first, so that no tick reaches a simulation that is
    // ending; the simulation then ends its driver.
    void EndingTheSimulationEndsTheDriver()
    {
        QVERIFY(TGSystemThread::LiveCount() >= 1);
        delete SimulatorWindow;
        SimulatorWindow = nullptr;
        QCOMPARE(TGSystemThread::LiveCount(), 1);
        QVERIFY(DestroyProgramWindows());
        QCOMPARE(TGSystemThread::LiveCount(), 0);
        CreateWindows(); // for cleanup
    }

    void MissingDefaultScenarioFailsTheStart()
    {
        QTemporaryDir Empty;
        QVERIFY(QDir::setCurrent(Empty.path()));
        const int Live = TGSystemThread::LiveCount();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, TSimulation());
        QCOMPARE(TGSystemThread::LiveCount(), Live);
    }

    // The main window as a person sees it, written next to the test program
    // for a look: the solar system after a simulated day, and once more
    // zoomed in and following the Earth with the settings window's switches at their defaults.
    void RendersTheDefaultSolarSystem()
    {
        QTest::mouseClick(SimulatorWindow->ResetButton, Qt::LeftButton);
        Driver()->RunSteps(86400);
        Simulation->ForceLastMeasure(0.0);
        SimulatorWindow->OnMeasureTimer();
        SimulatorWindow->ViewBox->repaint();
        const QImage Overview = SimulatorWindow->grab().toImage();
        const QString Dir = QCoreApplication::applicationDirPath();
        QVERIFY(Overview.save(Dir + "/kelvara-main-window.png"));
        QCOMPARE(Overview.devicePixelRatio(), 1.0);
        QCOMPARE(Overview.size(), QSize(640, 480));
        auto Pixel = [](const QImage& Picture, QPoint At) { return QColor(Picture.pixel(At)); };
        const QColor White(255, 255, 255);
        const QColor Black(0, 0, 0);

        // The paint box below the toolbar: black inside a one-pixel white
        // frame (the status lines sit at the top left, clear of these points).
        const QRect Box = SimulatorWindow->ViewBox->geometry();
        QCOMPARE(Box, QRect(0, 32, 640, 448));
        for (QPoint Edge : {QPoint(Box.left(), Box.center().y()), QPoint(Box.right(), Box.center().y()),
                            QPoint(600, Box.top()), QPoint(Box.center().x(), Box.bottom())})
            QCOMPARE(Pixel(Overview, Edge), White);
        for (QPoint Inside : {QPoint(Box.left() + 1, Box.center().y()), QPoint(Box.right() - 1, Box.center().y()),
                              QPoint(600, Box.top() + 1), QPoint(Box.center().x(), Box.bottom() - 1)})
            QCOMPARE(Pixel(Overview, Inside), Black);
        // The sun at the centre point, in its own colour; one astronomical
        // unit (100 pixels) to the right, a day along their orbit, the earth
        // with the moon drawn over it (later bodies are drawn over earlier ones).
        const QPoint Sun = SimulatorWindow->ViewBox->mapTo(SimulatorWindow, Centre());
        QCOMPARE(Pixel(Overview, Sun), QColor(0xFF, 0xD7, 0x00));
        QCOMPARE(Pixel(Overview, Sun + QPoint(100, 2)), QColor(0xC8, 0xC8, 0xC8));
        // The first status line at the top left, where no body is.
        int StatusPixels = 0;
        for (int y = Box.top() + 1; y < Box.top() + 12; ++y)
            for (int x = 1; x < 100; ++x)
                StatusPixels += Pixel(Overview, QPoint(x, y)).lightness() > 128;
        QVERIFY(StatusPixels > 20);
        // The toolbar above it: ten buttons, each showing its own picture.
        QList<QImage> Pictures;
        for (int Button = 0; Button < 10; ++Button) {
            const QImage Picture = Overview.copy(32 * Button + 4, 4, 24, 24);
            QSet<QRgb> Colours;
            for (int y = 0; y < Picture.height(); ++y)
                for (int x = 0; x < Picture.width(); ++x)
                    Colours.insert(Picture.pixel(x, y));
            QVERIFY2(Colours.size() > 2, qPrintable(QStringLiteral("button %1 shows no picture").arg(Button)));
            for (const QImage& Other : Pictures)
                QVERIFY2(Picture != Other, qPrintable(QStringLiteral("button %1 shows another's picture").arg(Button)));
            Pictures << Picture;
        }

        // Zoomed in and following the earth: the earth at the centre point,
        // with the four white corners of the selection marker around it.
        Simulation->SelectBody(3, false);
        Wheel(20);
        Simulation->SetDiameterZoom(20.0);
        SimulatorWindow->ViewBox->repaint();
        const QImage Earth = SimulatorWindow->grab().toImage();
        QVERIFY(Earth.save(Dir + "/kelvara-main-window-earth.png"));
        QCOMPARE(Pixel(Earth, Sun), QColor(0x1E, 0x6E, 0xE6));
        TPicture Drawn;
        {
            TStepLockGuard Lock(Driver());
            Drawn = TakePicture(System(), Box.width(), Box.height(), Simulation->View(), true);
        }
        QVERIFY(Drawn.HasMarker);
        const int Corner = static_cast<int>(Drawn.MarkerRadius) + 3;
        for (QPoint Offset : {QPoint(-Corner, -Corner), QPoint(Corner - 1, -Corner), QPoint(-Corner, Corner - 1),
                              QPoint(Corner - 1, Corner - 1)})
            QCOMPARE(Pixel(Earth, Sun + Offset), White);
        QVERIFY(SimulatorWindow->windowIcon().pixmap(QSize(128, 128)).save(Dir + "/kelvara-window-icon.png"));
    }
};

KELVARA_QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
