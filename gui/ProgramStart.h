// How both programs start, up to their first window: the command line (which
// may already have answered, as --help does, before any display is needed),
// the application object, the program's name for docks and task bars, and
// the language the command line chose.
#pragma once

#include "gui/CommandLine.h"
#include "gui/KelvaraApplication.h"

#include <memory>

struct TProgram {
    const char* Name;    // "Kelvara": the usage and version lines, the application name
    bool TakesFile;      // opens a scenario file named on the command line
    bool SeveralWindows; // only for the warning that the windows stay German
};

struct TProgramStart {
    TCommandLine CommandLine;
    // Nothing when the command line has answered: the program then ends with
    // CommandLine.ExitCode.
    std::unique_ptr<KelvaraApplication> Application;
};

// argc must outlive the application object, as Qt keeps a reference to it.
TProgramStart StartProgram(int& argc, char** argv, const TProgram& Program);
