// The simulation and the simulator's three windows, made and taken down in
// the program's own order: the simulation first (its driver reads
// "solsys.xgs" from the current folder), then the windows; the main window
// first to go, so its timers stop before the others, the simulation last.
#pragma once

#include "simulator/DataTableWindow.h"
#include "driver/GSystemThread.h"
#include "simulator/PaintBox.h"
#include "simulator/SettingsWindow.h"
#include "simulator/Simulation.h"
#include "simulator/SimulatorWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>
#include <functional>

inline TSimulation* Simulation = nullptr;
inline TSimulatorWindow* SimulatorWindow = nullptr;
inline TSettingsWindow* SettingsWindow = nullptr;
inline TDataTableWindow* DataTableWindow = nullptr;

// BeforeConservationSum: see TSimulation.
inline void CreateProgramWindows(std::function<void()> BeforeConservationSum = {})
{
    Simulation = new TSimulation(std::move(BeforeConservationSum));
    SettingsWindow = new TSettingsWindow(*Simulation);
    DataTableWindow = new TDataTableWindow(Simulation);
    SimulatorWindow = new TSimulatorWindow(*Simulation, SettingsWindow, DataTableWindow);
}

// The windows as above with the main window shown and its timers stopped,
// so that a test ticks them itself. True once the main window is exposed.
[[nodiscard]] inline bool CreateProgramWindowsWithoutTimers(std::function<void()> BeforeConservationSum = {})
{
    CreateProgramWindows(std::move(BeforeConservationSum));
    SimulatorWindow->RepaintTimer->stop();
    SimulatorWindow->MeasureTimer->stop();
    SimulatorWindow->show();
    return QTest::qWaitForWindowExposed(SimulatorWindow);
}

// True when the driver and its workers have released themselves.
[[nodiscard]] inline bool DestroyProgramWindows()
{
    delete SimulatorWindow;
    SimulatorWindow = nullptr;
    delete DataTableWindow;
    DataTableWindow = nullptr;
    delete SettingsWindow;
    SettingsWindow = nullptr;
    delete Simulation;
    Simulation = nullptr;
    return TGSystemThread::WaitAllReleased(std::chrono::seconds(10));
}

// The simulation's driver and its bodies.
inline TGSystemThread* Driver()
{
    return Simulation->Driver();
}

inline TGSystem& System()
{
    return *Driver()->System();
}

// Whether the driver is parked: its simulated time stands still.
inline bool IsPaused()
{
    const double Before = Driver()->GetElapsedTime();
    QThread::msleep(30);
    return Driver()->GetElapsedTime() == Before;
}

// Fills in the body editor and presses "Einwerfen": the next press on the
// paint box throws in a body of this name, mass and diameter.
inline void ArmThrowIn(const QString& Name, const QString& Mass, const QString& Diameter)
{
    SettingsWindow->NameBox->setEditText(Name);
    SettingsWindow->MassEdit->setText(Mass);
    SettingsWindow->DiameterEdit->setText(Diameter);
    SettingsWindow->ThrowInButton->setChecked(true);
}

// Turns the mouse wheel over the paint box by Notches (positive: away from the user).
inline void Wheel(int Notches)
{
    const QPointF At(100, 100);
    QWheelEvent Event(At, SimulatorWindow->ViewBox->mapToGlobal(At), QPoint(), QPoint(0, 120 * Notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(SimulatorWindow->ViewBox, &Event);
}

// The time-per-second mode on (Held) or off with Target, as the settings
// window's "aktualisieren" leaves it.
inline void SetPace(bool Held, double Target)
{
    Simulation->HoldTimePerSecond(Target);
    if (!Held)
        Simulation->EndTimePerSecond();
}
