// The simulator's three windows, made and taken down in the program's own
// order: the main window first (its driver reads "solsys.xgs" from the
// current folder), and first to go, so its timers stop before the others.
#pragma once

#include "GSystemThread.h"
#include "Kelvara_Control.h"
#include "Kelvara_Main.h"
#include "Kelvara_Table.h"

#include <chrono>

inline void CreateProgramWindows()
{
    new TForm1; // sets Form1
    Form2 = new TForm2;
    Form3 = new TForm3;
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
