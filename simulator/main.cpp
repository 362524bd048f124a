// Kelvara: the interactive gravity simulator.
#include "CommandLine.h"
#include "DataTableWindow.h"
#include "ErrorText.h"
#include "KelvaraApplication.h"
#include "Language.h"
#include "SettingsWindow.h"
#include "SimulatorWindow.h"
#include "ToolbarIcons.h"

#include <QFile>
#include <QTimer>

#include <chrono>
#include <exception>

int main(int argc, char** argv)
{
    const TCommandLine CommandLine = ReadCommandLine(argc, argv, "Kelvara", true);
    if (CommandLine.Exit)
        return CommandLine.ExitCode;

    KelvaraApplication Application(argc, argv);
    Application.setApplicationName(QStringLiteral("Kelvara"));
    // Docks and task bars match the window to its menu entry by this name
    // (the Wayland app id; under X11 the window class, the application name,
    // is what the entry's StartupWMClass names).
    Application.setDesktopFileName(QStringLiteral("org.kelvara.Kelvara"));
    Application.setWindowIcon(KelvaraWindowIcon()); // every window of the program
    if (!InstallLanguage(CommandLine.Language))
        qWarning("Kelvara: the built-in English texts cannot be loaded; the windows stay German");

    // The main window first: its driver reads "solsys.xgs" from the current
    // folder. Without it there is nothing to simulate, so the program ends.
    try {
        new TSimulatorWindow; // sets SimulatorWindow
    } catch (const std::exception& Error) {
        ShowError(ErrorText(Error));
        return 1;
    }
    // Created hidden and before the event loop: the main window's timers and
    // paint read them from the first tick on.
    SettingsWindow = new TSettingsWindow;
    DataTableWindow = new TDataTableWindow;
    SimulatorWindow->show();
    if (!CommandLine.File.empty()) {
        const QString File = QFile::decodeName(CommandLine.File.c_str());
        QTimer::singleShot(0, SimulatorWindow, [File] { SimulatorWindow->OpenFromCommandLine(File); });
    }

    const int ExitCode = Application.exec();

    // The main window goes first, so its timers and paint have stopped (and
    // its driver is told to end) before the other windows disappear.
    delete SimulatorWindow;
    delete DataTableWindow;
    DataTableWindow = nullptr;
    delete SettingsWindow;
    SettingsWindow = nullptr;
    // The driver finishes its step, ends its workers and releases the bodies
    // before the process goes; a step of a huge system is not waited out.
    TGSystemThread::WaitAllReleased(std::chrono::seconds(5));
    return ExitCode;
}
