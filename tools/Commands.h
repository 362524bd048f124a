// The subcommands of kelvara-cli. Each lives in its own file and gets the
// arguments after its name; it returns the exit status (0 done, 1 failed) and
// throws TUsageError for bad arguments (exit status 2). To add one, declare it
// here and list it in the table in main.cpp.
#pragma once

#include "tools/CliArgs.h"

struct TCliCommand {
    const char* Name;
    const char* Usage; // the arguments, for the usage text
    const char* Notes; // lines printed below the usage line, or empty
    int (*Main)(TCliArgs& Args);
};

int RunCommand(TCliArgs& Args);
int BenchCommand(TCliArgs& Args);
// Built only with the windows (KELVARA_WITH_RENDER); else it says so.
int RenderCommand(TCliArgs& Args);
