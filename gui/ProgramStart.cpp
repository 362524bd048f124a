#include "gui/ProgramStart.h"

#include "gui/Language.h"

#include <QString>

TProgramStart StartProgram(int& argc, char** argv, const TProgram& Program)
{
    TProgramStart Start;
    Start.CommandLine = ReadCommandLine(argc, argv, Program.Name, Program.TakesFile);
    if (Start.CommandLine.Exit)
        return Start;

    Start.Application = std::make_unique<KelvaraApplication>(argc, argv);
    const QString Name = QString::fromLatin1(Program.Name);
    Start.Application->setApplicationName(Name);
    // Docks and task bars match a window to its menu entry by this name
    // (the Wayland app id; under X11 the window class, the application name,
    // is what the entry's StartupWMClass names).
    Start.Application->setDesktopFileName(QStringLiteral("org.kelvara.") + Name);
    if (!InstallLanguage(Start.CommandLine.Language))
        qWarning("%s: the built-in English texts cannot be loaded; %s", Program.Name,
                 Program.SeveralWindows ? "the windows stay German" : "the window stays German");
    return Start;
}
