// The simulator's three windows, made and taken down in the program's own
// order: the main window first (its driver reads "solsys.xgs" from the
// current folder), and first to go, so its timers stop before the others.
#pragma once

#include "GSystemThread.h"
#include "Kelvara_Control.h"
#include "Kelvara_Main.h"
#include "Kelvara_Table.h"
#include "PaintBox.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>

#include <chrono>

inline void CreateProgramWindows()
{
    new TForm1; // sets Form1
    Form2 = new TForm2;
    Form3 = new TForm3;
}

// The windows as above with the main window shown and its timers stopped,
// so that a test ticks them itself. True once the main window is exposed.
[[nodiscard]] inline bool CreateProgramWindowsWithoutTimers()
{
    CreateProgramWindows();
    Form1->Timer1->stop();
    Form1->Timer2->stop();
    Form1->show();
    return QTest::qWaitForWindowExposed(Form1);
}

// True when the driver and its workers have released themselves.
[[nodiscard]] inline bool DestroyProgramWindows()
{
    delete Form1;
    delete Form3;
    Form3 = nullptr;
    delete Form2;
    Form2 = nullptr;
    return TGSystemThread::WaitAllReleased(std::chrono::seconds(10));
}

// The main window's driver and its bodies.
inline TGSystemThread* Driver()
{
    return Form1->SystemThread;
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
    Form2->ComboBox1->setEditText(Name);
    Form2->Edit1->setText(Mass);
    Form2->Edit2->setText(Diameter);
    Form2->ToggleBox1->setChecked(true);
}

// Turns the mouse wheel over the paint box by Notches (positive: away from the user).
inline void Wheel(int Notches)
{
    const QPointF At(100, 100);
    QWheelEvent Event(At, Form1->PaintBox1->mapToGlobal(At), QPoint(), QPoint(0, 120 * Notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(Form1->PaintBox1, &Event);
}
