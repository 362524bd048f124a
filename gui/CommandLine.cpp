#include "gui/CommandLine.h"

#include <QtGlobal>

#include <cstdio>
#include <cstring>
#include <algorithm>
#include <optional>
#include <span>
#include <string>

#ifndef KELVARA_VERSION
#error "the build defines KELVARA_VERSION"
#endif

namespace {

// What the command line asks for first; later requests are not looked at.
enum class TAction { None, Help, Version, Refuse };

const char* const UsageWithFile = QT_TRANSLATE_NOOP(
    "ReadCommandLine", "Aufruf: %1 [--lang SPRACHE] [DATEI.xgs]\n"
                       "Startet den Gravitationssimulator mit dem Standardszenario solsys.xgs und öffnet,\n"
                       "wenn DATEI.xgs angegeben ist, diese Datei angehalten, wie es der Öffnen-Knopf tut.\n");
const char* const UsageBench = QT_TRANSLATE_NOOP("ReadCommandLine",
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
const char* const UnknownLanguage = QT_TRANSLATE_NOOP("ReadCommandLine",
                                                      "%1: unbekannte Sprache \"%2\"; bekannt sind de und en");
const char* const MissingLanguage = QT_TRANSLATE_NOOP("ReadCommandLine", "%1: --lang braucht eine Sprache, de oder en");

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
    Print(Out, Text(Language, TakesFile ? UsageWithFile : UsageBench).arg(QString::fromLocal8Bit(Program)));
    Print(Out, Text(Language, OptionList));
}

// Qt's own options, which the application object reads; Qt takes each with
// one dash or two. Those that take a value take it from the next argument
// or after "=", and that value is never a file to open.
constexpr const char* QtOptionsWithValue[] = {
    "platform",        "platformpluginpath", "platformtheme", "plugin",
    "qwindowgeometry", "qwindowicon",        "qwindowtitle",  "session",
    "display",         "geometry",           "title",         "name",
    "style",           "stylesheet",         "qmljsdebugger", "dialogs",
    "fontengine",
};
constexpr const char* QtFlags[] = {"reverse", "widgetcount", "nograb", "dograb", "sync", "testability"};

constexpr const char* HelpNames[] = {"help", "h"};

bool OneOf(const std::string& Name, std::span<const char* const> Names)
{
    return std::find(Names.begin(), Names.end(), Name) != Names.end();
}

} // namespace

TCommandLine ReadCommandLine(int argc, char** argv, const char* Program, bool TakesFile)
{
    TCommandLine Result;
    TAction Action = TAction::None;
    // A refusal is worded once the whole line is read, in the language it asks for.
    const char* RefusalText = nullptr;
    QString RefusedArgument;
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
        if (OptionsEnded || Arg[0] != '-' || Arg[1] == '\0') {
            if (TakesFile && Result.File.empty())
                Result.File = Arg;
            else
                Refuse(UnexpectedArgument, Arg);
            continue;
        }
        if (std::strcmp(Arg, "--") == 0) {
            OptionsEnded = true;
            continue;
        }
        // Every option with one dash or two, as Qt reads its own: "-lang en"
        // is "--lang en", "--platform offscreen" is "-platform offscreen".
        const std::string Spelled(Arg + (Arg[1] == '-' ? 2 : 1));
        const std::size_t Equals = Spelled.find('=');
        const std::string Name = Spelled.substr(0, Equals);
        const bool Inline = Equals != std::string::npos;
        if (!Inline && OneOf(Name, HelpNames)) {
            Ask(TAction::Help);
        } else if (!Inline && Name == "version") {
            Ask(TAction::Version);
        } else if (Name == "lang") {
            const char* Value = nullptr;
            if (Inline)
                Value = Arg + (Arg[1] == '-' ? 2 : 1) + Equals + 1;
            else if (i + 1 < argc)
                Value = argv[++i];
            if (Value == nullptr || *Value == '\0') {
                Refuse(MissingLanguage, "");
            } else if (const std::optional<TLanguage> Language = LanguageFromName(Value)) {
                Result.Language = *Language;
            } else {
                Refuse(UnknownLanguage, Value);
            }
        } else if (OneOf(Name, QtOptionsWithValue)) {
            if (!Inline && i + 1 < argc)
                ++i;
        } else if (Inline || !OneOf(Name, QtFlags)) {
            Refuse(UnknownOption, Arg);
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
            return (RefusalText == MissingLanguage ? Pattern.arg(Name) : Pattern.arg(Name, RefusedArgument)) +
                   QLatin1Char('\n');
        };
        Print(stderr, Line(Result.Language));
        // Someone asking for a language the program does not have may not
        // read German: the refusal comes in English as well, with the usage.
        // Any other refusal is its one line.
        if (RefusalText == UnknownLanguage || RefusalText == MissingLanguage) {
            if (Result.Language == TLanguage::German)
                Print(stderr, Line(TLanguage::English));
            PrintUsage(stderr, Result.Language, Program, TakesFile);
        }
        Result.ExitCode = 2;
        break;
    }
    }
    Result.Exit = true;
    Result.File.clear(); // nothing is opened
    return Result;
}
