// The main window with its real driver: components, the one-second
// measurement, the toolbar commands, the mouse, the paint and the error
// handling. Each test starts the three windows afresh on the default solar
// system, with the timers stopped so the test decides when they tick.
#include "CalcThread.h"
#include "KelvaraApplication.h"
#include "Kelvara_Control.h"
#include "Kelvara_Main.h"
#include "Kelvara_Table.h"
#include "ModalCatcher.h"
#include "PaintBox.h"
#include "ProgramWindows.h"
#include "ScenarioWriter.h"
#include "StepLockGuard.h"
#include "TestBodies.h"
#include "TestMain.h"
#include "TestScenes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSlider>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <cmath>
#include <stdexcept>

namespace {

constexpr int DefaultBodies = 10; // data/solsys.xgs

// Pauses and replaces the live bodies (and the backup) by a scenario of the test.
template <typename TFill>
void UseBodies(TFill Fill)
{
    Driver()->Pause(false, true);
    System().Objects.FreeAll();
    Fill(System());
    System().SaveBackup();
}

QPoint Centre()
{
    return QPoint(Form1->PaintBox1->width() / 2, Form1->PaintBox1->height() / 2);
}

// A widget whose every event handler fails.
class TFailingWidget : public QObject {
public:
    bool event(QEvent*) override { throw std::runtime_error("Datei \"x.xgs\" kaputt"); }
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir Folder;

    void CreateWindows()
    {
        QVERIFY(CreateProgramWindowsWithoutTimers());
    }

    void DestroyWindows() { QVERIFY(DestroyProgramWindows()); }

private slots:
    void initTestCase()
    {
        QVERIFY(Folder.isValid());
        QVERIFY(QFile::copy(QStringLiteral(KELVARA_DATA_DIR "/solsys.xgs"), Folder.filePath("solsys.xgs")));
        QVERIFY(QDir::setCurrent(Folder.path()));
    }
    void init() { CreateWindows(); }
    void cleanup()
    {
        DestroyWindows();
        QLocale::setDefault(QLocale::c());
        QVERIFY(QDir::setCurrent(Folder.path()));
    }

    void ToolbarButtons_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<int>("X");
        const char* Order[] = {"BitBtn1", "BitBtn2", "BitBtn3", "BitBtn4", "BitBtn5",
                               "BitBtn6", "BitBtn7", "BitBtn9", "BitBtn10", "BitBtn8"};
        for (int i = 0; i < 10; ++i)
            QTest::newRow(Order[i]) << QString::fromLatin1(Order[i]) << 32 * i;
    }
    void ToolbarButtons()
    {
        QFETCH(QString, Name);
        QFETCH(int, X);
        auto* Button = Form1->findChild<QPushButton*>(Name);
        QVERIFY(Button);
        QCOMPARE(Button->parentWidget(), Form1->Panel1);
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
        QCOMPARE(Form1->objectName(), QStringLiteral("Form1"));
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Kelvara"));
        QVERIFY(!Form1->windowIcon().isNull());
        QCOMPARE(Form1->size(), QSize(640, 480));
        QCOMPARE(Form1->Panel1->geometry(), QRect(0, 0, 640, 32));
        QCOMPARE(Form1->PaintBox1->geometry(), QRect(0, 32, 640, 448));
        for (const char* Name : {"Panel1", "PaintBox1", "Timer1", "Timer2", "OpenDialog1", "SaveDialog1"})
            QVERIFY2(Form1->findChild<QObject*>(QLatin1String(Name)), Name);
        QCOMPARE(Form1->Timer1->interval(), 100);
        QCOMPARE(Form1->Timer2->interval(), 1000);
        for (QFileDialog* Dialog : {Form1->OpenDialog1, Form1->SaveDialog1}) {
            QCOMPARE(Dialog->nameFilters(), QStringList{QStringLiteral("GSystem-XML-File (*.xgs)")});
            QCOMPARE(Dialog->defaultSuffix(), QStringLiteral("xgs"));
            QCOMPARE(Dialog->fileMode(), QFileDialog::AnyFile);
        }
        QCOMPARE(Form1->SaveDialog1->acceptMode(), QFileDialog::AcceptSave);
        QVERIFY(Form1->SaveDialog1->testOption(QFileDialog::DontConfirmOverwrite));
        QVERIFY(!Form2->isVisible());
        QVERIFY(!Form3->isVisible());
    }

    // Until a file has been opened, the open dialog shows the examples
    // ("scenarios" beside the default scenario in the working folder here).
    void OpenDialogStartsAmongTheExamples()
    {
        const QDir Examples(Folder.filePath(QStringLiteral("scenarios")));
        QVERIFY(QDir(Folder.path()).mkpath(QStringLiteral("scenarios")));
        QVERIFY(QFile::copy(QStringLiteral(KELVARA_DATA_DIR "/scenarios/Doppelstern.xgs"),
                            Examples.filePath(QStringLiteral("Doppelstern.xgs"))));
        DestroyWindows();
        CreateWindows();
        QCOMPARE(QDir(Form1->OpenDialog1->directory()).canonicalPath(), Examples.canonicalPath());
        // So does the settings window's list.
        QCOMPARE(Form2->ComboBox2->count(), 1);
        QCOMPARE(Form2->ComboBox2->itemText(0), QStringLiteral("Doppelstern"));
        QVERIFY(QDir(Examples).removeRecursively());
    }

    void StartsRunningOnTheDefaultScenario()
    {
        QVERIFY(!IsPaused());
        QCOMPARE(Driver()->GetThreadCount(), 0);
        QCOMPARE(Driver()->GetTimeStep(), 1.0);
        QCOMPARE(Form1->View.Scale, 100.0);
        QCOMPARE(Form1->View.Selected, -1);
        QCOMPARE(Form1->View.OffsetX, 0);
        QVERIFY(!Form1->ConstantTimePerSecond);
        QCOMPARE(Form1->TargetTimePerSecond, 0.0);
        QCOMPARE(Form1->LastElapsed, 0.0);
        QCOMPARE(Form1->CalcsPerSecond, 0.0);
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
        QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton); // paused at elapsed 0
        Form1->Timer2Timer(); // the tick across the reset measures nothing
        Driver()->SetTimeStep(TimeStep);
        Driver()->RunSteps(10);
        Form1->ConstantTimePerSecond = Constant;
        Form1->TargetTimePerSecond = 7200.0;
        Form1->LastElapsed = 0.0;
        Form1->Timer2Timer();
        QCOMPARE(Form1->PrevElapsed, 0.0);
        QCOMPARE(Form1->LastElapsed, 10 * TimeStep);
        QCOMPARE(Form1->BridgedTime, Bridged);
        QCOMPARE(Form1->CalcsPerSecond, Calcs);
        QCOMPARE(Form3->StringGrid1->rowCount(), DefaultBodies); // the table is refreshed on every tick
        Driver()->RunSteps(1);
        QCOMPARE(Driver()->GetTimeStep(), NextStep);

        // A tick while paused measures nothing and leaves the step alone.
        Form1->LastElapsed = Driver()->GetElapsedTime();
        Form1->Timer2Timer();
        QCOMPARE(Form1->BridgedTime, 0.0);
        QCOMPARE(Form1->CalcsPerSecond, 0.0);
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
        Form1->PauseSimulation(false, false);
        Driver()->SetTimeStep(3600.0);
        Driver()->RunSteps(10);
        Form1->Timer2Timer();
        Driver()->RunSteps(10);
        Form1->Timer2Timer();
        QCOMPARE(Form1->CalcsPerSecond, 10.0);
        QCOMPARE(Form1->BridgedTime, 36000.0);
        if (Way == "undo") {
            Form1->DeleteSelectedBody(); // nothing selected: records nothing
            Form1->SelectBody(0, false);
            Form1->DeleteSelectedBody();
            Driver()->RunSteps(5);
        }
        Driver()->SetElapsedTime(1e9); // far ahead, so a reset jumps back
        if (Way == "reset") {
            QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton);
        } else if (Way == "open") {
            QTest::mouseClick(Form1->BitBtn6, Qt::LeftButton);
        } else if (Way == "example") {
            const int Entry = Form2->ComboBox2->findText(QStringLiteral("Doppelstern"));
            QVERIFY(Entry >= 0);
            Form2->ComboBox2->setCurrentIndex(Entry);
            emit Form2->ComboBox2->activated(Entry);
            QVERIFY(QDir(Examples).removeRecursively());
        } else {
            Form1->Undo();
        }
        QVERIFY(Catcher.Messages.isEmpty());
        Form1->Timer2Timer();
        QCOMPARE(Form1->CalcsPerSecond, 10.0);
        QCOMPARE(Form1->BridgedTime, 36000.0);
        Driver()->RunSteps(4);
        Form1->Timer2Timer();
        QCOMPARE(Form1->CalcsPerSecond, 4.0);
        QCOMPARE(Form1->BridgedTime, 4 * 3600.0);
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
        QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
        Driver()->SetTimeStep(2.0);
        Driver()->RunSteps(1);
        Form1->ConstantTimePerSecond = Constant;
        Form1->TargetTimePerSecond = 3600.0;
        Form1->CalcsPerSecond = Rate;
        QTest::mouseClick(Faster ? Form1->BitBtn5 : Form1->BitBtn4, Qt::LeftButton);
        QCOMPARE(Form1->TargetTimePerSecond, 3600.0 * TargetFactor);
        // While paused the new step waits for the next step; a tick that
        // measures no progress does not override it.
        Form1->LastElapsed = Driver()->GetElapsedTime();
        Form1->Timer2Timer();
        Driver()->RunSteps(1);
        QCOMPARE(Driver()->GetTimeStep(), 2.0 * StepFactor);
    }

    void StepButtonsCompound()
    {
        QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
        Driver()->SetTimeStep(2.0);
        Driver()->RunSteps(1);
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(Form1->BitBtn4, Qt::LeftButton);
            Driver()->RunSteps(1);
        }
        QCOMPARE(Driver()->GetTimeStep(), 2.0 * 0.8 * 0.8 * 0.8);
        QTest::mouseClick(Form1->BitBtn5, Qt::LeftButton);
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
        Form2->Edit10->setText(QStringLiteral("30"));
        // A tick that measured progress, then more steps before the pause.
        QTRY_VERIFY(Driver()->GetElapsedTime() > 0.0);
        Form1->Timer2Timer();
        const double Measured = Form1->LastElapsed;
        QTRY_VERIFY(Driver()->GetElapsedTime() > Measured);
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Kelvara"));

        if (Way == "pause button") {
            QTest::mouseClick(Form1->BitBtn2, Qt::LeftButton);
        } else if (Way == "reset button") {
            QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton);
        } else if (Way == "open cancelled") {
            QTest::mouseClick(Form1->BitBtn6, Qt::LeftButton);
        } else if (Way == "save cancelled") {
            QTest::mouseClick(Form1->BitBtn7, Qt::LeftButton);
        } else if (Way == "Sonnensystem") {
            QTest::mouseClick(Form2->Button1, Qt::LeftButton);
        } else if (Way == "Wuerfel") {
            QTest::mouseClick(Form2->Button2, Qt::LeftButton);
        } else if (Way == "Spirale") {
            QTest::mouseClick(Form2->Button4, Qt::LeftButton);
        } else if (Way == "refused number") {
            Form2->Edit10->setText(QStringLiteral("zehn"));
            QTest::mouseClick(Form2->Button2, Qt::LeftButton);
            QCOMPARE(Catcher.Messages, QStringList{QStringLiteral("\"zehn\" is an invalid integer")});
        } else if (Way == "failed step") {
            Driver()->SetThreadCount(2);
            static TDriverTestHooks Hooks; // outlives the window's driver
            Driver()->SetTestHooks(&Hooks);
            Hooks.FailWorker = 1;
            QTRY_VERIFY(!Driver()->LastError().empty());
        }
        QVERIFY(IsPaused());
        QVERIFY(Form1->LastElapsed != Driver()->GetElapsedTime());
        Form1->Timer2Timer();
        QVERIFY(Form1->BridgedTime != 0.0);
        QCOMPARE(Form1->windowTitle(), Paused);
        Form1->Timer2Timer();
        QCOMPARE(Form1->windowTitle(), Paused);

        QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
        QVERIFY(!IsPaused());
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Kelvara"));
        Form1->Timer2Timer();
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Kelvara"));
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
        QTest::mouseClick(Save ? Form1->BitBtn7 : Form1->BitBtn6, Qt::LeftButton);
        QCOMPARE(Catcher.FileDialogs, 1);
        QVERIFY(Catcher.Messages.isEmpty());
        QVERIFY(IsPaused());
        QCOMPARE(System().GetCount(), DefaultBodies);
    }

    void SaveWritesTheRootNameGSystem()
    {
        TModalCatcher Catcher;
        Catcher.FileName = Folder.filePath("saved"); // the dialog adds ".xgs"
        QTest::mouseClick(Form1->BitBtn7, Qt::LeftButton);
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
        Form1->View.OffsetX = 12;
        Form1->View.Scale = 50.0;
        Form2->TrackBar1->setValue(40);
        Form1->View.DiameterZoom = 40.0;
        TModalCatcher Catcher;
        Catcher.FileName = Folder.filePath("two.xgs");
        QTest::mouseClick(Form1->BitBtn6, Qt::LeftButton);
        QVERIFY(Catcher.Messages.isEmpty());
        QVERIFY(IsPaused());
        QCOMPARE(System().GetCount(), 2);
        QCOMPARE(System().GetObject(1)->Name, std::string("Zwei"));
        QCOMPARE(System().Backup.Count(), DefaultBodies);
        QCOMPARE(Form1->View.OffsetX, 12);
        QCOMPARE(Form1->View.Scale, 50.0);

        Form1->View.Selected = 1;
        const double Opened = Driver()->GetElapsedTime();
        QTest::mouseClick(Form1->BitBtn1, Qt::LeftButton);
        QTRY_VERIFY(Driver()->GetElapsedTime() > Opened); // the opened bodies step on
        QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton);
        QVERIFY(IsPaused());
        QCOMPARE(Driver()->GetElapsedTime(), 0.0);
        QCOMPARE(System().GetCount(), DefaultBodies);
        QCOMPARE(System().GetObject(0)->Name, std::string("Sonne"));
        QCOMPARE(Form1->View.OffsetX, 0);
        QCOMPARE(Form1->View.OffsetY, 0);
        QCOMPARE(Form1->View.Scale, 100.0);
        QCOMPARE(Form1->View.Selected, -1);
        QCOMPARE(Form1->View.DiameterZoom, 1.0);
        QCOMPARE(Form2->TrackBar1->value(), 40); // the slider keeps its place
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
        QTest::mouseClick(Form1->BitBtn6, Qt::LeftButton);
        QCOMPARE(Catcher.Boxes, QStringList{QStringLiteral("ErrorBox")});
        QVERIFY2(Catcher.Messages[0].contains(QStringLiteral("broken.xgs")), qPrintable(Catcher.Messages[0]));
        QVERIFY(IsPaused());
        QCOMPARE(System().GetCount(), DefaultBodies);
        QCOMPARE(Form1->windowTitle(), QStringLiteral("Kelvara (pausiert)"));
    }

    void AboutBox()
    {
        TModalCatcher Catcher;
        QTest::mouseClick(Form1->BitBtn8, Qt::LeftButton);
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
        const QPointer<TForm2> Settings = Form2;
        const QPointer<TForm3> Table = Form3;
        QTest::mouseClick(Form1->BitBtn9, Qt::LeftButton);
        QVERIFY(Form2->isVisible());
        QTest::mouseClick(Form1->BitBtn10, Qt::LeftButton);
        QVERIFY(Form3->isVisible());
        Form2->Edit1->setText(QStringLiteral("4e20"));
        QVERIFY(Form2->close());
        QVERIFY(Form3->close());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(Settings && Table);
        QCOMPARE(Form2, Settings.data());
        QCOMPARE(Form3, Table.data());
        QVERIFY(!Form2->isVisible());
        QVERIFY(!Form3->isVisible());
        QVERIFY(Form1->isVisible());
        QVERIFY(!IsPaused());
        QTest::mouseClick(Form1->BitBtn9, Qt::LeftButton);
        QVERIFY(Form2->isVisible());
        QCOMPARE(Form2->Edit1->text(), QStringLiteral("4e20"));
    }

    // The table window is refreshed while it has never been shown (when it
    // has no size of its own yet); showing it shows every row on screen
    // filled at once, not one row more at each later tick.
    void TableShownAfterTicksWhileHiddenIsFilledAtOnce()
    {
        UseBodies([](TGSystem& S) { MakeWindowCube(S, 100); });
        for (int Tick = 0; Tick < 3; ++Tick)
            Form1->Timer2Timer();
        QTableWidget* Grid = Form3->StringGrid1;
        QCOMPARE(Grid->rowCount(), 100);
        QTest::mouseClick(Form1->BitBtn10, Qt::LeftButton);
        QVERIFY(QTest::qWaitForWindowExposed(Form3));
        const int Height = Grid->viewport()->height();
        int OnScreen = 0;
        for (; Grid->rowViewportPosition(OnScreen) < Height; ++OnScreen) {
            const QTableWidgetItem* Name = Grid->item(OnScreen, 0);
            QVERIFY2(Name, qPrintable(QStringLiteral("row %1 is empty").arg(OnScreen)));
            QCOMPARE(Name->text(), QStringLiteral("M%1").arg(OnScreen));
        }
        QVERIFY(OnScreen >= 10);
    }

    // Press and release without a move is a click: the nearest body is
    // chosen and loaded into the settings window's editor, and the name box's
    // own change handler does not undo the choice.
    void ClickSelectsAndFillsTheEditor_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QString>("Mass");
        QTest::addColumn<QString>("Diameter");
        QTest::newRow("C") << "C" << "1.5E30" << "1392000000";
        QTest::newRow("de_DE") << "de_DE" << "1,5E30" << "1392000000";
    }
    void ClickSelectsAndFillsTheEditor()
    {
        QFETCH(QString, Locale);
        QFETCH(QString, Mass);
        QFETCH(QString, Diameter);
        QLocale::setDefault(QLocale(Locale));
        UseBodies([](TGSystem& S) {
            AddBody(S, "Links", PixelsToWorld(-100), 0);
            AddBody(S, "Sonne", PixelsToWorld(100), PixelsToWorld(50), 1.392e9, 0xFFFFFF, 1.5e30);
        });
        Form1->View.OffsetX = 5;
        QTest::mouseClick(Form1->PaintBox1, Qt::LeftButton, {}, Centre() + QPoint(90, 40));
        QCOMPARE(Form1->View.Selected, 1);
        QCOMPARE(Form1->View.OffsetX, 5);
        QCOMPARE(Form2->ComboBox1->currentText(), QStringLiteral("Sonne"));
        QCOMPARE(Form2->Edit1->text(), Mass);
        QCOMPARE(Form2->Edit2->text(), Diameter);
        QCOMPARE(Form2->ToggleBox1->text(), QStringLiteral("Bearbeiten"));
        QVERIFY(!Form2->ToggleBox1->isChecked());
        QCOMPARE(System().GetCount(), 2);
    }

    void ClickWithoutBodiesChangesNothing()
    {
        UseBodies([](TGSystem&) {});
        QTest::mouseClick(Form1->PaintBox1, Qt::LeftButton, {}, QPoint(10, 10));
        QCOMPARE(Form1->View.Selected, -1);
        QCOMPARE(Form2->ComboBox1->currentText(), QStringLiteral("Masse"));
        QCOMPARE(Form2->ToggleBox1->text(), QStringLiteral("Einwerfen"));
    }

    // One move event of one pixel between press and release pans by that
    // pixel, and the release is no click.
    void OnePixelDragPans()
    {
        UseBodies([](TGSystem& S) { AddBody(S, "A", 0, 0); });
        QTest::mousePress(Form1->PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
        QVERIFY(Form1->MouseIsDown);
        QVERIFY(Form1->ClickPending);
        QTest::mouseMove(Form1->PaintBox1, QPoint(101, 100));
        QVERIFY(!Form1->ClickPending);
        QCOMPARE(Form1->MouseX, 101);
        QTest::mouseMove(Form1->PaintBox1, QPoint(111, 95));
        QTest::mouseRelease(Form1->PaintBox1, Qt::LeftButton, {}, QPoint(111, 95));
        QVERIFY(!Form1->MouseIsDown);
        QCOMPARE(Form1->View.OffsetX, 11);
        QCOMPARE(Form1->View.OffsetY, -5);
        QCOMPARE(Form1->View.Selected, -1);
        // Without a button held, moves change nothing.
        QTest::mouseMove(Form1->PaintBox1, QPoint(200, 200));
        QCOMPARE(Form1->View.OffsetX, 11);
    }

    // Moves arrive with and without a button held. One without a button
    // means the release went elsewhere: the drag ends there, whether it
    // panned or threw, and the pointer moving on changes nothing.
    void MoveWithoutAButtonEndsTheDrag_data()
    {
        QTest::addColumn<bool>("Throwing");
        QTest::newRow("panning") << false;
        QTest::newRow("throwing in") << true;
    }
    void MoveWithoutAButtonEndsTheDrag()
    {
        QFETCH(bool, Throwing);
        UseBodies([](TGSystem& S) { AddBody(S, "A", 0, 0); });
        Form2->ComboBox1->setEditText(QStringLiteral("Komet"));
        Form2->Edit1->setText(QStringLiteral("1e20"));
        Form2->Edit2->setText(QStringLiteral("1e6"));
        Form2->ToggleBox1->setChecked(Throwing);
        auto Move = [](QPoint At, Qt::MouseButtons Held) {
            QMouseEvent Event(QEvent::MouseMove, At, Form1->PaintBox1->mapToGlobal(At), Qt::NoButton, Held,
                              Qt::NoModifier);
            QApplication::sendEvent(Form1->PaintBox1, &Event);
        };
        QTest::mousePress(Form1->PaintBox1, Qt::LeftButton, {}, QPoint(100, 100));
        Move(QPoint(110, 100), Qt::LeftButton);
        const int Panned = Throwing ? 0 : 10;
        QCOMPARE(Form1->View.OffsetX, Panned);
        Move(QPoint(150, 120), Qt::NoButton);
        QVERIFY(!Form1->MouseIsDown);
        Move(QPoint(200, 150), Qt::NoButton);
        QCOMPARE(Form1->View.OffsetX, Panned);
        QCOMPARE(Form1->View.OffsetY, 0);
        QCOMPARE(Form1->View.Selected, -1);
        QCOMPARE(System().GetCount(), 1);
    }

    void ThrowsInWithAnyButton_data()
    {
        QTest::addColumn<Qt::MouseButton>("Button");
        QTest::addColumn<QPoint>("Drag");
        QTest::newRow("left, at rest") << Qt::LeftButton << QPoint(0, 0);
        QTest::newRow("right, at rest") << Qt::RightButton << QPoint(0, 0);
        QTest::newRow("left, 10 pixels right") << Qt::LeftButton << QPoint(10, 0);
        QTest::newRow("middle, down and left") << Qt::MiddleButton << QPoint(-3, 4);
    }
    void ThrowsInWithAnyButton()
    {
        QFETCH(Qt::MouseButton, Button);
        QFETCH(QPoint, Drag);
        UseBodies([](TGSystem& S) { AddBody(S, "Sonne", 0, 0); });
        ArmThrowIn(QStringLiteral("Komet"), QStringLiteral("1e20"), QStringLiteral("2.5e6"));
        const QPoint Press = Centre() + QPoint(50, -100);
        QTest::mousePress(Form1->PaintBox1, Button, {}, Press);
        if (!Drag.isNull())
            QTest::mouseMove(Form1->PaintBox1, Press + Drag / 2);
        QTest::mouseRelease(Form1->PaintBox1, Button, {}, Press + Drag);
        QCOMPARE(Form1->View.OffsetX, 0); // no panning while throwing
        QCOMPARE(Form1->View.Selected, -1);
        QCOMPARE(System().GetCount(), 2);
        const TMasseObjekt& Body = *System().GetObject(1);
        QCOMPARE(Body.Name, std::string("Komet"));
        QCOMPARE(Body.Mass, 1e20);
        QCOMPARE(Body.Diameter, 2.5e6);
        QCOMPARE(Body.Color, 0xFFFFFF);
        QVERIFY(std::abs(Body.PosX - PixelsToWorld(50)) < 1.0);
        QVERIFY(std::abs(Body.PosY - PixelsToWorld(-100)) < 1.0);
        QVERIFY(std::abs(Body.SpeedX - PixelsToWorld(Drag.x()) / 100000.0) < 1e-6);
        QVERIFY(std::abs(Body.SpeedY - PixelsToWorld(Drag.y()) / 100000.0) < 1e-6);
        QVERIFY(Form2->ToggleBox1->isChecked()); // ready for the next throw
    }

    void RefusedThrowIn_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Mass");
        QTest::addColumn<QString>("Diameter");
        QTest::addColumn<QString>("Box");
        QTest::addColumn<QString>("Message");
        const QString Refused = QString::fromUtf8("Neue Masse konnte nicht hinzugefügt werden!");
        QTest::newRow("empty name") << "" << "1e20" << "1e6" << "MessageBox" << Refused;
        QTest::newRow("mass 0") << "Komet" << "0" << "1e6" << "MessageBox" << Refused;
        QTest::newRow("mass not a number") << "Komet" << "abc" << "1e6" << "ErrorBox" << "\"abc\" is an invalid float";
        QTest::newRow("diameter not a number")
            << "Komet" << "1e20" << "1,5" << "ErrorBox" << "\"1,5\" is an invalid float";
    }
    void RefusedThrowIn()
    {
        QFETCH(QString, Name);
        QFETCH(QString, Mass);
        QFETCH(QString, Diameter);
        QFETCH(QString, Box);
        QFETCH(QString, Message);
        UseBodies([](TGSystem& S) { AddBody(S, "Sonne", 0, 0); });
        ArmThrowIn(Name, Mass, Diameter);
        TModalCatcher Catcher;
        QTest::mouseClick(Form1->PaintBox1, Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(Catcher.Boxes, QStringList{Box});
        QCOMPARE(Catcher.Messages, QStringList{Message});
        QCOMPARE(System().GetCount(), 1);
        QVERIFY(!Form1->MouseIsDown);
    }

    // Offsets are rounded at every notch (half to even), so they need not come back.
    void WheelZooms()
    {
        Form1->View.OffsetX = 7;
        Form1->View.OffsetY = -7;
        QList<int> Out;
        for (int i = 0; i < 5; ++i) {
            Wheel(-1);
            Out << Form1->View.OffsetX;
            QCOMPARE(Form1->View.OffsetY, -Form1->View.OffsetX);
        }
        QCOMPARE(Out, (QList<int>{6, 5, 4, 3, 2}));
        QVERIFY(std::abs(Form1->View.Scale - 100.0 * 0.8 * 0.8 * 0.8 * 0.8 * 0.8) < 1e-12);
        for (int i = 0; i < 5; ++i) {
            Wheel(1);
            QCOMPARE(Form1->View.OffsetX, 2);
        }
        QVERIFY(std::abs(Form1->View.Scale - 100.0) < 1e-12);
        // A wheel that sends two notches at once zooms twice.
        Wheel(2);
        QVERIFY(std::abs(Form1->View.Scale - 156.25) < 1e-12);
    }

    void StatusLinesFollowTheSwitches()
    {
        QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton);
        Form1->CalcsPerSecond = 12.6;
        Form1->BridgedTime = 1800.0;
        QCOMPARE(Form1->CurrentStatusLines(),
                 (QStringList{QStringLiteral("Anzahl Objekte: 10"), QStringLiteral("Genauigkeit(sec): 1.00"),
                              QStringLiteral("Berechnungen/sec: 13"), QString::fromUtf8("Zeitüberbr.(h)/sec: 0.50"),
                              QStringLiteral("vergangene Tage: 0.00"),
                              QStringLiteral("Anzahl Threads: 1(Singlecore optimiert)")}));
        Form2->CheckBox2->setChecked(false);
        QCOMPARE(Form1->CurrentStatusLines().at(1), QStringLiteral("Berechnungen/sec: 13"));
        Form1->View.Selected = 3;
        QCOMPARE(Form1->CurrentStatusLines().mid(5),
                 (QStringList{QStringLiteral("--------------------------"), QStringLiteral("Name: Erde"),
                              QStringLiteral("Masse: 5.9722E24"), QStringLiteral("Radius: 6371000")}));
        Form2->CheckBox9->setChecked(false);
        QCOMPARE(Form1->CurrentStatusLines().size(), 5);
        for (QCheckBox* Box : {Form2->CheckBox1, Form2->CheckBox3, Form2->CheckBox4, Form2->CheckBox5,
                               Form2->CheckBox7})
            Box->setChecked(false);
        QVERIFY(Form1->CurrentStatusLines().isEmpty());
    }

    // Timer1 paints at once, not at some later turn of the event loop.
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
        Form1->PaintBox1->installEventFilter(&Counter);
        Form1->Timer1Timer();
        QCOMPARE(Counter.Paints, 1);
        Form1->PaintBox1->removeEventFilter(&Counter);
    }

    // The paint box shows the picture with the lines over it, and nothing
    // runs once the settings or table window is gone.
    void Paints()
    {
        UseBodies([](TGSystem& S) { AddBody(S, "Rot", 0, 0, DiameterForRadius(8), 0x0000FF); });
        Form2->CheckBox1->setChecked(false);
        const QImage Shown = Form1->PaintBox1->grab().toImage();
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
    // main window do nothing.
    void NothingRunsOnceAnotherWindowIsGone_data()
    {
        QTest::addColumn<bool>("Settings");
        QTest::newRow("settings window gone") << true;
        QTest::newRow("table window gone") << false;
    }
    void NothingRunsOnceAnotherWindowIsGone()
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
        Form1->LastElapsed = -1.0;
        Form1->CalcsPerSecond = 7.0;
        if (Settings) {
            delete Form2;
            Form2 = nullptr;
        } else {
            delete Form3;
            Form3 = nullptr;
        }
        Form1->PaintBox1->installEventFilter(&Counter);
        Form1->Timer1Timer();
        QCOMPARE(Counter.Paints, 0);
        Form1->Timer2Timer();
        QCOMPARE(Form1->LastElapsed, -1.0);
        QCOMPARE(Form1->CalcsPerSecond, 7.0);
        Form1->PaintBox1->repaint(); // as the platform may ask for
        QCOMPARE(Counter.Paints, 1);
        Form1->PaintBox1->removeEventFilter(&Counter);
        if (Settings)
            Form2 = new TForm2;
        else
            Form3 = new TForm3;
    }

    // A larger window gives a larger paint box; the centre point moves with
    // its middle and the scale stays.
    void ResizingKeepsTheScale()
    {
        UseBodies([](TGSystem& S) {
            AddBody(S, "Mitte", 0, 0, DiameterForRadius(3), 0x0000FF);
            AddBody(S, "Rand", PixelsToWorld(350), 0, DiameterForRadius(3), 0x00FF00);
        });
        Form1->resize(800, 600);
        QTRY_COMPARE(Form1->PaintBox1->size(), QSize(800, 568));
        const QImage Shown = Form1->PaintBox1->grab().toImage();
        QCOMPARE(Shown.pixel(400, 284), qRgb(255, 0, 0));
        QCOMPARE(Shown.pixel(750, 284), qRgb(0, 255, 0)); // off the old 640-pixel box, on the new one
        QCOMPARE(Form1->View.Scale, 100.0);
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

    // While a body is thrown in, the drag shows as an arrow until the release.
    void ThrowInShowsTheDrag()
    {
        UseBodies([](TGSystem&) {});
        ArmThrowIn(QStringLiteral("Komet"), QStringLiteral("1e20"), QStringLiteral("1e6"));
        auto GreenPixels = [] {
            const QImage Picture = Form1->PaintBox1->grab().toImage();
            int Count = 0;
            for (int y = 0; y < Picture.height(); ++y)
                for (int x = 0; x < Picture.width(); ++x) {
                    const QColor C = Picture.pixelColor(x, y);
                    Count += C.green() > C.red() + 40 && C.green() > C.blue() + 40;
                }
            return Count;
        };
        QTest::mousePress(Form1->PaintBox1, Qt::LeftButton, {}, QPoint(300, 300));
        QTest::mouseMove(Form1->PaintBox1, QPoint(400, 250));
        QVERIFY(GreenPixels() > 100);
        QTest::mouseRelease(Form1->PaintBox1, Qt::LeftButton, {}, QPoint(400, 250));
        QVERIFY(!Form1->MouseIsDown);
        QCOMPARE(System().GetCount(), 1);
        QCOMPARE(GreenPixels(), 0);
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
        Form1->Timer1Timer();
        Form1->Timer1Timer();
        QCOMPARE(Catcher.Messages, QStringList{QString::fromStdString(Driver()->LastError())});
        QCOMPARE(Catcher.Boxes, QStringList{QStringLiteral("ErrorBox")});
        // Running again clears the failure; the next one is shown again.
        Driver()->RunSteps(1);
        QVERIFY(Driver()->LastError().empty());
        Form1->Timer1Timer();
        Hooks.FailWorker = 1;
        Driver()->RunSteps(1);
        Form1->Timer1Timer();
        QCOMPARE(Catcher.Messages.size(), 2);
    }

    void ClosingTheMainWindowEndsTheDriver()
    {
        const int Before = TGSystemThread::LiveCount();
        QVERIFY(Before >= 1);
        delete Form1;
        QCOMPARE(Form1, nullptr);
        QVERIFY(TGSystemThread::WaitAllReleased(std::chrono::seconds(10)));
        new TForm1; // for cleanup
    }

    void MissingDefaultScenarioFailsTheStart()
    {
        QTemporaryDir Empty;
        QVERIFY(QDir::setCurrent(Empty.path()));
        TForm1* Before = Form1;
        const int Live = TGSystemThread::LiveCount();
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, new TForm1);
        QCOMPARE(Form1, Before);
        QCOMPARE(TGSystemThread::LiveCount(), Live);
    }

    // The main window as a person sees it, written next to the test program
    // for a look: the solar system after a simulated day, and once more
    // zoomed in and following the Earth with the settings window's switches at their defaults.
    void RendersTheDefaultSolarSystem()
    {
        QTest::mouseClick(Form1->BitBtn3, Qt::LeftButton);
        Driver()->RunSteps(86400);
        Form1->LastElapsed = 0.0;
        Form1->Timer2Timer();
        Form1->PaintBox1->repaint();
        const QImage Overview = Form1->grab().toImage();
        const QString Dir = QCoreApplication::applicationDirPath();
        QVERIFY(Overview.save(Dir + "/kelvara-main-window.png"));
        QCOMPARE(Overview.devicePixelRatio(), 1.0);
        QCOMPARE(Overview.size(), QSize(640, 480));
        auto Pixel = [](const QImage& Picture, QPoint At) { return QColor(Picture.pixel(At)); };
        const QColor White(255, 255, 255);
        const QColor Black(0, 0, 0);

        // The paint box below the toolbar: black inside a one-pixel white
        // frame (the status lines sit at the top left, clear of these points).
        const QRect Box = Form1->PaintBox1->geometry();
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
        const QPoint Sun = Form1->PaintBox1->mapTo(Form1, Centre());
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
        Form1->View.Selected = 3;
        Wheel(20);
        Form1->View.DiameterZoom = 20.0;
        Form1->PaintBox1->repaint();
        const QImage Earth = Form1->grab().toImage();
        QVERIFY(Earth.save(Dir + "/kelvara-main-window-earth.png"));
        QCOMPARE(Pixel(Earth, Sun), QColor(0x1E, 0x6E, 0xE6));
        TPicture Drawn;
        {
            TStepLockGuard Lock(Driver());
            Drawn = TakePicture(System(), Box.width(), Box.height(), Form1->View, true);
        }
        QVERIFY(Drawn.HasMarker);
        const int Corner = static_cast<int>(Drawn.MarkerRadius) + 3;
        for (QPoint Offset : {QPoint(-Corner, -Corner), QPoint(Corner - 1, -Corner), QPoint(-Corner, Corner - 1),
                              QPoint(Corner - 1, Corner - 1)})
            QCOMPARE(Pixel(Earth, Sun + Offset), White);
        QVERIFY(Form1->windowIcon().pixmap(QSize(128, 128)).save(Dir + "/kelvara-window-icon.png"));
    }
};

KELVARA_QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
