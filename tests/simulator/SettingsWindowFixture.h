// What the settings window's tests share: a real main window and driver,
// the driver parked at the start of every case and the main window's timers
// stopped, so the bodies change only where a case steps them on purpose; a
// settings window made anew for every case.
#pragma once

#include "tests/simulator/ProgramWindows.h"
#include "simulator/NumberParse.h"
#include "files/ScenarioReader.h"

#include "engine/GSystem.h"
#include "driver/GSystemThread.h"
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

struct TTestBody {
    const char* Name;
    double Mass;
    double Diameter;
    double PosX = 0.0;
};

inline QLocale LocaleNamed(const QString& Name)
{
    return Name == QLatin1String("de") ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c();
}

// The message of the error Action throws, or an empty text.
inline QString ErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const std::exception& Error) {
        return QString::fromStdString(Error.what());
    }
    return {};
}

inline const QString BodyGone = QStringLiteral("Fehler: Objekt nicht mehr vorhanden");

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

class TSettingsWindowFixture : public QObject {
    Q_OBJECT

protected:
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
        Simulation->ResetView();
        // Through the commands: an example's pace holds the driver's time limit.
        Simulation->EndTimePerSecond();
        Simulation->SetMethod(TIntegratorKind::Euler);
        Simulation->SetForces(TForceKind::Exact);
        Driver()->SetTheta(DefaultTheta);
        SetPace(false, 0.0);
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
};
