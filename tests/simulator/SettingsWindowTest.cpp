// The settings window against a real main window and driver. The driver is
// parked at the start of every case and the main window's timers are stopped,
// so the bodies change only where a case steps them on purpose.
#include "tests/simulator/ProgramWindows.h"
#include "simulator/NumberParse.h"
#include "files/ScenarioReader.h"

#include "engine/GSystem.h"
#include "driver/GSystemThread.h"
#include "tests/simulator/TestMain.h"
#include "tests/common/TestScenes.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct TTestBody {
    const char* Name;
    double Mass;
    double Diameter;
    double PosX = 0.0;
};

QLocale LocaleNamed(const QString& Name)
{
    return Name == QLatin1String("de") ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c();
}

// The message of the error Action throws, or an empty text.
QString ErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const std::exception& Error) {
        return QString::fromStdString(Error.what());
    }
    return {};
}

const QString BodyGone = QStringLiteral("Fehler: Objekt nicht mehr vorhanden");

// Answers every modal box with the object name Name ("ErrorBox" for the
// application's error dialog, "MessageBox" for a plain message) with OK while
// it lives, and keeps the texts shown.
class TBoxCloser : public QObject {
public:
    explicit TBoxCloser(const QString& Name)
    {
        connect(&Timer, &QTimer::timeout, this, [this, Name] {
            for (QWidget* Window : QApplication::topLevelWidgets()) {
                auto* Box = qobject_cast<QMessageBox*>(Window);
                if (Box && Box->objectName() == Name && Box->isVisible()) {
                    Shown << Box->text();
                    Box->accept();
                }
            }
        });
        Timer.start(10);
    }
    QStringList Shown;

private:
    QTimer Timer;
};

} // namespace

class SettingsWindowTest : public QObject {
    Q_OBJECT

    // The window's plain message boxes, answered and their texts kept.
    std::unique_ptr<TBoxCloser> Plain;

    // Parks the driver and makes Bodies the live bodies and the backup.
    static void SetBodies(const std::vector<TTestBody>& Bodies)
    {
        Driver()->Pause(false, false);
        System().CreateCube(0, 1.0, 1.0, 1.0, 1.0, 1.0);
        for (const TTestBody& Wanted : Bodies) {
            PMasseObjekt Body = NewObject();
            Body->Name = Wanted.Name;
            Body->Mass = Wanted.Mass;
            Body->Diameter = Wanted.Diameter;
            Body->PosX = Wanted.PosX;
            if (!System().AddObject(Body))
                throw std::logic_error("test body refused");
        }
        System().SaveBackup();
        Driver()->Republish(); // shown as a window's change is
    }

    static QStringList ListEntries()
    {
        QStringList Entries;
        for (int I = 0; I < SettingsWindow->NameBox->count(); ++I)
            Entries << SettingsWindow->NameBox->itemText(I);
        return Entries;
    }

    // Opens the name list as a user does and clicks entry Index.
    static void ChooseEntry(int Index)
    {
        OpenList();
        ClickEntry(Index);
    }
    static void OpenList()
    {
        SettingsWindow->NameBox->showPopup();
        QTRY_VERIFY(SettingsWindow->NameBox->view()->isVisible());
    }
    static void ClickEntry(int Index)
    {
        QAbstractItemView* List = SettingsWindow->NameBox->view();
        const QRect Cell = List->visualRect(List->model()->index(Index, 0));
        QVERIFY(Cell.isValid());
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Cell.center());
        QTRY_VERIFY(!List->isVisible());
    }

    // The driver stays parked: no simulated time passes.
    static void VerifyParked()
    {
        const double Elapsed = Driver()->GetElapsedTime();
        QTest::qWait(30);
        QCOMPARE(Driver()->GetElapsedTime(), Elapsed);
    }

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale::c());
        QVERIFY(QFile::exists(QStringLiteral("solsys.xgs")));
        Simulation = new TSimulation;
        DataTableWindow = new TDataTableWindow(Simulation);
        // The settings window is made anew for every case, and no case asks
        // the main window to show it.
        SimulatorWindow = new TSimulatorWindow(*Simulation, nullptr, DataTableWindow);
        SimulatorWindow->RepaintTimer->stop();
        SimulatorWindow->MeasureTimer->stop();
    }

    void init()
    {
        QLocale::setDefault(QLocale::c());
        Driver()->Pause(false, false);
        Driver()->SetThreadCount(0);
        ResetView(Simulation->View);
        // Through the commands: an example's pace holds the driver's time limit.
        Simulation->EndTimePerSecond();
        Simulation->SetMethod(TIntegratorKind::Euler);
        Simulation->SetForces(TForceKind::Exact);
        Driver()->SetTheta(DefaultTheta);
        Simulation->TargetTimePerSecond = 0.0;
        delete SettingsWindow;
        SettingsWindow = new TSettingsWindow(*Simulation);
        Plain = std::make_unique<TBoxCloser>(QStringLiteral("MessageBox"));
        SettingsWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(SettingsWindow));
    }

    void cleanupTestCase()
    {
        delete SettingsWindow;
        SettingsWindow = nullptr;
        delete DataTableWindow;
        DataTableWindow = nullptr;
        delete SimulatorWindow;
        SimulatorWindow = nullptr;
        delete Simulation;
        Simulation = nullptr;
        QVERIFY(TGSystemThread::WaitAllReleased(std::chrono::seconds(10)));
    }

    void InitialStateMatchesTheDriver()
    {
        QCOMPARE(SettingsWindow->windowTitle(), QStringLiteral("Einstellungen"));
        QCOMPARE(SettingsWindow->Pages->currentWidget(), SettingsWindow->DisplayPage);
        QCOMPARE(Driver()->GetThreadCount(), 0);
        QVERIFY(SettingsWindow->SingleCoreCheck->isChecked() && SettingsWindow->SingleCoreCheck->isEnabled());
        QCOMPARE(SettingsWindow->ThreadCountSpin->value(), 1);
        QVERIFY(SettingsWindow->StepModeRadio->isChecked());
        QCOMPARE(SettingsWindow->AccuracyUnitLabel->text(), QStringLiteral("s/Berechnung"));
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("Masse"));
        QCOMPARE(SettingsWindow->NameBox->count(), 0);
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Einwerfen"));
        QVERIFY(SettingsWindow->ThrowInButton->isCheckable() && !SettingsWindow->ThrowInButton->isChecked());
        for (const char* Name : {"Edit1", "Edit2", "Edit3", "Edit10", "ComboBox1", "ToggleBox1", "Memo1", "Bevel1"})
            QVERIFY2(SettingsWindow->findChild<QWidget*>(QString::fromLatin1(Name)), Name);
    }

    // Every control: the page or group it sits on, its caption (or initial
    // text or value) and its place and size there.
    void EveryControlAsLaidOut_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Parent");
        QTest::addColumn<QString>("Caption");
        QTest::addColumn<QRect>("Geometry");
        struct TRow {
            const char* Name;
            const char* Parent;
            const char* Caption;
            QRect Geometry;
        };
        const TRow Rows[] = {
            {"Label1", "TabSheet1", "Zoomfaktor Durchmesser:", {0, 0, 178, 18}},
            {"TrackBar1", "TabSheet1", "1", {0, 16, 178, 46}},
            {"CheckBox1", "TabSheet1", "Anzahl Objekte anzeigen", {190, 0, 190, 24}},
            {"CheckBox2", "TabSheet1", "Genauigkeit anzeigen", {190, 24, 168, 24}},
            {"CheckBox3", "TabSheet1", "Berechnungen/sec anzeigen", {190, 48, 210, 24}},
            {"CheckBox4", "TabSheet1", "Zeitüberbrückung anzeigen", {190, 72, 207, 24}},
            {"CheckBox5", "TabSheet1", "vergangene Tage anzeigen", {190, 96, 199, 24}},
            {"CheckBox6", "TabSheet1", "Objektnamen anzeigen", {190, 120, 179, 24}},
            {"CheckBox7", "TabSheet1", "Anzahl Threads anzeigen", {190, 144, 190, 24}},
            {"CheckBox9", "TabSheet1", "Objektdetails anzeigen", {190, 168, 180, 24}},
            {"GroupBox1", "TabSheet2", "aktuelles System bearbeiten:", {0, 0, 233, 187}},
            {"Label2", "GroupBox1Client", "Name:", {0, 0, 45, 18}},
            {"ComboBox1", "GroupBox1Client", "Masse", {0, 16, 223, 29}},
            {"Label3", "GroupBox1Client", "Masse:", {0, 43, 48, 18}},
            {"Edit1", "GroupBox1Client", "0.0e0", {0, 59, 223, 27}},
            {"Label4", "GroupBox1Client", "Durchmesser:", {0, 91, 93, 18}},
            {"Edit2", "GroupBox1Client", "0.0e0", {0, 107, 223, 27}},
            {"ToggleBox1", "GroupBox1Client", "Einwerfen", {0, 139, 223, 25}},
            {"GroupBox2", "TabSheet2", "neues System erzeugen:", {238, 0, 233, 187}},
            {"Button1", "GroupBox2Client", "Sonnensystem", {0, 0, 223, 25}},
            {"Bevel1", "GroupBox2Client", "", {0, 26, 229, 7}},
            {"Label5", "GroupBox2Client", "Masse (von-bis):", {0, 34, 93, 15}},
            {"Edit3", "GroupBox2Client", "1e25", {0, 46, 55, 27}},
            {"Edit4", "GroupBox2Client", "1e29", {54, 46, 55, 27}},
            {"Label7", "GroupBox2Client", "Durchm.(von-bis):", {114, 34, 102, 15}},
            {"Edit5", "GroupBox2Client", "1e8", {114, 46, 55, 27}},
            {"Edit6", "GroupBox2Client", "1e9", {168, 46, 55, 27}},
            {"Label10", "GroupBox2Client", "Abstand:", {0, 74, 51, 15}},
            {"Edit8", "GroupBox2Client", "1e9", {0, 86, 73, 27}},
            {"Label11", "GroupBox2Client", "Impuls:", {75, 74, 42, 15}},
            {"Edit9", "GroupBox2Client", "1e3", {75, 86, 73, 27}},
            {"Label12", "GroupBox2Client", "Anzahl:", {150, 74, 43, 15}},
            {"Edit10", "GroupBox2Client", "100", {150, 86, 73, 27}},
            {"Button2", "GroupBox2Client", "Würfel aus Eigenschaften", {0, 114, 223, 25}},
            {"Button4", "GroupBox2Client", "Spirale aus Eigenschaften", {0, 139, 223, 25}},
            {"SpinEdit1", "TabSheet3", "1", {6, 3, 72, 27}},
            {"CheckBox8", "TabSheet3", "Singlecore optimiert", {6, 27, 164, 24}},
            {"RadioButton1", "TabSheet4", "Zeit pro Berechnung konstant halten", {8, 9, 268, 24}},
            {"RadioButton2", "TabSheet4", "Zeit pro Sekunde konstant halten", {8, 35, 247, 24}},
            {"Edit7", "TabSheet4", "1", {8, 59, 54, 27}},
            {"Label9", "TabSheet4", "s/Berechnung", {62, 65, 92, 18}},
            {"Button3", "TabSheet4", "aktualisieren", {164, 58, 112, 25}},
            {"Label14", "TabSheet4", "Verfahren:", {290, 9, 170, 18}},
            {"ComboBox3", "TabSheet4", "Euler (Standard)", {290, 29, 170, 27}},
            {"Label15", "TabSheet4", "Toleranz:", {290, 62, 170, 18}},
            {"Edit11", "TabSheet4", "1E-9", {290, 80, 100, 27}},
            {"Label16", "TabSheet4", "Kräfte:", {8, 100, 150, 18}},
            {"ComboBox4", "TabSheet4", "exakt", {8, 118, 150, 27}},
            {"Label17", "TabSheet4", "θ:", {164, 100, 60, 18}},
            {"Edit12", "TabSheet4", "0.5", {164, 118, 60, 27}},
        };
        for (const TRow& Row : Rows)
            QTest::newRow(Row.Name) << QString::fromLatin1(Row.Name) << QString::fromLatin1(Row.Parent)
                                    << QString::fromUtf8(Row.Caption) << Row.Geometry;
    }
    void EveryControlAsLaidOut()
    {
        QFETCH(QString, Name);
        QFETCH(QString, Parent);
        QFETCH(QString, Caption);
        QFETCH(QRect, Geometry);
        auto* Control = SettingsWindow->findChild<QWidget*>(Name);
        QVERIFY(Control);
        QCOMPARE(Control->parentWidget()->objectName(), Parent);
        QCOMPARE(Control->geometry(), Geometry);
        QString Shown;
        if (auto* Label = qobject_cast<QLabel*>(Control))
            Shown = Label->text();
        else if (auto* Button = qobject_cast<QAbstractButton*>(Control))
            Shown = Button->text();
        else if (auto* Edit = qobject_cast<QLineEdit*>(Control))
            Shown = Edit->text();
        else if (auto* Combo = qobject_cast<QComboBox*>(Control))
            Shown = Combo->currentText();
        else if (auto* Group = qobject_cast<QGroupBox*>(Control))
            Shown = Group->title();
        else if (auto* Spin = qobject_cast<QSpinBox*>(Control))
            Shown = QString::number(Spin->value());
        else if (auto* Slider = qobject_cast<QSlider*>(Control))
            Shown = QString::number(Slider->value());
        QCOMPARE(Shown, Caption);
    }

    // "Löschen" sits beside the body editor, inside its group, over no other
    // control, and is disabled while nothing is selected.
    void DeleteButtonCoversNothing()
    {
        QPushButton* Button = SettingsWindow->DeleteButton;
        QCOMPARE(Button->text(), QString::fromUtf8("Löschen"));
        QCOMPARE(Button->parentWidget()->objectName(), QStringLiteral("GroupBox1Client"));
        QVERIFY(Button->parentWidget()->rect().contains(Button->geometry()));
        for (QWidget* Other : Button->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (Other != Button)
                QVERIFY2(!Other->geometry().intersects(Button->geometry()), qPrintable(Other->objectName()));
        }
        QVERIFY(!Button->isEnabled());
    }

    // The switches added to the display page start off, lie inside it over
    // none of its other controls, and are what the main window reads; the
    // trails switch also has the driver record the paths while it is on.
    void AddedSwitchesCoverNothing_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Caption");
        QTest::newRow("conservation") << QStringLiteral("CheckBox10") << QString::fromUtf8("Erhaltungsgrößen anzeigen");
        QTest::newRow("trails") << QStringLiteral("CheckBox11") << QString::fromUtf8("Bahnen anzeigen");
    }
    void AddedSwitchesCoverNothing()
    {
        QFETCH(QString, Name);
        QFETCH(QString, Caption);
        auto* Box = SettingsWindow->DisplayPage->findChild<QCheckBox*>(Name, Qt::FindDirectChildrenOnly);
        QVERIFY(Box);
        const auto Read = [&] {
            const TOverlaySwitches Show = SettingsWindow->OverlaySwitches();
            return Box == SettingsWindow->ConservationCheck ? Show.Conservation : Show.Trails;
        };
        const auto Recording = [] {
            Driver()->LockSystem();
            const bool On = Driver()->Trails().Recording();
            Driver()->UnlockSystem();
            return On;
        };
        QCOMPARE(Box->text(), Caption);
        QVERIFY(!Box->isChecked());
        QVERIFY(!Read());
        QVERIFY(!Recording());
        QVERIFY(SettingsWindow->DisplayPage->rect().contains(Box->geometry()));
        for (QWidget* Other : SettingsWindow->DisplayPage->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (Other != Box)
                QVERIFY2(!Other->geometry().intersects(Box->geometry()), qPrintable(Other->objectName()));
        }
        Box->setChecked(true);
        QVERIFY(Read());
        QCOMPARE(Recording(), Box == SettingsWindow->TrailsCheck);
        Box->setChecked(false);
        QVERIFY(!Recording());
    }

    // The window itself, its pages, and the note along the bottom of the
    // "Threads" page.
    void WindowAndPagesAsLaidOut()
    {
        QCOMPARE(SettingsWindow->windowTitle(), QStringLiteral("Einstellungen"));
        QCOMPARE(SettingsWindow->size(), QSize(475, 230));
        QCOMPARE(SettingsWindow->pos(), QPoint(391, 177));
        QCOMPARE(SettingsWindow->minimumSize(), QSize(475, 230));
        QCOMPARE(SettingsWindow->maximumSize(), QSize(475, 230));
        QCOMPARE(SettingsWindow->Pages->geometry(), QRect(0, 0, 475, 230));
        const QStringList Pages = {"Darstellung", "Objekte", "Threads", "Genauigkeit"};
        QCOMPARE(SettingsWindow->Pages->count(), Pages.size());
        for (int Page = 0; Page < Pages.size(); ++Page) {
            QCOMPARE(SettingsWindow->Pages->tabText(Page), Pages[Page]);
            QCOMPARE(SettingsWindow->Pages->widget(Page)->objectName(), QStringLiteral("TabSheet%1").arg(Page + 1));
        }
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->ThreadsPage);
        QTRY_VERIFY(SettingsWindow->ThreadsNote->isVisible());
        const QRect Page = SettingsWindow->ThreadsPage->rect();
        QCOMPARE(SettingsWindow->ThreadsNote->geometry(), QRect(0, Page.height() - 44, Page.width(), 44));
        QVERIFY(SettingsWindow->ThreadsNote->isReadOnly());
        QVERIFY(!SettingsWindow->ThreadsNote->isEnabled());
        QVERIFY(!SettingsWindow->ThreadsNote->toPlainText().isEmpty());
    }

    void TrackBarSetsTheDiameterZoom()
    {
        SettingsWindow->DiameterZoomSlider->setValue(200);
        QCOMPARE(Simulation->View.DiameterZoom, 200.0);
        SettingsWindow->DiameterZoomSlider->setValue(1);
        QCOMPARE(Simulation->View.DiameterZoom, 1.0);
    }

    void NameListHoldsTheFirstHundredBodies()
    {
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->BodiesPage);
        Driver()->Pause(false, false);
        MakeWindowCube(System(), 250);
        Driver()->Republish();
        SettingsWindow->MassEdit->setText(QStringLiteral("7"));
        Simulation->View.OffsetX = 3;
        QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton); // throw-in mode on
        SettingsWindow->NameBox->showPopup();
        SettingsWindow->NameBox->hidePopup();
        QCOMPARE(SettingsWindow->NameBox->count(), 100);
        QCOMPARE(ListEntries().first(), QStringLiteral("M0"));
        QCOMPARE(ListEntries().last(), QStringLiteral("M99"));

        SetBodies({{"A", 1e20, 1e6}, {"B", 1e20, 1e6}, {"C", 1e20, 1e6}, {"D", 1e20, 1e6}, {"E", 1e20, 1e6}});
        SettingsWindow->OnNameBoxDropDown();
        QCOMPARE(ListEntries(), QStringList({"A", "B", "C", "D", "E"}));
        SetBodies({{"X", 1e20, 1e6}, {"Y", 1e20, 1e6}, {"Z", 1e20, 1e6}});
        SettingsWindow->OnNameBoxDropDown();
        QCOMPARE(ListEntries(), QStringList({"X", "Y", "Z"}));

        // Filling the list is not a choice: the text, the editor, the toggle
        // and the view stay as they were.
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("Masse"));
        QCOMPARE(SettingsWindow->MassEdit->text(), QStringLiteral("7"));
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Einwerfen"));
        QVERIFY(SettingsWindow->ThrowInButton->isChecked());
        QCOMPARE(Simulation->View.Selected, -1);
        QCOMPARE(Simulation->View.OffsetX, 3);
    }

    void ChoosingABodyFillsTheEditorAndFollowsIt()
    {
        QLocale::setDefault(LocaleNamed(QStringLiteral("de")));
        SetBodies({{"M0", 1e29, 1e9}, {"M1", 1e28, 1e9}, {"Erde", 2e30, 1.4e9}, {"M3", 1e27, 1e9}});
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->BodiesPage);
        Simulation->View.OffsetX = 5;
        Simulation->View.OffsetY = -7;
        QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton); // throw-in mode on
        QVERIFY(SettingsWindow->ThrowInButton->isChecked());

        ChooseEntry(2);
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("Erde"));
        QCOMPARE(SettingsWindow->MassEdit->text(), QStringLiteral("2,00000E+30"));
        QCOMPARE(SettingsWindow->DiameterEdit->text(), QStringLiteral("1,40000E+09"));
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Bearbeiten"));
        QVERIFY(!SettingsWindow->ThrowInButton->isChecked());
        QCOMPARE(Simulation->View.OffsetX, 0);
        QCOMPARE(Simulation->View.OffsetY, 0);
        QCOMPARE(Simulation->View.Selected, 2);

        // A typed name designates no entry: throw-in caption, no following.
        // It is not completed to a listed name either ("M" to "M0").
        Simulation->View.OffsetX = 3;
        SettingsWindow->NameBox->lineEdit()->clear();
        SettingsWindow->activateWindow();
        SettingsWindow->NameBox->setFocus();
        QTRY_VERIFY(SettingsWindow->NameBox->lineEdit()->hasFocus());
        QTest::keyClicks(SettingsWindow->NameBox->lineEdit(), QStringLiteral("M"));
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("M"));
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Einwerfen"));
        QCOMPARE(Simulation->View.Selected, -1);
        QCOMPARE(Simulation->View.OffsetX, 3);
        QVERIFY(Plain->Shown.isEmpty());
    }

    void EditorLoadedFromAClickInTheViewIsNoChoice()
    {
        SetBodies({{"A", 1e20, 1e6}, {"Erde", 6e24, 1.2e7}});
        SettingsWindow->OnNameBoxDropDown();
        Simulation->View.Selected = 1;
        Simulation->View.OffsetX = 6;
        SettingsWindow->LoadBodyIntoEditor({QStringLiteral("Erde"), QStringLiteral("6E24"), QStringLiteral("12000000")});
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("Erde"));
        QCOMPARE(SettingsWindow->MassEdit->text(), QStringLiteral("6E24"));
        QCOMPARE(SettingsWindow->DiameterEdit->text(), QStringLiteral("12000000"));
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Bearbeiten"));
        QCOMPARE(Simulation->View.Selected, 1);
        QCOMPARE(Simulation->View.OffsetX, 6);

        // The edit then goes to that body.
        SettingsWindow->MassEdit->setText(QStringLiteral("7e24"));
        QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
        QCOMPARE(System().GetObject(1)->Mass, 7e24);
        QVERIFY(!SettingsWindow->ThrowInButton->isChecked());
    }

    void ChoosingAnEntryBeyondTheListSelectsNothingElse()
    {
        SetBodies({{"A", 1e20, 1e6}, {"B", 1e20, 1e6}, {"C", 1e20, 1e6}, {"D", 1e20, 1e6}, {"E", 1e20, 1e6}});
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->BodiesPage);
        OpenList();
        QCOMPARE(SettingsWindow->NameBox->count(), 5);
        // Bodies merge away before the user picks from the open list.
        SetBodies({{"A", 1e20, 1e6}, {"B", 1e20, 1e6}, {"C", 1e20, 1e6}});
        Simulation->View.OffsetX = 4;
        const QString Mass = SettingsWindow->MassEdit->text();
        ClickEntry(4);
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("E"));
        QCOMPARE(Simulation->View.Selected, 4);
        QCOMPARE(SettingsWindow->MassEdit->text(), Mass);
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Einwerfen"));
        QCOMPARE(Simulation->View.OffsetX, 4);
    }

    void ThrowInToggleOnlyStaysWhereItIsPut()
    {
        SetBodies({{"A", 1e20, 1e6}, {"B", 2e20, 2e6}});
        SettingsWindow->MassEdit->setText(QStringLiteral("5e30"));
        QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
        QVERIFY(SettingsWindow->ThrowInButton->isChecked());
        QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
        QVERIFY(!SettingsWindow->ThrowInButton->isChecked());
        QCOMPARE(System().GetObject(0)->Mass, 1e20);
        QCOMPARE(System().GetObject(1)->Mass, 2e20);
        QVERIFY(Plain->Shown.isEmpty());
    }

    void EditAppliesMassThenDiameter_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QString>("MassText");
        QTest::addColumn<QString>("DiameterText");
        QTest::addColumn<QString>("Error");
        QTest::addColumn<double>("Mass");
        QTest::addColumn<double>("Diameter");
        const double OldMass = 2e20;
        const double OldDiameter = 2e6;
        QTest::newRow("valid C") << "C" << "3e30" << "2.5e9" << "" << 3e30 << 2.5e9;
        QTest::newRow("valid de") << "de" << "3,5e30" << "2e9" << "" << 3.5e30 << 2e9;
        QTest::newRow("mass refused: default text on de")
            << "de" << "0.0e0" << "2e9" << "\"0.0e0\" is an invalid float" << OldMass << OldDiameter;
        // Any mass is taken as typed; the engine keeps bodies of mass 0 or
        // below finite.
        QTest::newRow("mass 0") << "C" << "0" << "2e9" << "" << 0.0 << 2e9;
        QTest::newRow("negative mass") << "de" << "-3e30" << "2e9" << "" << -3e30 << 2e9;
        QTest::newRow("diameter refused after the mass")
            << "C" << "3e30" << "1,5" << "\"1,5\" is an invalid float" << 3e30 << OldDiameter;
    }
    void EditAppliesMassThenDiameter()
    {
        QFETCH(QString, Locale);
        QFETCH(QString, MassText);
        QFETCH(QString, DiameterText);
        QFETCH(QString, Error);
        QFETCH(double, Mass);
        QFETCH(double, Diameter);
        QLocale::setDefault(LocaleNamed(Locale));
        SetBodies({{"A", 1e20, 1e6}, {"B", 2e20, 2e6}, {"C", 3e20, 3e6}});
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->BodiesPage);
        ChooseEntry(1);
        SettingsWindow->MassEdit->setText(MassText);
        SettingsWindow->DiameterEdit->setText(DiameterText);

        if (Error.isEmpty()) {
            QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
        } else {
            // The user's press; its error would reach the application's error dialog.
            SettingsWindow->ThrowInButton->setChecked(true);
            QCOMPARE(ErrorOf([] { SettingsWindow->OnThrowInClicked(); }), Error);
        }
        QCOMPARE(System().GetObject(1)->Mass, Mass);
        QCOMPARE(System().GetObject(1)->Diameter, Diameter);
        QCOMPARE(System().GetObject(0)->Mass, 1e20);
        QCOMPARE(System().GetObject(2)->Diameter, 3e6);
        QCOMPARE(System().Backup.At(1)->Mass, 2e20); // a reset undoes the edit
        QCOMPARE(SettingsWindow->ThrowInButton->isChecked(), !Error.isEmpty());
        QVERIFY(Plain->Shown.isEmpty());

        if (!Error.isEmpty()) {
            // Releasing the button tries the edit again.
            SettingsWindow->MassEdit->setText(QStringLiteral("7e30"));
            SettingsWindow->DiameterEdit->setText(QStringLiteral("7e9"));
            QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
            QCOMPARE(System().GetObject(1)->Mass, 7e30);
            QCOMPARE(System().GetObject(1)->Diameter, 7e9);
            QVERIFY(!SettingsWindow->ThrowInButton->isChecked());
        }
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Bearbeiten"));
        QCOMPARE(Simulation->View.Selected, 1);
    }

    void EditRefusesABodyThatMergedAway()
    {
        // A and B touch and merge in the first step; "Ziel" then moves from
        // index 2 to 1 and "Andere" takes index 2.
        SetBodies({{"A", 1e30, 1e9, 0.0}, {"B", 1e30, 1e9, 1e8}, {"Ziel", 1e24, 1e7, 1e12},
                   {"Andere", 1e24, 1e7, 2e12}});
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->BodiesPage);
        ChooseEntry(2);
        QCOMPARE(Simulation->View.Selected, 2);
        Driver()->RunSteps(1);
        QCOMPARE(System().GetCount(), 3);
        QCOMPARE(System().GetObject(2)->Name, std::string("Andere"));

        SettingsWindow->MassEdit->setText(QStringLiteral("5e30"));
        SettingsWindow->DiameterEdit->setText(QStringLiteral("5e9"));
        QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
        QCOMPARE(Plain->Shown, QStringList({BodyGone}));
        QVERIFY(!SettingsWindow->ThrowInButton->isChecked());
        QCOMPARE(System().GetObject(1)->Mass, 1e24);
        QCOMPARE(System().GetObject(2)->Mass, 1e24);
        QCOMPARE(System().GetObject(2)->Diameter, 1e7);

        // An index past the end of the list is refused the same way, even
        // with numbers that would be refused themselves.
        Plain->Shown.clear();
        SetBodies({{"A", 1e20, 1e6}});
        SettingsWindow->MassEdit->setText(QStringLiteral("kaputt"));
        QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
        QCOMPARE(Plain->Shown, QStringList({BodyGone}));
        QCOMPARE(System().GetObject(0)->Mass, 1e20);
    }

    void RefusalsReachTheUserThroughTheApplication()
    {
        // The window's own message boxes and the application's error dialog,
        // as a user meets them.
        Plain.reset();
        delete SettingsWindow;
        SettingsWindow = new TSettingsWindow(*Simulation);
        SettingsWindow->show();
        SetBodies({{"A", 1e20, 1e6}});
        {
            TBoxCloser Errors(QStringLiteral("ErrorBox"));
            SettingsWindow->CountEdit->setText(QStringLiteral("zehn"));
            QTest::mouseClick(SettingsWindow->CubeButton, Qt::LeftButton);
            SettingsWindow->AccuracyEdit->setText(QStringLiteral("1,5"));
            QTest::mouseClick(SettingsWindow->ApplyAccuracyButton, Qt::LeftButton);
            QCOMPARE(Errors.Shown, QStringList({"\"zehn\" is an invalid integer", "\"1,5\" is an invalid float"}));
        }
        {
            TBoxCloser Plain(QStringLiteral("MessageBox"));
            SettingsWindow->CountEdit->setText(QStringLiteral("70000"));
            QTest::mouseClick(SettingsWindow->SpiralButton, Qt::LeftButton);
            Simulation->View.Selected = 3; // beyond the one body
            QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
            QCOMPARE(Plain.Shown,
                     QStringList({"Die Anzahl muss zwischen 0 und 65535 liegen!", BodyGone}));
        }
        QCOMPARE(System().GetCount(), 1);
        QVERIFY(!SettingsWindow->ThrowInButton->isChecked());
    }

    // A refused number ends its handler with the error dialog, and the other
    // receivers of the same click still run.
    void RefusedNumberLetsTheOtherReceiversRun()
    {
        QTest::mouseClick(SimulatorWindow->RunButton, Qt::LeftButton);
        QCOMPARE(SimulatorWindow->windowTitle(), QStringLiteral("Kelvara"));
        int OtherReceivers = 0;
        connect(SettingsWindow->CubeButton, &QPushButton::clicked, SettingsWindow, [&] { ++OtherReceivers; });
        TBoxCloser Errors(QStringLiteral("ErrorBox"));
        SettingsWindow->CountEdit->setText(QStringLiteral("zehn"));
        QTest::mouseClick(SettingsWindow->CubeButton, Qt::LeftButton);
        QCOMPARE(Errors.Shown, QStringList({"\"zehn\" is an invalid integer"}));
        QCOMPARE(OtherReceivers, 1);
        QCOMPARE(SimulatorWindow->windowTitle(), QStringLiteral("Kelvara (pausiert)"));
        VerifyParked();
    }

    void ThreadCountFollowsSpinFieldAndCheckBox()
    {
        SettingsWindow->ThreadCountSpin->setValue(4);
        QVERIFY(!SettingsWindow->SingleCoreCheck->isEnabled());
        QVERIFY(!SettingsWindow->SingleCoreCheck->isChecked());
        QCOMPARE(Driver()->GetThreadCount(), 4);

        SettingsWindow->ThreadCountSpin->setValue(1);
        QVERIFY(SettingsWindow->SingleCoreCheck->isEnabled());
        QVERIFY(!SettingsWindow->SingleCoreCheck->isChecked());
        QCOMPARE(Driver()->GetThreadCount(), 1);

        QTest::mouseClick(SettingsWindow->SingleCoreCheck, Qt::LeftButton);
        QVERIFY(SettingsWindow->SingleCoreCheck->isChecked());
        QCOMPARE(Driver()->GetThreadCount(), 0);
        QTest::mouseClick(SettingsWindow->SingleCoreCheck, Qt::LeftButton);
        QCOMPARE(Driver()->GetThreadCount(), 1);

        SettingsWindow->ThreadCountSpin->setValue(32);
        QCOMPARE(Driver()->GetThreadCount(), 32);
        SettingsWindow->ThreadCountSpin->setValue(2);
        QCOMPARE(Driver()->GetThreadCount(), 2);
        // The driver stays parked: thread changes do not resume it.
        VerifyParked();
    }

    // Each change of the spin field or the check box hands the driver one
    // thread count: the one that holds.
    void ThreadCountIsSetOncePerChange()
    {
        QList<int> Counts;
        connect(Simulation, &TSimulation::ThreadCountChanged, SettingsWindow,
                [&](std::int32_t Count) { Counts << Count; });
        SettingsWindow->ThreadCountSpin->setValue(4); // unchecks "Singlecore optimiert" as well
        QCOMPARE(Counts, QList<int>{4});
        SettingsWindow->ThreadCountSpin->setValue(1);
        QCOMPARE(Counts, (QList<int>{4, 1}));
        QTest::mouseClick(SettingsWindow->SingleCoreCheck, Qt::LeftButton);
        QCOMPARE(Counts, (QList<int>{4, 1, 0}));
        QCOMPARE(Driver()->GetThreadCount(), 0);
    }

    // Choosing a name from the list runs the name box's handler once, also
    // when the name was not in the field before.
    void ChoosingANameRunsTheHandlerOnce()
    {
        SetBodies({{"A", 1e20, 1e6}, {"B", 2e20, 2e6}, {"C", 3e20, 3e6}});
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->BodiesPage);
        // Every run writes the mass field; the field is emptied behind each
        // write, so that the next run writes it anew.
        int MassWrites = 0;
        connect(SettingsWindow->MassEdit, &QLineEdit::textChanged, SettingsWindow, [&] {
            ++MassWrites;
            const QSignalBlocker Quiet(SettingsWindow->MassEdit);
            SettingsWindow->MassEdit->clear();
        });
        ChooseEntry(1);
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("B"));
        QCOMPARE(MassWrites, 1);
        QCOMPARE(Simulation->View.Selected, 1);
        ChooseEntry(1); // the name is in the field already
        QCOMPARE(MassWrites, 2);
        ChooseEntry(2);
        QCOMPARE(MassWrites, 3);
        QCOMPARE(Simulation->View.Selected, 2);
    }

    void AccuracyModeTakesEffectOnUpdate()
    {
        QLocale::setDefault(LocaleNamed(QStringLiteral("de")));
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->AccuracyPage);
        QTest::mouseClick(SettingsWindow->PaceModeRadio, Qt::LeftButton);
        QCOMPARE(SettingsWindow->AccuracyUnitLabel->text(), QStringLiteral("h/Sekunde"));
        QVERIFY(!Simulation->ConstantTimePerSecond);
        SettingsWindow->AccuracyEdit->setText(QStringLiteral("2"));
        QTest::mouseClick(SettingsWindow->ApplyAccuracyButton, Qt::LeftButton);
        QVERIFY(Simulation->ConstantTimePerSecond);
        QCOMPARE(Simulation->TargetTimePerSecond, 7200.0);

        // Only the unit changes until "aktualisieren" is pressed.
        QTest::mouseClick(SettingsWindow->StepModeRadio, Qt::LeftButton);
        QCOMPARE(SettingsWindow->AccuracyUnitLabel->text(), QStringLiteral("s/Berechnung"));
        QVERIFY(Simulation->ConstantTimePerSecond);

        SettingsWindow->AccuracyEdit->setText(QStringLiteral("0,5"));
        QTest::mouseClick(SettingsWindow->ApplyAccuracyButton, Qt::LeftButton);
        QVERIFY(!Simulation->ConstantTimePerSecond);
        Driver()->RunSteps(1);
        QCOMPARE(Driver()->GetTimeStep(), 0.5);
    }

    // The method's controls lie inside the page and cover none of the
    // accuracy mode's.
    void MethodControlsCoverNoOther()
    {
        const QRect Page(0, 0, 471, 199);
        for (QWidget* Added : std::initializer_list<QWidget*>{SettingsWindow->MethodLabel, SettingsWindow->MethodBox,
                                                              SettingsWindow->ToleranceLabel, SettingsWindow->ToleranceEdit}) {
            QVERIFY(Page.contains(Added->geometry()));
            for (QWidget* Given : std::initializer_list<QWidget*>{SettingsWindow->StepModeRadio, SettingsWindow->PaceModeRadio,
                                                                  SettingsWindow->AccuracyEdit, SettingsWindow->AccuracyUnitLabel,
                                                                  SettingsWindow->ApplyAccuracyButton})
                QVERIFY2(!Added->geometry().intersects(Given->geometry()),
                         qPrintable(Added->objectName() + " covers " + Given->objectName()));
        }
    }

    // The forces' controls lie inside the page and cover none of the
    // accuracy mode's, none of the method's, nor each other.
    void ForcesControlsCoverNoOther()
    {
        const QRect Page(0, 0, 471, 199);
        const std::initializer_list<QWidget*> Added{SettingsWindow->ForcesLabel, SettingsWindow->ForcesBox,
                                                    SettingsWindow->ThetaLabel, SettingsWindow->ThetaEdit};
        const std::initializer_list<QWidget*> Others{
            SettingsWindow->StepModeRadio,     SettingsWindow->PaceModeRadio,       SettingsWindow->AccuracyEdit,
            SettingsWindow->AccuracyUnitLabel, SettingsWindow->ApplyAccuracyButton, SettingsWindow->MethodLabel,
            SettingsWindow->MethodBox,         SettingsWindow->ToleranceLabel,      SettingsWindow->ToleranceEdit};
        for (QWidget* New : Added) {
            QCOMPARE(New->parentWidget(), SettingsWindow->AccuracyPage);
            QVERIFY(Page.contains(New->geometry()));
            for (QWidget* Other : Others)
                QVERIFY2(!New->geometry().intersects(Other->geometry()),
                         qPrintable(New->objectName() + " covers " + Other->objectName()));
            for (QWidget* Other : Added)
                QVERIFY2(Other == New || !New->geometry().intersects(Other->geometry()),
                         qPrintable(New->objectName() + " covers " + Other->objectName()));
        }
    }

    // The choice sets the driver's forces; the angle is open for the tree
    // only, and a refused one is reported as any refused field and leaves
    // the angle as it was.
    void ForcesChoiceAndTheta()
    {
        QStringList Items;
        for (int I = 0; I < SettingsWindow->ForcesBox->count(); ++I)
            Items << SettingsWindow->ForcesBox->itemText(I);
        QCOMPARE(Items, QStringList({"exakt", QString::fromUtf8("genähert")}));
        QCOMPARE(SettingsWindow->ForcesBox->currentIndex(), 0);
        QCOMPARE(Driver()->GetForces(), TForceKind::Exact);
        QVERIFY(!SettingsWindow->ThetaEdit->isEnabled());
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->AccuracyPage);

        const struct {
            int Index;
            TForceKind Kind;
        } Choices[] = {{1, TForceKind::Tree}, {0, TForceKind::Exact}, {1, TForceKind::Tree}};
        for (const auto& Choice : Choices) {
            SettingsWindow->ForcesBox->setCurrentIndex(Choice.Index);
            emit SettingsWindow->ForcesBox->activated(Choice.Index);
            QCOMPARE(Driver()->GetForces(), Choice.Kind);
            QCOMPARE(SettingsWindow->ThetaEdit->isEnabled(), Choice.Kind == TForceKind::Tree);
        }

        SettingsWindow->ThetaEdit->setFocus();
        SettingsWindow->ThetaEdit->selectAll();
        QTest::keyClicks(SettingsWindow->ThetaEdit, QStringLiteral("0.7"));
        QTest::keyClick(SettingsWindow->ThetaEdit, Qt::Key_Return);
        QCOMPARE(Driver()->GetTheta(), 0.7);
        {
            TBoxCloser Errors(QStringLiteral("ErrorBox"));
            for (const char* Refused : {"eng", "0", "-1", "1.5"}) {
                SettingsWindow->ThetaEdit->selectAll();
                QTest::keyClicks(SettingsWindow->ThetaEdit, QString::fromLatin1(Refused));
                QTest::keyClick(SettingsWindow->ThetaEdit, Qt::Key_Return);
            }
            // A number outside the range is told by its range, and the
            // field shows the angle in force again.
            const QString Range = QString::fromUtf8("θ muss größer als 0 und höchstens 1 sein!");
            QCOMPARE(Errors.Shown, QStringList({"\"eng\" is an invalid float", Range, Range, Range}));
        }
        QCOMPARE(Driver()->GetTheta(), 0.7);
        QCOMPARE(SettingsWindow->ThetaEdit->text(), QStringLiteral("0.7"));
    }

    // An example shows its forces and angle as if chosen; one that names
    // none of them is run on exact forces again.
    void ExampleSetsForces()
    {
        SettingsWindow->ThetaEdit->setText(QStringLiteral("0.9"));
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->ThreadsPage);
        QTRY_VERIFY(SettingsWindow->ExampleBox->isVisible());
        const struct {
            const char* Example;
            const char* Forces;
            bool Tree;
        } Rows[] = {{"Galaxienkollision-20000", "genähert", true}, {"Trojaner", "exakt", false}};
        for (const auto& Row : Rows) {
            const int Entry = SettingsWindow->ExampleBox->findText(QString::fromLatin1(Row.Example));
            QVERIFY(Entry >= 0);
            SettingsWindow->ExampleBox->setCurrentIndex(Entry);
            emit SettingsWindow->ExampleBox->activated(Entry);
            QCOMPARE(Driver()->GetForces(), Row.Tree ? TForceKind::Tree : TForceKind::Exact);
            QCOMPARE(SettingsWindow->ForcesBox->currentText(), QString::fromUtf8(Row.Forces));
            QCOMPARE(SettingsWindow->ThetaEdit->isEnabled(), Row.Tree);
            QCOMPARE(SettingsWindow->ThetaEdit->text(), QStringLiteral("0.5"));
            QCOMPARE(Driver()->GetTheta(), 0.5);
        }
    }

    // The choice sets the driver's method; the tolerance is open for the
    // adaptive method only, and a refused one is reported as any refused
    // field and leaves the tolerance as it was.
    void MethodChoiceAndTolerance()
    {
        QStringList Items;
        for (int I = 0; I < SettingsWindow->MethodBox->count(); ++I)
            Items << SettingsWindow->MethodBox->itemText(I);
        QCOMPARE(Items, QStringList({"Euler (Standard)", "Leapfrog", "Yoshida 4. Ordnung", "IAS15 (adaptiv)"}));
        QCOMPARE(SettingsWindow->MethodBox->currentIndex(), 0);
        QCOMPARE(Driver()->GetIntegrator(), TIntegratorKind::Euler);
        QVERIFY(!SettingsWindow->ToleranceEdit->isEnabled());
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->AccuracyPage);

        const struct {
            int Index;
            TIntegratorKind Kind;
        } Choices[] = {{3, TIntegratorKind::Ias15}, {1, TIntegratorKind::Leapfrog}, {2, TIntegratorKind::Yoshida4},
                       {0, TIntegratorKind::Euler}, {3, TIntegratorKind::Ias15}};
        for (const auto& Choice : Choices) {
            SettingsWindow->MethodBox->setCurrentIndex(Choice.Index);
            emit SettingsWindow->MethodBox->activated(Choice.Index);
            QCOMPARE(Driver()->GetIntegrator(), Choice.Kind);
            QCOMPARE(SettingsWindow->ToleranceEdit->isEnabled(), Choice.Kind == TIntegratorKind::Ias15);
        }

        SettingsWindow->ToleranceEdit->setFocus();
        SettingsWindow->ToleranceEdit->selectAll();
        QTest::keyClicks(SettingsWindow->ToleranceEdit, QStringLiteral("1e-11"));
        QTest::keyClick(SettingsWindow->ToleranceEdit, Qt::Key_Return);
        QCOMPARE(Driver()->GetTolerance(), 1e-11);
        {
            TBoxCloser Errors(QStringLiteral("ErrorBox"));
            for (const char* Refused : {"fein", "0", "-1e-9"}) {
                SettingsWindow->ToleranceEdit->selectAll();
                QTest::keyClicks(SettingsWindow->ToleranceEdit, QString::fromLatin1(Refused));
                QTest::keyClick(SettingsWindow->ToleranceEdit, Qt::Key_Return);
            }
            const QString Range = QString::fromUtf8("Die Toleranz muss größer als 0 sein!");
            QCOMPARE(Errors.Shown, QStringList({"\"fein\" is an invalid float", Range, Range}));
        }
        QCOMPARE(Driver()->GetTolerance(), 1e-11);
        QCOMPARE(SettingsWindow->ToleranceEdit->text(), QStringLiteral("1E-11"));
        Driver()->SetTolerance(DefaultTolerance);
    }

    // An example shows its method, tolerance and pace as if typed in: the
    // pace in hours per real second, which "aktualisieren" reads back.
    void ExampleSetsMethodStepAndPace()
    {
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->ThreadsPage);
        QTRY_VERIFY(SettingsWindow->ExampleBox->isVisible());
        const int Entry = SettingsWindow->ExampleBox->findText(QStringLiteral("Trojaner"));
        QVERIFY(Entry >= 0);
        SettingsWindow->ExampleBox->setCurrentIndex(Entry);
        emit SettingsWindow->ExampleBox->activated(Entry);
        QCOMPARE(Driver()->GetIntegrator(), TIntegratorKind::Yoshida4);
        QCOMPARE(SettingsWindow->MethodBox->currentText(), QStringLiteral("Yoshida 4. Ordnung"));
        QVERIFY(!SettingsWindow->ToleranceEdit->isEnabled());
        QVERIFY(SettingsWindow->PaceModeRadio->isChecked());
        QCOMPARE(SettingsWindow->AccuracyUnitLabel->text(), QStringLiteral("h/Sekunde"));
        QVERIFY(Simulation->ConstantTimePerSecond);
        QCOMPARE(Simulation->TargetTimePerSecond, 1e8);
        QCOMPARE(StrToFloat(SettingsWindow->AccuracyEdit->text()) * 3600.0, 1e8);
        // The narrow field shows the number's head, not its last digits.
        QCOMPARE(SettingsWindow->AccuracyEdit->cursorPosition(), 0);
        // The file's step is the step of the next one.
        Simulation->EndTimePerSecond();
        Driver()->RunSteps(1);
        QCOMPARE(Driver()->GetTimeStep(), 187000.0);

        const int Adaptive = SettingsWindow->ExampleBox->findText(QStringLiteral("Pythagoras"));
        SettingsWindow->ExampleBox->setCurrentIndex(Adaptive);
        emit SettingsWindow->ExampleBox->activated(Adaptive);
        QCOMPARE(SettingsWindow->MethodBox->currentText(), QStringLiteral("IAS15 (adaptiv)"));
        QVERIFY(SettingsWindow->ToleranceEdit->isEnabled());
        QCOMPARE(SettingsWindow->ToleranceEdit->text(), QStringLiteral("2E-11"));
        QCOMPARE(Driver()->GetTolerance(), 2e-11);
        Driver()->SetTolerance(DefaultTolerance);
    }

    void AccuracyModeRefusals()
    {
        SettingsWindow->AccuracyEdit->setText(QStringLiteral("schnell"));
        // Time per calculation: the constant mode is already off when the value is refused.
        Simulation->ConstantTimePerSecond = true;
        Driver()->SetTimeStep(3.0);
        Driver()->RunSteps(1);
        QCOMPARE(ErrorOf([] { SettingsWindow->OnApplyAccuracyClicked(); }), QStringLiteral("\"schnell\" is an invalid float"));
        QVERIFY(!Simulation->ConstantTimePerSecond);
        Driver()->RunSteps(1);
        QCOMPARE(Driver()->GetTimeStep(), 3.0);

        // Time per second: nothing changes.
        SettingsWindow->PaceModeRadio->setChecked(true);
        Simulation->TargetTimePerSecond = 5.0;
        QCOMPARE(ErrorOf([] { SettingsWindow->OnApplyAccuracyClicked(); }), QStringLiteral("\"schnell\" is an invalid float"));
        QVERIFY(!Simulation->ConstantTimePerSecond);
        QCOMPARE(Simulation->TargetTimePerSecond, 5.0);
    }

    void GeneratorsBecomeTheResetPoint_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<bool>("Spiral");
        QTest::addColumn<QString>("CountText");
        QTest::addColumn<int>("Count");
        QTest::addColumn<QString>("Error");
        QTest::addColumn<QString>("Message");
        const QString Range = QStringLiteral("Die Anzahl muss zwischen 0 und 65535 liegen!");
        QTest::newRow("cube de defaults") << "de" << false << "100" << 100 << "" << "";
        QTest::newRow("cube C defaults") << "C" << false << "100" << 100 << "" << "";
        QTest::newRow("spiral de defaults") << "de" << true << "100" << 100 << "" << "";
        QTest::newRow("cube of none") << "C" << false << "0" << 0 << "" << "";
        QTest::newRow("spiral of none") << "C" << true << "0" << 0 << "" << "";
        QTest::newRow("largest count") << "C" << false << "65535" << 65535 << "" << "";
        QTest::newRow("count too large") << "C" << false << "70000" << -1 << "" << Range;
        QTest::newRow("negative count") << "C" << true << "-1" << -1 << "" << Range;
        QTest::newRow("count not a number") << "C" << false << "zehn" << -1 << "\"zehn\" is an invalid integer" << "";
    }
    void GeneratorsBecomeTheResetPoint()
    {
        QFETCH(QString, Locale);
        QFETCH(bool, Spiral);
        QFETCH(QString, CountText);
        QFETCH(int, Count);
        QFETCH(QString, Error);
        QFETCH(QString, Message);
        QLocale::setDefault(LocaleNamed(Locale));
        SetBodies({{"Alt0", 1e20, 1e6}, {"Alt1", 1e20, 1e6, 1e10}});
        Simulation->View.Selected = 1;
        Simulation->View.OffsetX = 9;
        Driver()->Run();
        SettingsWindow->CountEdit->setText(CountText);
        QPushButton* Button = Spiral ? SettingsWindow->SpiralButton : SettingsWindow->CubeButton;

        if (Error.isEmpty())
            QTest::mouseClick(Button, Qt::LeftButton);
        else
            QCOMPARE(ErrorOf([&] { Spiral ? SettingsWindow->OnSpiralClicked() : SettingsWindow->OnCubeClicked(); }), Error);

        VerifyParked();
        QCOMPARE(Plain->Shown, Message.isEmpty() ? QStringList() : QStringList({Message}));
        QCOMPARE(Simulation->View.Selected, 1);
        QCOMPARE(Simulation->View.OffsetX, 9);
        if (Count < 0) {
            QCOMPARE(System().Backup.Count(), 2);
            QCOMPARE(System().Backup.At(0)->Name, std::string("Alt0"));
            return;
        }
        QCOMPARE(System().GetCount(), Count);
        QCOMPARE(System().Backup.Count(), Count);
        if (Count > 0) {
            QCOMPARE(System().GetObject(0)->Name, std::string("M0"));
            QCOMPARE(System().GetObject(0)->Mass, 1e29);
            QCOMPARE(System().GetObject(0)->Diameter, 1e9);
            QCOMPARE(QString::fromStdString(System().GetObject(Count - 1)->Name), QStringLiteral("M%1").arg(Count - 1));
            QCOMPARE(System().Backup.At(Count - 1)->PosX, System().GetObject(Count - 1)->PosX);
        }
        // A reset returns to the generated system.
        Driver()->Pause(true, true);
        QCOMPARE(System().GetCount(), Count);
    }

    // The mass fields of the generators may hold any numbers: every index
    // gets its body, also one whose mass comes out as 0 or below.
    void GeneratorsTakeAnyMasses_data()
    {
        QTest::addColumn<bool>("Spiral");
        QTest::addColumn<QString>("MassMin");
        QTest::addColumn<QString>("MassMax");
        QTest::addColumn<QString>("CountText");
        QTest::newRow("lower bound below 0, the last body reaches 0") << false << "-1e29" << "1e29" << "2";
        QTest::newRow("lower bound below 0, spiral") << true << "-1e29" << "1e29" << "100";
        QTest::newRow("upper bound 0, rising") << false << "1e29" << "0" << "100";
        QTest::newRow("negative upper bound") << true << "1e25" << "-1e25" << "3";
        QTest::newRow("no bodies") << false << "-5" << "-5" << "0";
    }
    void GeneratorsTakeAnyMasses()
    {
        QFETCH(bool, Spiral);
        QFETCH(QString, MassMin);
        QFETCH(QString, MassMax);
        QFETCH(QString, CountText);
        SetBodies({{"Alt", 1e20, 1e6}});
        Driver()->Run();
        SettingsWindow->MassMinEdit->setText(MassMin);
        SettingsWindow->MassMaxEdit->setText(MassMax);
        SettingsWindow->CountEdit->setText(CountText);
        const QString Error = ErrorOf([&] { Spiral ? SettingsWindow->OnSpiralClicked() : SettingsWindow->OnCubeClicked(); });
        VerifyParked();
        QCOMPARE(Error, QString());
        QCOMPARE(System().GetCount(), CountText.toInt());
        QCOMPARE(System().Backup.Count(), CountText.toInt());
        const double Max = MassMax.toDouble();
        const double Step = (Max - MassMin.toDouble()) / CountText.toInt();
        for (int Index = 0; Index < System().GetCount(); ++Index)
            QCOMPARE(System().GetObject(Index)->Mass, Max - Index * Step);
    }

    // The examples lie in the free space of the "Threads" page and cover
    // none of its controls.
    void ExamplesListCoversNoControl()
    {
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->ThreadsPage);
        QTRY_VERIFY(SettingsWindow->ExampleBox->isVisible());
        QCOMPARE(SettingsWindow->ExamplesLabel->text(), QStringLiteral("Beispiele:"));
        for (QWidget* Added : {static_cast<QWidget*>(SettingsWindow->ExamplesLabel), static_cast<QWidget*>(SettingsWindow->ExampleBox)}) {
            QCOMPARE(Added->parentWidget(), SettingsWindow->ThreadsPage);
            QVERIFY2(SettingsWindow->ThreadsPage->rect().contains(Added->geometry()), qPrintable(Added->objectName()));
            for (QWidget* Other : {static_cast<QWidget*>(SettingsWindow->ThreadCountSpin), static_cast<QWidget*>(SettingsWindow->SingleCoreCheck),
                                   static_cast<QWidget*>(SettingsWindow->ThreadsNote)})
                QVERIFY2(!Added->geometry().intersects(Other->geometry()), qPrintable(Added->objectName()));
        }
        QVERIFY(!SettingsWindow->ExamplesLabel->geometry().intersects(SettingsWindow->ExampleBox->geometry()));
    }

    // The wheel and the keys of the closed list load nothing: they would
    // replace the system at every notch. Enter and the arrows open the list.
    void ExamplesLoadOnlyByAChoice()
    {
        SetBodies({{"Alt", 1e20, 1e6}});
        const std::size_t Steps = Simulation->UndoHistory.UndoCount();
        SettingsWindow->show();
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->ThreadsPage);
        QTRY_VERIFY(SettingsWindow->ExampleBox->isVisible());
        const QPoint Middle = SettingsWindow->ExampleBox->rect().center();
        for (const int Delta : {-120, 120, -120, -120}) {
            QWheelEvent Notch(Middle, SettingsWindow->ExampleBox->mapToGlobal(Middle), QPoint(), QPoint(0, Delta), Qt::NoButton,
                              Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(SettingsWindow->ExampleBox, &Notch);
        }
        for (const Qt::Key Key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_D, Qt::Key_End}) {
            QTest::keyClick(SettingsWindow->ExampleBox, Key);
            SettingsWindow->ExampleBox->hidePopup();
        }
        QCOMPARE(System().GetCount(), 1);
        QCOMPARE(System().GetObject(0)->Name, std::string("Alt"));
        QCOMPARE(SettingsWindow->ExampleBox->currentIndex(), -1);
        QCOMPARE(Simulation->UndoHistory.UndoCount(), Steps);

        // Enter in the open list is a choice.
        QTest::keyClick(SettingsWindow->ExampleBox, Qt::Key_Return);
        QAbstractItemView* List = SettingsWindow->ExampleBox->view();
        QTRY_VERIFY(List->isVisible());
        List->setCurrentIndex(List->model()->index(SettingsWindow->ExampleBox->findText(QStringLiteral("Doppelstern")), 0));
        QTest::keyClick(List, Qt::Key_Return);
        QTRY_VERIFY(!List->isVisible());
        QCOMPARE(System().GetCount(), 3);
        QCOMPARE(SettingsWindow->ExampleBox->currentIndex(), -1);
        QCOMPARE(SettingsWindow->ExampleBox->currentText(), QString());
        SettingsWindow->hide();
    }

    void ExamplesListNamesTheScenarios()
    {
        QStringList Names;
        for (int I = 0; I < SettingsWindow->ExampleBox->count(); ++I)
            Names << SettingsWindow->ExampleBox->itemText(I);
        QCOMPARE(Names, QStringList({"Achterschleife", "Doppelstern", "Erde-Mond-Satellit", "Galaxienkollision",
                                     "Galaxienkollision-20000", "Planetenring", "Pythagoras", "Trojaner"}));
        // Nothing is chosen until the user chooses.
        QCOMPARE(SettingsWindow->ExampleBox->currentIndex(), -1);
    }

    // Choosing an example pauses through the main window, loads the file as
    // the open button does, makes it the reset point, starts its time at 0
    // and fits it into the view; choosing it again loads it afresh.
    void ChosenExampleBecomesTheResetPoint()
    {
        TGSystem Expected;
        LoadFromXML(Expected, "scenarios/Doppelstern.xgs");
        QCOMPARE(Expected.GetCount(), 3);
        SetBodies({{"Alt", 1e20, 1e6}});
        Simulation->Run();
        QVERIFY(!SimulatorWindow->windowTitle().contains(QStringLiteral("pausiert")));
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->ThreadsPage);
        QTRY_VERIFY(SettingsWindow->ExampleBox->isVisible());
        const int Entry = SettingsWindow->ExampleBox->findText(QStringLiteral("Doppelstern"));
        QVERIFY(Entry >= 0);
        for (int Time = 0; Time < 2; ++Time) {
            Simulation->View = TView{};
            Simulation->View.OffsetX = 4;
            Simulation->View.Selected = 0;
            QTRY_VERIFY(Driver()->GetElapsedTime() > 0.0);
            SettingsWindow->ExampleBox->showPopup();
            QAbstractItemView* List = SettingsWindow->ExampleBox->view();
            QTRY_VERIFY(List->isVisible());
            const QRect Cell = List->visualRect(List->model()->index(Entry, 0));
            QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Cell.center());
            QTRY_VERIFY(!List->isVisible());

            VerifyParked();
            QVERIFY(SimulatorWindow->windowTitle().contains(QStringLiteral("pausiert")));
            QCOMPARE(System().GetCount(), 3);
            QCOMPARE(System().Backup.Count(), 3);
            for (int I = 0; I < 3; ++I) {
                QCOMPARE(System().GetObject(I)->Name, Expected.GetObject(I)->Name);
                QCOMPARE(System().GetObject(I)->PosX, Expected.GetObject(I)->PosX);
            }
            QCOMPARE(Driver()->GetElapsedTime(), 0.0);
            QCOMPARE(SettingsWindow->ExampleBox->currentIndex(), -1);
            QCOMPARE(Simulation->View.Selected, -1);
            TView Fitted = Simulation->View;
            SimulatorWindow->FitToMotion();
            QCOMPARE(Simulation->View.OffsetX, Fitted.OffsetX);
            QCOMPARE(Simulation->View.Scale, Fitted.Scale);
            QVERIFY(Fitted.Scale != TView{}.Scale);
            // Let the bodies move, then reset: back to the example. The
            // example is paced, so it moves by the window's ticks (stopped here).
            Simulation->Run();
            Simulation->AdvancePace(1.0);
            QTRY_VERIFY(Driver()->GetElapsedTime() > 0.0);
            Driver()->Pause(true, true);
            QCOMPARE(System().GetCount(), 3);
            QCOMPARE(System().GetObject(0)->PosX, Expected.GetObject(0)->PosX);
            Simulation->Run();
            Simulation->AdvancePace(1.0);
        }
        QVERIFY(Plain->Shown.isEmpty());
    }

    void SolarSystemBecomesTheResetPoint()
    {
        TGSystem Expected;
        LoadFromXML(Expected, "solsys.xgs");
        QVERIFY(Expected.GetCount() > 0);
        SetBodies({{"Alt", 1e20, 1e6}});
        Driver()->Run();
        QTest::mouseClick(SettingsWindow->SolarSystemButton, Qt::LeftButton);
        VerifyParked();
        QCOMPARE(System().GetCount(), Expected.GetCount());
        QCOMPARE(System().Backup.Count(), Expected.GetCount());
        QCOMPARE(System().GetObject(0)->Name, Expected.GetObject(0)->Name);
    }

    void SolarSystemFileMissing()
    {
        SetBodies({{"Alt", 1e20, 1e6}});
        Driver()->Run();
        QTemporaryDir Empty;
        QVERIFY(Empty.isValid());
        const QString Here = QDir::currentPath();
        QVERIFY(QDir::setCurrent(Empty.path()));
        const QString Error = ErrorOf([] { SettingsWindow->OnSolarSystemClicked(); });
        QVERIFY(QDir::setCurrent(Here));
        QVERIFY2(Error.contains(QStringLiteral("solsys.xgs")), qPrintable(Error));
        VerifyParked();
        QCOMPARE(System().GetCount(), 1);
        QCOMPARE(System().Backup.Count(), 1);
        QCOMPARE(System().GetObject(0)->Name, std::string("Alt"));
    }
};

KELVARA_QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
