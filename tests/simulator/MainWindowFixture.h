// What the main window's tests share: each starts the three windows afresh
// on the default solar system in a folder of its own, with the timers
// stopped so the test decides when they tick.
#pragma once

#include "driver/CalcThread.h"
#include "simulator/DataTableWindow.h"
#include "gui/KelvaraApplication.h"
#include "tests/common/ModalDialogs.h"
#include "simulator/PaintBox.h"
#include "tests/simulator/ProgramWindows.h"
#include "files/ScenarioWriter.h"
#include "simulator/SettingsWindow.h"
#include "simulator/SimulatorWindow.h"
#include "simulator/StepLockGuard.h"
#include "tests/common/TestBodies.h"
#include "tests/common/TestScenes.h"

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

inline constexpr int DefaultBodies = 10; // data/solsys.xgs

// Pauses and replaces the live bodies (and the backup) by a scenario of the test.
template <typename TFill>
void UseBodies(TFill Fill)
{
    Driver()->Pause(false, true);
    System().Objects.FreeAll();
    Fill(System());
    System().SaveBackup();
    Driver()->Republish(); // shown as a window's change is
}

inline QPoint Centre()
{
    return QPoint(SimulatorWindow->ViewBox->width() / 2, SimulatorWindow->ViewBox->height() / 2);
}

class TMainWindowFixture : public QObject {
    Q_OBJECT

protected:
    QTemporaryDir Folder;

    void CreateWindows() { QVERIFY(CreateProgramWindowsWithoutTimers()); }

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
};
