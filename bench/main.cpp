// KelvaraBench: one window that measures the engine's steps per second.
#include "CommandLine.h"
#include "GSystemThread.h"
#include "KelvaraApplication.h"
#include "KelvaraBench_Main.h"
#include "Language.h"

#include <chrono>

int main(int argc, char** argv)
{
    const TCommandLine CommandLine = ReadCommandLine(argc, argv, "KelvaraBench", false);
    if (CommandLine.Exit)
        return CommandLine.ExitCode;

    KelvaraApplication Application(argc, argv);
    Application.setApplicationName(QStringLiteral("KelvaraBench"));
    // The menu entry's name, for docks and task bars (see Kelvara's main).
    Application.setDesktopFileName(QStringLiteral("org.kelvara.KelvaraBench"));
    if (!InstallLanguage(CommandLine.Language))
        qWarning("KelvaraBench: the built-in English texts cannot be loaded; the window stays German");
    int Result = 0;
    {
        TForm1 Window;
        Form1 = &Window;
        Window.show();
        Result = Application.exec();
        Form1 = nullptr;
    } // closing during a run tells the driver to terminate
    // The driver ends at its next step boundary; let it release itself and
    // its workers before the process tears down.
    TGSystemThread::WaitAllReleased(std::chrono::seconds(30));
    return Result;
}
