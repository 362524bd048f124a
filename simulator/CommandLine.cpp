/*
 * Walks the arguments once, collecting the language, the file and the first request for help,
 * version or refusal, and prints only after the loop. That order lets a --lang at the end still
 * decide the wording of an earlier --help. Messages are kept as untranslated German source strings
 * until then and looked up when printed. Help and version go to stdout with exit code 0, a refusal
 * to stderr with 2. Without any request the result goes back with Exit false and nothing is
 * printed.
 */
#include "CommandLine.h"

#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <optional>

#ifndef KELVARA_VERSION
#error "the build defines KELVARA_VERSION"
#endif

namespace {

// What the command line asks for first; later requests are not looked at.
enum class TAction { None, Help, Version, Refuse };


// The German text is itself the key for the translation, so changing a word here detaches it from
// its translations. %1 takes the program name.
const char* const UsageWithFile = QT_TRANSLATE_NOOP(
    "ReadCommandLine",
    "Aufruf: %1 [--lang SPRACHE] [DATEI.xgs]\n"
    "Startet den Gravitationssimulator mit dem Standardszenario solsys.xgs und öffnet,\n"
    "wenn DATEI.xgs angegeben ist, diese Datei angehalten, wie es der Öffnen-Knopf tut.\n");
const char* const UsageBench = QT_TRANSLATE_NOOP(
    "ReadCommandLine",
    "Aufruf: %1 [--lang SPRACHE]\n"
    "Misst, wie viele Schritte pro Sekunde die Simulation schafft.\n");
const char* const OptionList = QT_TRANSLATE_NOOP(
    "ReadCommandLine",
    "\n"
    "  --help          diesen Text ausgeben und beenden\n"
    "  --version       die Version ausgeben und beenden\n"
    "  --lang SPRACHE  die Sprache der Fenster: de (Deutsch, die Voreinstellung) oder en (Englisch)\n");
const char* const UnknownOption = QT_TRANSLATE_NOOP("ReadCommandLine", "%1: unbekannte Option %2");
const char* const UnexpectedArgument = QT_TRANSLATE_NOOP("ReadCommandLine", "%1: unerwartetes Argument %2");
const char* const UnknownLanguage =
    QT_TRANSLATE_NOOP("ReadCommandLine", "%1: unbekannte Sprache \"%2\"; bekannt sind de und en");
const char* const MissingLanguage = QT_TRANSLATE_NOOP("ReadCommandLine", "%1: --lang braucht eine Sprache, de oder en");

// The context must be the same string as in the QT_TRANSLATE_NOOP marks above, or the lookup finds
// no translation.
QString Text(TLanguage Language, const char* Source)
{
    return TranslatedText(Language, "ReadCommandLine", Source);
}

void Print(std::FILE* Out, const QString& Text)
{
    std::fputs(Text.toLocal8Bit().constData(), Out);
}

void PrintUsage(std::FILE* Out, TLanguage Language, const char* Program, bool TakesFile)
{
    // Only the first part has a %1. The option list is printed separately, because arg() on a text
    // without a place marker makes Qt print a warning.
    Print(Out, Text(Language, TakesFile ? UsageWithFile : UsageBench).arg(QString::fromLocal8Bit(Program)));
    Print(Out, Text(Language, OptionList));
}

// Qt's own options that take a value in the next argument; that value is
// not a file to open.
bool QtOptionWithValue(const char* Arg)
{
    for (const char* Option : {"-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry",
                               "-qwindowtitle", "-qwindowicon", "-style", "-stylesheet", "-display", "-geometry",
                               "-title", "-name", "-session"}) {
        // Only the exact spelling counts: "-style=fusion" carries its value itself, so no further
        // argument may be skipped for it.
        if (std::strcmp(Arg, Option) == 0)
            return true;
    }
    return false;
}

} // namespace

TCommandLine ReadCommandLine(int argc, char** argv, const char* Program, bool TakesFile)
{
    TCommandLine Result;
    TAction Action = TAction::None;
    // A refusal is worded once the whole line is read, in the language it asks for.
    const char* RefusalText = nullptr;
    QString RefusedArgument;
    // The first request wins, so a refusal after --help is dropped and a second bad argument does
    // not replace the first. Source must be one of the constants above, since the pointer itself
    // is compared later on.
    auto Refuse = [&](const char* Source, const char* Arg) {
        if (Action != TAction::None)
            return;
        Action = TAction::Refuse;
        RefusalText = Source;
        RefusedArgument = QString::fromLocal8Bit(Arg);
    };
    auto Ask = [&](TAction Asked) {
        if (Action == TAction::None)
            Action = Asked;
    };

    bool OptionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const char* Arg = argv[i];
        if (!OptionsEnded && std::strcmp(Arg, "--") == 0) {
            // From here on a leading dash means nothing: "-- -a.xgs" opens the file "-a.xgs".
            OptionsEnded = true;
        } else if (!OptionsEnded && (std::strcmp(Arg, "--help") == 0 || std::strcmp(Arg, "-h") == 0)) {
            Ask(TAction::Help);
        } else if (!OptionsEnded && std::strcmp(Arg, "--version") == 0) {
            Ask(TAction::Version);
        } else if (!OptionsEnded && (std::strcmp(Arg, "--lang") == 0 || std::strncmp(Arg, "--lang=", 7) == 0)) {
            const char* Name = nullptr;
            // Index 6 is the character after "--lang": '=' in "--lang=en", the closing zero in
            // plain "--lang", which takes the next argument instead. "--language" passes neither
            // test above and ends as an unknown option.
            if (Arg[6] == '=')
                Name = Arg + 7;
            else if (i + 1 < argc)
                Name = argv[++i];
            if (Name == nullptr) {
                Refuse(MissingLanguage, "");
            } else if (const std::optional<TLanguage> Language = LanguageFromName(Name)) {
                // A later valid --lang replaces an earlier one.
                Result.Language = *Language;
            } else {
                Refuse(UnknownLanguage, Name);
            }
        } else if (!OptionsEnded && std::strncmp(Arg, "--", 2) == 0) {
            // Must come after the known "--" options, which would otherwise be refused here.
            Refuse(UnknownOption, Arg);
        } else if (!OptionsEnded && Arg[0] == '-' && Arg[1] != '\0') {
            // Skips the value too: in "-platform offscreen" the word "offscreen" would otherwise
            // be taken for the scenario. A lone "-" does not get here and counts as a plain
            // argument.
            if (QtOptionWithValue(Arg) && i + 1 < argc)
                ++i;
        } else if (TakesFile && Result.File.empty()) {
            Result.File = Arg;
        } else {
            // Reached by a second file, or by any plain argument when the program takes none.
            Refuse(UnexpectedArgument, Arg);
        }
    }

    switch (Action) {
    case TAction::None:
        return Result;
    case TAction::Help:
        PrintUsage(stdout, Result.Language, Program, TakesFile);
        break;
    case TAction::Version:
        std::printf("%s %s\n", Program, KELVARA_VERSION);
        break;
    case TAction::Refuse: {
        const QString Name = QString::fromLocal8Bit(Program);
        auto Line = [&](TLanguage Language) {
            const QString Pattern = Text(Language, RefusalText);
            // MissingLanguage has no %2. The two-argument arg() fills both places in one go, so a
            // "%2" inside the program name stays as it is.
            return (RefusalText == MissingLanguage ? Pattern.arg(Name) : Pattern.arg(Name, RefusedArgument)) +
                   QLatin1Char('\n');
        };
        Print(stderr, Line(Result.Language));
        // Someone asking for a language the program does not have may not
        // read German: the refusal comes in English as well.
        if ((RefusalText == UnknownLanguage || RefusalText == MissingLanguage) &&
            Result.Language == TLanguage::German)
            Print(stderr, Line(TLanguage::English));
        PrintUsage(stderr, Result.Language, Program, TakesFile);
        Result.ExitCode = 2;
        break;
    }
    }
    Result.Exit = true;
    Result.File.clear(); // nothing is opened
    return Result;
}
