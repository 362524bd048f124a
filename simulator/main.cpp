// Kelvara: the interactive gravity simulator.
#include "DataTableWindow.h"
#include "ErrorText.h"
#include "GSystemThread.h"
#include "KelvaraApplication.h"
#include "ProgramStart.h"
#include "SettingsWindow.h"
#include "Simulation.h"
#include "SimulatorWindow.h"
#include "ToolbarIcons.h"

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

    // The simulation first: its driver reads "solsys.xgs" from the current
    // folder. Without it there is nothing to simulate, so the program ends.
    std::unique_ptr<TSimulation> Simulation;
    try {
        Simulation = std::make_unique<TSimulation>();
    } catch (const std::exception& Error) {
        ShowError(ErrorText(Error));
        return 1;
    }
    // Created hidden; the main window shows them.
    auto* SettingsWindow = new TSettingsWindow(*Simulation);
    auto* DataTableWindow = new TDataTableWindow(Simulation.get());
    auto* SimulatorWindow = new TSimulatorWindow(*Simulation, SettingsWindow, DataTableWindow);
    SimulatorWindow->show();
    if (!CommandLine.File.empty()) {
        const QString File = QFile::decodeName(CommandLine.File.c_str());
        QTimer::singleShot(0, SimulatorWindow, [SimulatorWindow, File] { SimulatorWindow->OpenFromCommandLine(File); });
    }

    const int ExitCode = Start.Application->exec();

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
