// The window programs' command line, read before any window exists so that
// --help and --version work without a display.
#pragma once

#include "gui/Language.h"

#include <string>

struct TCommandLine {
    bool Exit = false; // the program has printed what was asked and ends
    int ExitCode = 0;
    std::string File;                       // a scenario to open after start, empty for none
    TLanguage Language = TLanguage::German; // --lang
};

// Program: the name printed in the usage and version lines. TakesFile: the
// program opens one scenario file named after its options. Options are read
// with one dash or two, as Qt reads its own; Qt's options (-platform,
// -style, ...) and their values are left for the application object. Any
// other option, or an argument too many, is refused with one line (exit
// status 2); a language other than de and en with a line in both languages
// and the usage. --lang applies wherever it stands, also to the usage text
// and the refusals.
TCommandLine ReadCommandLine(int argc, char** argv, const char* Program, bool TakesFile);
