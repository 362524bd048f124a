// Kelvara: the interactive gravity simulator.
#include "simulator/DataTableWindow.h"
#include "gui/ErrorText.h"
#include "driver/GSystemThread.h"
#include "gui/KelvaraApplication.h"
#include "gui/ProgramStart.h"
#include "simulator/SessionAutosave.h"
#include "simulator/SettingsWindow.h"
#include "simulator/Simulation.h"
#include "simulator/SimulatorWindow.h"
#include "files/StateFolder.h"
#include "gui/ToolbarIcons.h"

#include <QFile>
#include <QTimer>

#include <chrono>
#include <exception>
#include <memory>

int main(int argc, char** argv)
{
    const TProgramStart Start = StartProgram(argc, argv, {"Kelvara", true, true});
    if (!Start.Application)
        return Start.CommandLine.ExitCode;
    Start.Application->setWindowIcon(KelvaraWindowIcon()); // every window of the program
    const TCommandLine& CommandLine = Start.CommandLine;

    // What a person built outlives a crash: a copy once a minute while the
    // bodies change, offered back at the next start. Without a state folder
    // (no usable HOME) the program runs without it. The session is taken
    // first, so that the simulation knows whether a question waits.
    std::unique_ptr<TSimulation> Simulation;
    std::unique_ptr<TSessionAutosave> Autosave;
    try {
        Autosave = std::make_unique<TSessionAutosave>(
            StateFolder(), [&Simulation] { return Simulation->CopyForAutosave(); }, AutosaveInterval());
        QObject::connect(Autosave.get(), &TSessionAutosave::Failed, [](const QString& Message) { ShowError(Message); });
    } catch (const std::exception& Error) {
        qWarning("Kelvara: no autosave: %s", Error.what());
    }
    std::shared_ptr<TCheckpoint> Last;
    if (Autosave)
        Last = BeginSession(*Autosave);

    // The simulation next: its driver reads "solsys.xgs" from the current
    // folder. Without it there is nothing to simulate, so the program ends.
    // Nothing runs while the question whether to restore is open.
    try {
        Simulation = std::make_unique<TSimulation>(Last ? TDriverStart::Parked : TDriverStart::Running);
    } catch (const std::exception& Error) {
        ShowError(ErrorText(Error));
        return 1;
    }
    // Created hidden; the main window shows them.
    auto* SettingsWindow = new TSettingsWindow(*Simulation);
    auto* DataTableWindow = new TDataTableWindow(Simulation.get());
    auto* SimulatorWindow = new TSimulatorWindow(*Simulation, SettingsWindow, DataTableWindow);
    SimulatorWindow->show();

    const QString File = QFile::decodeName(CommandLine.File.c_str());
    QTimer::singleShot(0, SimulatorWindow, [&Simulation, &Autosave, Last, SimulatorWindow, File] {
        bool Restored = false;
        if (Autosave) {
            Restored = OfferRestore(*Autosave, Last.get(), SimulatorWindow,
                                    [&Simulation](const TCheckpoint& Saved) { Simulation->RestoreSession(Saved); });
        }
        if (Last && !Restored)
            Simulation->Run(); // declined: the start goes on as always
        // The last session comes back instead of the file; the file is
        // one open away.
        if (!Restored && !File.isEmpty())
            SimulatorWindow->OpenFromCommandLine(File);
    });

    const int ExitCode = Start.Application->exec();
    // A normal end: the autosave is not needed any more.
    if (Autosave) {
        Autosave->End();
        Autosave.reset();
    }

    // The main window goes first, so its timers and paint have stopped
    // before the other windows disappear, and the simulation (which tells its
    // driver to end) last.
    delete SimulatorWindow;
    delete DataTableWindow;
    delete SettingsWindow;
    Simulation.reset();
    // The driver finishes its step, ends its workers and releases the bodies
    // before the process goes; a step of a huge system is not waited out.
    TGSystemThread::WaitAllReleased(std::chrono::seconds(5));
    return ExitCode;
}
