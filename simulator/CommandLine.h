// The window programs' command line, read before any window exists so that
// --help and --version work without a display.
#pragma once

#include "Language.h"

#include <string>

struct TCommandLine {
    bool Exit = false;    // the program has printed what was asked and ends
    int ExitCode = 0;
    std::string File;     // a scenario to open after start, empty for none
    TLanguage Language = TLanguage::German; // --lang
};

// Program: the name printed in the usage and version lines. TakesFile: the
// program opens one scenario file named after its options. Qt's own options
// (-platform, -style, ...) are left for the application object; an unknown
// option starting with "--", or a language other than de and en, is refused
// with a usage line (exit status 2). --lang applies wherever it stands, also
// to the usage text and the refusals.
TCommandLine ReadCommandLine(int argc, char** argv, const char* Program, bool TakesFile);
