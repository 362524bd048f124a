#include "CommandLine.h"

#include <cstdio>
#include <cstring>

#ifndef KELVARA_VERSION
#error "the build defines KELVARA_VERSION"
#endif

namespace {

void PrintUsage(std::FILE* Out, const char* Program, bool TakesFile)
{
    if (TakesFile)
        std::fprintf(Out,
                     "Usage: %s [FILE.xgs]\n"
                     "Starts the gravity simulator with the default scenario solsys.xgs and,\n"
                     "when FILE.xgs is given, opens it paused as the open button does.\n",
                     Program);
    else
        std::fprintf(Out, "Usage: %s\nMeasures how many steps per second the simulation engine makes.\n", Program);
    std::fprintf(Out,
                 "\n"
                 "  --help     print this text and exit\n"
                 "  --version  print the version and exit\n");
}

// Qt's own options that take a value in the next argument; that value is
// not a file to open.
bool QtOptionWithValue(const char* Arg)
{
    for (const char* Option : {"-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
                               "-qwindowtitle", "-qwindowicon", "-style", "-stylesheet", "-display", "-geometry",
                               "-title", "-name", "-session"}) {
        if (std::strcmp(Arg, Option) == 0)
            return true;
    }
    return false;
}

TCommandLine Ended(int ExitCode)
{
    TCommandLine Result;
    Result.Exit = true;
    Result.ExitCode = ExitCode;
    return Result;
}

} // namespace

TCommandLine ReadCommandLine(int argc, char** argv, const char* Program, bool TakesFile)
{
    TCommandLine Result;
    bool OptionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* Arg = argv[i];
        if (!OptionsEnded && std::strcmp(Arg, "--") == 0) {
            OptionsEnded = true;
        } else if (!OptionsEnded && (std::strcmp(Arg, "--help") == 0 || std::strcmp(Arg, "-h") == 0)) {
            PrintUsage(stdout, Program, TakesFile);
            return Ended(0);
        } else if (!OptionsEnded && std::strcmp(Arg, "--version") == 0) {
            std::printf("%s %s\n", Program, KELVARA_VERSION);
            return Ended(0);
        } else if (!OptionsEnded && std::strncmp(Arg, "--", 2) == 0) {
            std::fprintf(stderr, "%s: unknown option %s\n", Program, Arg);
            PrintUsage(stderr, Program, TakesFile);
            return Ended(2);
        } else if (!OptionsEnded && Arg[0] == '-' && Arg[1] != '\0') {
            if (QtOptionWithValue(Arg) && i + 1 < argc)
                ++i;
        } else if (TakesFile && Result.File.empty()) {
            Result.File = Arg;
        } else {
            std::fprintf(stderr, "%s: unexpected argument %s\n", Program, Arg);
            PrintUsage(stderr, Program, TakesFile);
            return Ended(2);
        }
    }
    return Result;
}
