// The main window's keys, deleting a body, and undo and redo of everything a
// person does to the bodies, against the real windows and driver.
#include "simulator/FitView.h"
#include "gui/KelvaraApplication.h"
#include "tests/common/ModalDialogs.h"
#include "simulator/PaintBox.h"
#include "tests/simulator/ProgramWindows.h"
#include "files/ScenarioWriter.h"
#include "simulator/SettingsWindow.h"
#include "simulator/SimulatorWindow.h"
#include "simulator/StepLockGuard.h"
#include "tests/common/TestBodies.h"
#include "tests/simulator/TestMain.h"
#include "engine/UndoHistory.h"
#include "simulator/ViewTransform.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <array>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <vector>

namespace {

// Three bodies far apart (no merge for a long time) with numbers that show
// any rounding, and a backup of two others.
TBodySnapshot Scene()
{
    TGSystem S;
    AddBody(S, "Alpha", 0.0, 0.0, 1e7, 0x0000FF, 1e24);
    AddBody(S, "Beta", 1.0 / 3.0 * AstronomicalUnit, 0.0, 2e7, 0x00FF00, 3e24);
    S.SaveBackup();
    AddBody(S, "Gamma mit einem Namen l\u00e4nger als der Puffer", -AstronomicalUnit, 2.0 * AstronomicalUnit, 3e7,
            0xFF0000, 5e24);
    S.GetObject(0)->SpeedX = std::nextafter(1e3, 2e3);
    S.GetObject(1)->SpeedY = -0.0;
    S.GetObject(2)->ForceX = 1e-300;
    return TakeSnapshot(S);
}

bool SameBits(const std::vector<TMasseObjekt>& A, const std::vector<TMasseObjekt>& B)
{
    if (A.size() != B.size())
        return false;
    for (std::size_t Index = 0; Index < A.size(); ++Index) {
        const TMasseObjekt& X = A[Index];
        const TMasseObjekt& Y = B[Index];
        const double FX[] = {X.Mass, X.Diameter, X.ForceX, X.ForceY, X.SpeedX, X.SpeedY, X.PosX, X.PosY};
        const double FY[] = {Y.Mass, Y.Diameter, Y.ForceX, Y.ForceY, Y.SpeedX, Y.SpeedY, Y.PosX, Y.PosY};
        if (X.Name != Y.Name || X.Color != Y.Color || std::memcmp(FX, FY, sizeof FX) != 0)
            return false;
    }
    return true;
}

bool SameBits(const TBodySnapshot& A, const TBodySnapshot& B)
{
    return SameBits(A.Live, B.Live) && SameBits(A.Backup, B.Backup);
}

TBodySnapshot Now()
{
    TStepLockGuard Lock(Driver());
    return TakeSnapshot(System());
}

// What a key or its button can change that a person sees.
struct TEffect {
    int OffsetX, OffsetY, Selected;
    double Scale, TimeStep;
    int Count;
    std::string FirstName;
    QString Title, Toggle;
    bool ThrowIn, Visible;
    qint64 SavedSize;
    bool operator==(const TEffect&) const = default;
};

QString Describe(const TEffect& E)
{
    return QStringLiteral("offset %1,%2 selected %3 scale %4 step %5 count %6 first %7 title '%8' toggle '%9' "
                          "throw-in %10 visible %11 saved %12")
        .arg(E.OffsetX)
        .arg(E.OffsetY)
        .arg(E.Selected)
        .arg(E.Scale, 0, 'g', 17)
        .arg(E.TimeStep, 0, 'g', 17)
        .arg(E.Count)
        .arg(QString::fromStdString(E.FirstName))
        .arg(E.Title, E.Toggle)
        .arg(E.ThrowIn)
        .arg(E.Visible)
        .arg(E.SavedSize);
}

} // namespace

class EditingWindowTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir Folder;

    QString SavedPath() const { return Folder.filePath(QStringLiteral("saved.xgs")); }
    QString TwoPath() const { return Folder.filePath(QStringLiteral("two.xgs")); }

    void Activate()
    {
        SimulatorWindow->show();
        SimulatorWindow->activateWindow();
        // Without a window system a closed file dialog can stay the active window.
        QApplication::setActiveWindow(SimulatorWindow);
        QTRY_COMPARE(QApplication::activeWindow(), static_cast<QWidget*>(SimulatorWindow));
    }

    // Paused on the scene, the view panned, zoomed and following body 2,
    // no undo steps, no saved file.
    void Start()
    {
        Simulation->Pause();
        Simulation->EndTimePerSecond();
        // Steps too short for anything to merge while a test lets it run.
        Driver()->SetTimeStep(1e-3);
        Driver()->RunSteps(1);
        RestoreSnapshot(System(), Scene());
        Driver()->Republish(); // shown as a window's change is
        Simulation->ClearHistory();
        Simulation->ResetView();
        Simulation->PanBy(5, -7);
        Simulation->SetScale(80.0);
        Simulation->SelectBody(2, false);
        SettingsWindow->ThrowInButton->setChecked(false);
        SettingsWindow->ThrowInButton->setText(QStringLiteral("Bearbeiten"));
        QFile::remove(SavedPath());
        Activate();
    }

    TEffect Effect()
    {
        TEffect E;
        E.OffsetX = Simulation->View().OffsetX;
        E.OffsetY = Simulation->View().OffsetY;
        E.Selected = Simulation->View().Selected;
        E.Scale = Simulation->View().Scale;
        E.TimeStep = Driver()->GetTimeStep();
        {
            TStepLockGuard Lock(Driver());
            E.Count = System().GetCount();
            E.FirstName = E.Count > 0 ? System().GetObject(0)->Name : std::string();
        }
        E.Title = SimulatorWindow->windowTitle();
        E.Toggle = SettingsWindow->ThrowInButton->text();
        E.ThrowIn = SettingsWindow->ThrowInMode();
        E.Visible = SimulatorWindow->isVisible();
        E.SavedSize = QFileInfo(SavedPath()).exists() ? QFileInfo(SavedPath()).size() : -1;
        return E;
    }

    struct TKeyRow {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        std::function<void()> Prepare; // on top of Start
        std::function<void()> Button;  // what the key is to do
        // A new time step takes effect with the next step: take it.
        bool StepAfter = false;
    };

    std::vector<TKeyRow> KeyRows()
    {
        const auto Click = [](QPushButton* const* Button) {
            return [Button] { QTest::mouseClick(*Button, Qt::LeftButton); };
        };
        const auto Nothing = [] {};
        const auto Throwing = [] {
            Simulation->SelectBody(-1, false);
            SettingsWindow->ThrowInButton->setText(QStringLiteral("Einwerfen"));
            SettingsWindow->ThrowInButton->click();
        };
        const auto DeleteFirst = [] { QTest::mouseClick(SettingsWindow->DeleteButton, Qt::LeftButton); };
        return {
            {"Space runs", Qt::Key_Space, {}, Nothing, Click(&SimulatorWindow->RunButton)},
            {"Space pauses", Qt::Key_Space, {}, [] { Simulation->Run(); }, Click(&SimulatorWindow->PauseButton)},
            {"R resets", Qt::Key_R, {}, Nothing, Click(&SimulatorWindow->ResetButton)},
            {"Ctrl+O opens", Qt::Key_O, Qt::ControlModifier, Nothing, Click(&SimulatorWindow->OpenButton)},
            {"Ctrl+S saves", Qt::Key_S, Qt::ControlModifier, Nothing, Click(&SimulatorWindow->SaveButton)},
            {"+ larger step", Qt::Key_Plus, {}, Nothing, Click(&SimulatorWindow->FasterButton), true},
            {"keypad + larger step", Qt::Key_Plus, Qt::KeypadModifier, Nothing, Click(&SimulatorWindow->FasterButton),
             true},
            {"- smaller step", Qt::Key_Minus, {}, Nothing, Click(&SimulatorWindow->SlowerButton), true},
            {"keypad - smaller step", Qt::Key_Minus, Qt::KeypadModifier, Nothing, Click(&SimulatorWindow->SlowerButton),
             true},
            {"Page Up zooms in", Qt::Key_PageUp, {}, Nothing, [] { Wheel(1); }},
            {"Page Down zooms out", Qt::Key_PageDown, {}, Nothing, [] { Wheel(-1); }},
            {"Left pans", Qt::Key_Left, {}, Nothing, [] { Simulation->PanBy(40, 0); }},
            {"Right pans", Qt::Key_Right, {}, Nothing, [] { Simulation->PanBy(-40, 0); }},
            {"Up pans", Qt::Key_Up, {}, Nothing, [] { Simulation->PanBy(0, 40); }},
            {"Down pans", Qt::Key_Down, {}, Nothing, [] { Simulation->PanBy(0, -40); }},
            {"F fits", Qt::Key_F, {}, Nothing, [] { SimulatorWindow->FitToView(); }},
            {"Del deletes", Qt::Key_Delete, {}, Nothing, DeleteFirst},
            {"Ctrl+Z undoes", Qt::Key_Z, Qt::ControlModifier, DeleteFirst, [] { Simulation->Undo(); }},
            {"Ctrl+Shift+Z redoes", Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier,
             [=] {
                 DeleteFirst();
                 Simulation->Undo();
             },
             [] { Simulation->Redo(); }},
            {"Esc leaves throw-in", Qt::Key_Escape, {}, Throwing, [] { SettingsWindow->ThrowInButton->click(); }},
            {"Ctrl+Q closes", Qt::Key_Q, Qt::ControlModifier, Nothing, [] { SimulatorWindow->close(); }},
        };
    }

private slots:
    void initTestCase()
    {
        QVERIFY(Folder.isValid());
        QVERIFY(QFile::copy(QStringLiteral(KELVARA_DATA_DIR "/solsys.xgs"), Folder.filePath("solsys.xgs")));
        QVERIFY(QDir::setCurrent(Folder.path()));
        // One example beside the default scenario, where the settings window lists it.
        QVERIFY(QDir(Folder.path()).mkdir(QStringLiteral("scenarios")));
        QVERIFY(QFile::copy(QStringLiteral(KELVARA_DATA_DIR "/scenarios/Doppelstern.xgs"),
                            Folder.filePath("scenarios/Doppelstern.xgs")));
        TGSystem Two;
        AddBody(Two, "Eins", 0, 0);
        AddBody(Two, "Zwei", AstronomicalUnit, 0);
        SaveToXML(Two, TwoPath().toStdString(), "Zwei");
    }
    void init() { QVERIFY(CreateProgramWindowsWithoutTimers()); }
    void cleanup() { QVERIFY(DestroyProgramWindows()); }

    // "Einwerfen" held down looks unlike released, not by a shade of grey:
    // a click meant to select would otherwise throw a body in.
    void ThrowInLooksDownWhenDown()
    {
        SettingsWindow->show();
        QPushButton* Button = SettingsWindow->ThrowInButton;
        const auto MeanColour = [Button] {
            const QImage Picture = Button->grab().toImage();
            double Sum[3] = {0.0, 0.0, 0.0};
            int Count = 0;
            // The middle third across, clear of the caption's letters' ends.
            for (int Y = Picture.height() / 4; Y < Picture.height() * 3 / 4; ++Y)
                for (int X = 2; X < Picture.width() / 5; ++X, ++Count) {
                    const QColor C = Picture.pixelColor(X, Y);
                    Sum[0] += C.red();
                    Sum[1] += C.green();
                    Sum[2] += C.blue();
                }
            return std::array<double, 3>{Sum[0] / Count, Sum[1] / Count, Sum[2] / Count};
        };
        const auto Up = MeanColour();
        Button->setChecked(true);
        const auto Down = MeanColour();
        Button->setChecked(false);
        const double Apart = std::abs(Up[0] - Down[0]) + std::abs(Up[1] - Down[1]) + std::abs(Up[2] - Down[2]);
        QVERIFY2(Apart > 100.0, qPrintable(QString::number(Apart)));
        QCOMPARE(MeanColour(), Up);
    }

    // Each key against its button (or, without one, the command it stands
    // for): from the same start, both end in the same visible state, and
    // that state is not the start.
    void KeysDoWhatTheirButtonsDo_data()
    {
        QTest::addColumn<int>("Row");
        const std::vector<TKeyRow> Rows = KeyRows();
        for (std::size_t Row = 0; Row < Rows.size(); ++Row)
            QTest::newRow(Rows[Row].Name) << static_cast<int>(Row);
    }
    void KeysDoWhatTheirButtonsDo()
    {
        QFETCH(int, Row);
        const TKeyRow Case = KeyRows()[static_cast<std::size_t>(Row)];
        TModalCatcher Catcher;
        Catcher.FileName = Case.Key == Qt::Key_S ? SavedPath() : TwoPath();

        Start();
        Case.Prepare();
        const TEffect Before = Effect();
        Case.Button();
        if (Case.StepAfter)
            Driver()->RunSteps(1);
        const TEffect ByButton = Effect();
        QVERIFY2(!(ByButton == Before), qPrintable(Describe(Before)));

        Start();
        Case.Prepare();
        QTest::keyClick(SimulatorWindow->ViewBox, Case.Key, Case.Modifiers);
        if (Case.StepAfter)
            Driver()->RunSteps(1);
        const TEffect ByKey = Effect();
        QVERIFY2(ByKey == ByButton, qPrintable(Describe(ByKey) + QStringLiteral("\nbutton: ") + Describe(ByButton)));
        QVERIFY(Catcher.Messages.isEmpty());
    }

    // The keys work wherever the focus is in the main window.
    void KeysWorkWithTheFocusOnAButton()
    {
        Start();
        SimulatorWindow->AboutButton->setFocus();
        QTest::keyClick(SimulatorWindow->AboutButton, Qt::Key_PageDown);
        QCOMPARE(Simulation->View().Scale, 80.0 * 0.8);
        // Space runs rather than pressing the focused about button.
        TModalCatcher Catcher;
        QTest::keyClick(SimulatorWindow->AboutButton, Qt::Key_Space);
        QCOMPARE(SimulatorWindow->windowTitle(), QStringLiteral("Kelvara"));
        QVERIFY(Catcher.Messages.isEmpty());
        QTest::keyClick(SimulatorWindow->AboutButton, Qt::Key_Space);
        QVERIFY(IsPaused());
    }

    void DeleteButtonFollowsTheSelection()
    {
        Start();
        Simulation->SelectBody(-1, false);
        QVERIFY(!SettingsWindow->DeleteButton->isEnabled());
        Simulation->SelectBody(1, false);
        QVERIFY(SettingsWindow->DeleteButton->isEnabled());
        QTest::mouseClick(SettingsWindow->DeleteButton, Qt::LeftButton);
        QCOMPARE(System().GetCount(), 2);
        QCOMPARE(System().GetObject(1)->Name, Scene().Live[2].Name);
        QCOMPARE(Simulation->View().Selected, -1);
        QVERIFY(!SettingsWindow->DeleteButton->isEnabled());
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Einwerfen"));
        // Nothing selected: Del does nothing and records nothing.
        QTest::keyClick(SimulatorWindow->ViewBox, Qt::Key_Delete);
        QCOMPARE(System().GetCount(), 2);
        QCOMPARE(Simulation->History().UndoCount(), std::size_t{1});
    }

    // A double click is two clicks: each release chooses the nearest body,
    // and the view stays as it was.
    void DoubleClickIsTwoClicks()
    {
        Start();
        // As a window system delivers a double click.
        const auto DoubleClick = [](QPoint At) {
            QTest::mousePress(SimulatorWindow->ViewBox, Qt::LeftButton, {}, At);
            QTest::mouseRelease(SimulatorWindow->ViewBox, Qt::LeftButton, {}, At);
            QMouseEvent Second(QEvent::MouseButtonDblClick, At, SimulatorWindow->ViewBox->mapToGlobal(At),
                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(SimulatorWindow->ViewBox, &Second);
            QTest::mouseRelease(SimulatorWindow->ViewBox, Qt::LeftButton, {}, At);
        };
        Simulation->ResetView();
        Simulation->SetScale(1.0);
        const TView Before = Simulation->View();
        // Alpha sits at the middle of the box, (10, 10) far from every body.
        const QPoint OnAlpha(SimulatorWindow->ViewBox->width() / 2, SimulatorWindow->ViewBox->height() / 2);
        int Clicks = 0;
        const QMetaObject::Connection Count = connect(SimulatorWindow->ViewBox, &TPaintBox::OnMouseUp, this, [&] {
            ++Clicks;
            // The choice is dropped between the two clicks; the second makes it again.
            if (Clicks == 1)
                Simulation->SelectBody(-1, false);
        });
        DoubleClick(OnAlpha);
        disconnect(Count);
        QCOMPARE(Clicks, 2);
        QCOMPARE(Simulation->View().Selected, 0);
        Simulation->SelectBody(-1, false);
        DoubleClick(QPoint(10, 10));
        QCOMPARE(Simulation->View().Scale, Before.Scale);
        QCOMPARE(Simulation->View().OffsetX, Before.OffsetX);
        QCOMPARE(Simulation->View().OffsetY, Before.OffsetY);
    }

    // F keeps every body clear of the status lines above and of the names
    // to the right and below, however many status lines there are.
    void FitLeavesTheTextsClear()
    {
        Start();
        SimulatorWindow->resize(640, 480);
        QCoreApplication::processEvents();
        const int Width = SimulatorWindow->ViewBox->width();
        const int Height = SimulatorWindow->ViewBox->height();
        QFont Font = SimulatorWindow->ViewBox->font();
        Font.setPointSize(8);
        const int LineHeight = QFontMetrics(Font).height();
        const int Lines = static_cast<int>(Simulation->StatusLines().size());
        QVERIFY(Lines >= 6);
        QTest::keyClick(SimulatorWindow->ViewBox, Qt::Key_F);
        TStepLockGuard Lock(Driver());
        const TViewCentre Centre = ViewCentre(System(), Simulation->View());
        const int Top = Lines * LineHeight + 16;
        const int Bottom = Height - 16 - LineHeight;
        int Highest = Height;
        int Lowest = 0;
        for (int Index = 0; Index < System().GetCount(); ++Index) {
            const TScreenPoint P = BodyToScreen(*System().GetObject(Index), Centre, Simulation->View(), Width, Height);
            QVERIFY2(P.Y >= Top, qPrintable(QString::number(P.Y)));
            QVERIFY(P.X >= 16 && P.X < Width - 16 - 64);
            QVERIFY(P.Y < Bottom);
            Highest = std::min<int>(Highest, static_cast<int>(P.Y));
            Lowest = std::max<int>(Lowest, static_cast<int>(P.Y));
        }
        // Centred between the texts, not pushed against either.
        QVERIFY(std::abs((Highest + Lowest) - (Top + Bottom)) <= 2);
    }

    // Each kind of action undone and redone bit for bit, the backup with
    // it, and once more undone after the driver has stepped on.
    void UndoAndRedoEachAction_data()
    {
        QTest::addColumn<QString>("Action");
        for (const char* Action :
             {"throw-in", "delete", "edit", "cube", "spiral", "open", "reset", "Sonnensystem", "example"})
            QTest::newRow(Action) << QString::fromLatin1(Action);
    }
    void UndoAndRedoEachAction()
    {
        QFETCH(QString, Action);
        Start();
        TModalCatcher Catcher;
        Catcher.FileName = TwoPath();
        SettingsWindow->CountEdit->setText(QStringLiteral("27"));
        // Some days in: a reset and an example start again from 0, and an
        // undo brings back the time the bodies had.
        Driver()->SetElapsedTime(12345.0);
        const TBodySnapshot Before = Now();
        if (Action == "throw-in") {
            Simulation->SelectBody(-1, false);
            ArmThrowIn(QStringLiteral("Komet"), QStringLiteral("1e20"), QStringLiteral("2.5e6"));
            QTest::mousePress(SimulatorWindow->ViewBox, Qt::LeftButton, {}, QPoint(40, 50));
            QTest::mouseRelease(SimulatorWindow->ViewBox, Qt::LeftButton, {}, QPoint(47, 50));
            SettingsWindow->ThrowInButton->setChecked(false);
        } else if (Action == "delete") {
            Simulation->SelectBody(1, false);
            QTest::keyClick(SimulatorWindow->ViewBox, Qt::Key_Delete);
        } else if (Action == "edit") {
            Simulation->SelectBody(1, false);
            SettingsWindow->LoadBodyIntoEditor({QStringLiteral("Beta"), QStringLiteral("7e25"), QStringLiteral("9e6")});
            QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
        } else if (Action == "cube") {
            QTest::mouseClick(SettingsWindow->CubeButton, Qt::LeftButton);
        } else if (Action == "spiral") {
            QTest::mouseClick(SettingsWindow->SpiralButton, Qt::LeftButton);
        } else if (Action == "open") {
            QTest::mouseClick(SimulatorWindow->OpenButton, Qt::LeftButton);
        } else if (Action == "reset") {
            QTest::mouseClick(SimulatorWindow->ResetButton, Qt::LeftButton);
        } else if (Action == "example") {
            const int Entry = SettingsWindow->ExampleBox->findData(QStringLiteral("Doppelstern.xgs"), Qt::ToolTipRole);
            QVERIFY(Entry >= 0);
            SettingsWindow->ExampleBox->setCurrentIndex(Entry);
            emit SettingsWindow->ExampleBox->activated(Entry);
        } else {
            QTest::mouseClick(SettingsWindow->SolarSystemButton, Qt::LeftButton);
        }
        QVERIFY2(Catcher.Messages.isEmpty(), qPrintable(Catcher.Messages.join('\n')));
        Simulation->Pause();
        const TBodySnapshot After = Now();
        const double TimeAfter = Driver()->GetElapsedTime();
        QCOMPARE(TimeAfter, Action == "reset" || Action == "example" ? 0.0 : 12345.0);
        QVERIFY(!SameBits(After, Before));
        QCOMPARE(Simulation->History().UndoCount(), std::size_t{1});

        Activate();
        QTest::keyClick(SimulatorWindow->ViewBox, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(SameBits(Now(), Before));
        QCOMPARE(Driver()->GetElapsedTime(), 12345.0);
        QTest::keyClick(SimulatorWindow->ViewBox, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(SameBits(Now(), After));
        QCOMPARE(Driver()->GetElapsedTime(), TimeAfter);

        // Undo while the driver steps: it parks first, then goes back. The
        // time is read before the run: a paced example may reach the one
        // tick's limit at once and wait there.
        const double Started = Driver()->GetElapsedTime();
        Simulation->Run();
        // One repaint tick's pace, for an example that is paced by it.
        Simulation->AdvancePace(0.1);
        QTRY_VERIFY(Driver()->GetElapsedTime() > Started);
        QTest::keyClick(SimulatorWindow->ViewBox, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(IsPaused());
        QVERIFY(SimulatorWindow->windowTitle().endsWith(QStringLiteral("(pausiert)")));
        QVERIFY(SameBits(Now(), Before));
        QCOMPARE(Driver()->GetElapsedTime(), 12345.0);
        // Nothing further back.
        QTest::keyClick(SimulatorWindow->ViewBox, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(SameBits(Now(), Before));
    }

    // A new action after an undo drops the steps that could be redone.
    void NewActionEndsRedo()
    {
        Start();
        Simulation->SelectBody(0, false);
        QTest::keyClick(SimulatorWindow->ViewBox, Qt::Key_Delete);
        QTest::keyClick(SimulatorWindow->ViewBox, Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(Simulation->History().CanRedo());
        Simulation->SelectBody(2, false);
        QTest::keyClick(SimulatorWindow->ViewBox, Qt::Key_Delete);
        QVERIFY(!Simulation->History().CanRedo());
        const TBodySnapshot Two = Now();
        QTest::keyClick(SimulatorWindow->ViewBox, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        QVERIFY(SameBits(Now(), Two));
    }

    // A failed open or load records nothing and leaves both histories as
    // they were: the step undone before it can still be redone.
    void FailedLoadLeavesTheHistories()
    {
        QFile Broken(Folder.filePath(QStringLiteral("broken.xgs")));
        QVERIFY(Broken.open(QIODevice::WriteOnly));
        Broken.write("<GSystem");
        Broken.close();
        QTemporaryDir Empty;
        QVERIFY(Empty.isValid());
        for (const bool ByButton : {true, false}) {
            Start();
            SettingsWindow->CountEdit->setText(QStringLiteral("27"));
            QTest::mouseClick(SettingsWindow->CubeButton, Qt::LeftButton);
            const TBodySnapshot Cube = Now();
            Activate();
            QTest::keyClick(SimulatorWindow->ViewBox, Qt::Key_Z, Qt::ControlModifier);
            QVERIFY(Simulation->History().CanRedo());
            const TBodySnapshot Before = Now();
            TModalCatcher Catcher;
            if (ByButton) {
                Catcher.FileName = Broken.fileName();
                QTest::mouseClick(SimulatorWindow->OpenButton, Qt::LeftButton);
            } else {
                // "Sonnensystem" without a "solsys.xgs" to read.
                const QString Here = QDir::currentPath();
                QVERIFY(QDir::setCurrent(Empty.path()));
                QTest::mouseClick(SettingsWindow->SolarSystemButton, Qt::LeftButton);
                QVERIFY(QDir::setCurrent(Here));
            }
            QCOMPARE(Catcher.Messages.size(), 1);
            // In the window's language; the XML library's reason as it comes.
            const QString Expected =
                ByButton ? QStringLiteral(
                               "Die Datei \"%1\" kann nicht gelesen werden: kein wohlgeformtes XML-Dokument (Zeile ")
                               .arg(Broken.fileName())
                         : QStringLiteral("solsys.xgs: das Standardszenario wurde nicht gefunden; gesucht in ");
            QVERIFY2(Catcher.Messages.constFirst().startsWith(Expected), qPrintable(Catcher.Messages.constFirst()));
            QVERIFY(SameBits(Now(), Before));
            QVERIFY(!Simulation->History().CanUndo());
            QCOMPARE(Simulation->History().RedoCount(), std::size_t{1});
            Activate();
            QTest::keyClick(SimulatorWindow->ViewBox, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
            QVERIFY(SameBits(Now(), Cube));
        }
    }
};

KELVARA_QTEST_MAIN(EditingWindowTest)
#include "EditingWindowTest.moc"
