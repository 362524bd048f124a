// The window programs' command line: --help and --version answer without a
// display, and a scenario named on the command line opens as the open button
// opens one, or leaves the default scenario running when it cannot be read.
#include "gui/CommandLine.h"
#include "gui/Language.h"
#include "tests/common/ModalDialogs.h"
#include "tests/simulator/ProgramWindows.h"
#include "tests/simulator/TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>

#include <vector>

namespace {

// Puts a program name in front, since the parser gets an argv in the shape main() gets it, with
// the arguments from index 1. Args is taken by value, so the insertion leaves the caller's list as
// it was. The const_cast only matches main()'s char** type.
TCommandLine Read(std::vector<const char*> Args, bool TakesFile = true)
{
    Args.insert(Args.begin(), "Kelvara");
    return ReadCommandLine(int(Args.size()), const_cast<char**>(Args.data()), "Kelvara", TakesFile);
}

// Runs a built program with no display at all and returns its output.
QString RunWithoutDisplay(const QString& Program, const QStringList& Args, int& ExitCode, const QString& Locale = {})
{
    QProcess Process;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    // Without a Locale the child inherits the caller's. With one, all four variables are set,
    // because LC_ALL outranks LC_MESSAGES and LANG, and LANGUAGE can outrank them for message
    // texts.
    if (!Locale.isEmpty())
        for (const char* Name : {"LANG", "LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            Environment.insert(QString::fromLatin1(Name), Locale);
    // QT_QPA_PLATFORM goes too: a value such as offscreen, inherited from the test's own
    // environment, would let Qt start without a display and hide an attempt to open one.
    for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        Environment.remove(QString::fromLatin1(Name));
    Process.setProcessEnvironment(Environment);
    Process.start(Program, Args);
    // False means that the program did not start or did not end within 20 s. ExitCode then keeps
    // its old value, and the marker text fails the callers' comparisons.
    if (!Process.waitForFinished(20000))
        return QStringLiteral("<no end>");
    ExitCode = Process.exitCode();
    // Standard error is appended to standard output, so a caller comparing the whole text also
    // checks that neither stream holds anything else.
    return QString::fromUtf8(Process.readAllStandardOutput() + Process.readAllStandardError());
}

// qWait keeps processing events for 150 ms, so a running simulation has the chance to advance. A
// result equal to a reading taken just before therefore shows that it is paused.
double ElapsedAfterAWhile()
{
    QTest::qWait(150);
    return Simulation->Driver()->GetElapsedTime();
}

} // namespace

// Qt Test runs the private slots in the order of their declaration; a slot ending in _data fills
// the table for the test of the same name, which then runs once for each row. The last test alone
// creates the program windows.
class CommandLineTest : public QObject {
    Q_OBJECT
private slots:
    void Arguments_data()
    {
        QTest::addColumn<QStringList>("Args");
        QTest::addColumn<bool>("TakesFile");
        QTest::addColumn<bool>("Exit");
        QTest::addColumn<int>("ExitCode");
        QTest::addColumn<QString>("File");
        // The first column is declared as QStringList, and a value streamed into a row must have
        // exactly its column's type, so the C strings are converted here.
        const auto L = [](std::initializer_list<const char*> A) {
            QStringList R;
            for (const char* S : A)
                R << QString::fromUtf8(S);
            return R;
        };
        QTest::newRow("nothing") << L({}) << true << false << 0 << QString();
        QTest::newRow("a file") << L({"bahn.xgs"}) << true << false << 0 << QStringLiteral("bahn.xgs");
        QTest::newRow("help") << L({"--help"}) << true << true << 0 << QString();
        QTest::newRow("short help") << L({"-h"}) << true << true << 0 << QString();
        // The file is named before --version, yet the expected File is empty: a result that ends
        // the program names no file.
        QTest::newRow("version after a file") << L({"a.xgs", "--version"}) << true << true << 0 << QString();
        QTest::newRow("unknown option") << L({"--langue", "en"}) << true << true << 2 << QString();
        QTest::newRow("language and file")
            << L({"--lang", "en", "a.xgs"}) << true << false << 0 << QStringLiteral("a.xgs");
        QTest::newRow("language with =") << L({"a.xgs", "--lang=de"}) << true << false << 0 << QStringLiteral("a.xgs");
        QTest::newRow("unknown language") << L({"--lang", "fr"}) << true << true << 2 << QString();
        // A missing value for --lang is refused with status 2, while the row for -platform without
        // a value expects the parser to let it pass.
        QTest::newRow("language missing") << L({"--lang"}) << true << true << 2 << QString();
        QTest::newRow("language empty") << L({"--lang="}) << true << true << 2 << QString();
        QTest::newRow("two files") << L({"a.xgs", "b.xgs"}) << true << true << 2 << QString();
        QTest::newRow("a file where none is taken") << L({"a.xgs"}) << false << true << 2 << QString();
        QTest::newRow("Qt option with its value")
            << L({"-style", "fusion", "a.xgs"}) << true << false << 0 << QStringLiteral("a.xgs");
        QTest::newRow("a file named like an option")
            << L({"--", "--x.xgs"}) << true << false << 0 << QStringLiteral("--x.xgs");
        // Qt's options and ours in either spelling; their values are no files.
        QTest::newRow("Qt option with two dashes")
            << L({"--platform", "offscreen", "a.xgs"}) << true << false << 0 << QStringLiteral("a.xgs");
        QTest::newRow("Qt option with its value after =")
            << L({"--style=fusion", "a.xgs"}) << true << false << 0 << QStringLiteral("a.xgs");
        QTest::newRow("Qt flag") << L({"-reverse", "a.xgs"}) << true << false << 0 << QStringLiteral("a.xgs");
        QTest::newRow("Qt value as the last argument") << L({"-platform"}) << true << false << 0 << QString();
        QTest::newRow("language with one dash") << L({"-lang", "en"}) << true << false << 0 << QString();
        QTest::newRow("help with one dash") << L({"-help"}) << true << true << 0 << QString();
        QTest::newRow("version with one dash") << L({"-version"}) << true << true << 0 << QString();
        // Being the start of -version is not enough: -v is no abbreviation and ends with status 2.
        QTest::newRow("unknown option, one dash") << L({"-v"}) << true << true << 2 << QString();
        QTest::newRow("unknown option, two dashes") << L({"--v", "a.xgs"}) << true << true << 2 << QString();
        // -reverse is a flag, so =yes is refused here, whereas --style=fusion is accepted because
        // that option takes a value.
        QTest::newRow("a flag with a value") << L({"--reverse=yes"}) << true << true << 2 << QString();
    }
    void Arguments()
    {
        QFETCH(QStringList, Args);
        QFETCH(bool, TakesFile);
        // Bytes owns the UTF-8 text and Argv only points into it, so Bytes has to outlive the call
        // of Read.
        std::vector<QByteArray> Bytes;
        std::vector<const char*> Argv;
        for (const QString& A : Args)
            Bytes.push_back(A.toUtf8());
        for (const QByteArray& B : Bytes)
            Argv.push_back(B.constData());
        const TCommandLine Result = Read(Argv, TakesFile);
        QTEST(Result.Exit, "Exit");
        QTEST(Result.ExitCode, "ExitCode");
        QTEST(QString::fromStdString(Result.File), "File");
    }

    void LanguageChoice()
    {
        QVERIFY(Read({}).Language == TLanguage::German);
        QVERIFY(Read({"--lang", "en", "a.xgs"}).Language == TLanguage::English);
        QVERIFY(Read({"a.xgs", "--lang=en"}).Language == TLanguage::English);
        // Given twice, the last --lang wins, here de over en.
        QVERIFY(Read({"--lang=en", "--lang", "de"}).Language == TLanguage::German);
        QVERIFY(Read({"-lang", "en", "a.xgs"}).Language == TLanguage::English);
        QVERIFY(Read({"-lang=en"}).Language == TLanguage::English);
        // The value of --lang is not the file to open.
        QCOMPARE(Read({"--lang", "en"}).File, std::string());
    }

    // Both programs answer --help and --version with no display to open.
    void HelpAndVersionNeedNoDisplay_data()
    {
        QTest::addColumn<QString>("Program");
        QTest::newRow("Kelvara") << QStringLiteral(KELVARA_PROGRAM);
        QTest::newRow("KelvaraBench") << QStringLiteral(KELVARA_BENCH_PROGRAM);
    }
    void HelpAndVersionNeedNoDisplay()
    {
        QFETCH(QString, Program);
        const QString Name = QFileInfo(Program).fileName();
        int Code = -1;
        QCOMPARE(RunWithoutDisplay(Program, {QStringLiteral("--version")}, Code),
                 Name + QStringLiteral(" " KELVARA_VERSION "\n"));
        QCOMPARE(Code, 0);
        const QString Help = RunWithoutDisplay(Program, {QStringLiteral("--help")}, Code);
        QVERIFY2(Help.startsWith(QStringLiteral("Aufruf: ") + Name), qPrintable(Help));
        QVERIFY2(Help.contains(QStringLiteral("--lang SPRACHE")), qPrintable(Help));
        QCOMPARE(Code, 0);
        // An unknown option, in either spelling, is one line and status 2,
        // before any display is looked for.
        for (const QString& Option : {QStringLiteral("--no-such-option"), QStringLiteral("-v")}) {
            QCOMPARE(RunWithoutDisplay(Program, {Option}, Code),
                     Name + QStringLiteral(": unbekannte Option ") + Option + QLatin1Char('\n'));
            QCOMPARE(Code, 2);
        }
    }

    // The language is the command line's choice alone: an English locale
    // leaves the programs German, --lang en makes them English (the usage
    // text goes the same way as the windows), another language is refused
    // in German and English.
    void LanguageOption_data()
    {
        QTest::addColumn<QString>("Program");
        QTest::newRow("Kelvara") << QStringLiteral(KELVARA_PROGRAM);
        QTest::newRow("KelvaraBench") << QStringLiteral(KELVARA_BENCH_PROGRAM);
    }
    void LanguageOption()
    {
        QFETCH(QString, Program);
        const QString Name = QFileInfo(Program).fileName();
        int Code = -1;
        const QString German = RunWithoutDisplay(Program, {QStringLiteral("--help")}, Code,
                                                 QStringLiteral("en_US.UTF-8"));
        QVERIFY2(German.startsWith(QStringLiteral("Aufruf: ") + Name), qPrintable(German));
        // --lang comes after --help and still decides the text, so the help cannot be printed as
        // soon as --help is met.
        const QString English = RunWithoutDisplay(
            Program, {QStringLiteral("--help"), QStringLiteral("--lang"), QStringLiteral("en")}, Code);
        QVERIFY2(English.startsWith(QStringLiteral("Usage: ") + Name + QStringLiteral(" [--lang LANGUAGE]")),
                 qPrintable(English));
        QVERIFY2(English.contains(QStringLiteral(
                     "--lang LANGUAGE  the language of the windows: de (German, the default) or en (English)")),
                 qPrintable(English));
        QCOMPARE(Code, 0);
        const QString Refused = RunWithoutDisplay(Program, {QStringLiteral("--lang=fr")}, Code);
        QCOMPARE(Code, 2);
        QVERIFY2(Refused.startsWith(Name + QStringLiteral(": unbekannte Sprache \"fr\"; bekannt sind de und en\n") +
                                    Name + QStringLiteral(": unknown language \"fr\"; known are de and en\n")),
                 qPrintable(Refused));
        // --lang=en stands before the bad option and already applies to its message, which is in
        // English and nothing but that one line.
        const QString Unknown = RunWithoutDisplay(
            Program, {QStringLiteral("--lang=en"), QStringLiteral("--no-such-option")}, Code);
        QCOMPARE(Code, 2);
        QCOMPARE(Unknown, Name + QStringLiteral(": unknown option --no-such-option\n"));
    }

    // In German the toolkit's own texts (the dialogs' standard buttons) are
    // German too, from the system's catalogue; in English they stay English.
    void TheToolkitSpeaksTheWindowsLanguage()
    {
        // A lambda, so that the lookup is repeated at each check with the translators installed at
        // that moment. With none that knows the text, translate returns the source text Cancel.
        const auto Cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
        QCOMPARE(Cancel(), QStringLiteral("Cancel"));
        QVERIFY(InstallLanguage(TLanguage::German));
        QCOMPARE(Cancel(), QStringLiteral("Abbrechen"));
        // InstallLanguage leaves its translators as children of the application object, which is
        // how they are found here. They are removed so that the next test starts without them;
        // findChildren returns a list of its own, so deleting does not disturb the loop.
        for (QTranslator* Translator : QCoreApplication::instance()->findChildren<QTranslator*>()) {
            QCoreApplication::removeTranslator(Translator);
            delete Translator;
        }
        QCOMPARE(Cancel(), QStringLiteral("Cancel"));
    }

    // Opens three files in turn in one set of windows: one that does not exist, one with bodies
    // only and one with run settings. The order of the blocks matters, since the first expects an
    // empty undo history and the second fills it.
    void OpeningAFileFromTheCommandLine()
    {
        QTemporaryDir Folder;
        QVERIFY(QFile::copy(QStringLiteral(KELVARA_DATA_DIR "/solsys.xgs"), Folder.filePath("solsys.xgs")));
        const QString Previous = QDir::currentPath();
        // Made current before the windows are created, with solsys.xgs already copied in; the
        // earlier path is kept to be restored at the end.
        QVERIFY(QDir::setCurrent(Folder.path()));
        QFile Two(Folder.filePath("zwei.xgs"));
        QVERIFY(Two.open(QIODevice::WriteOnly));
        Two.write("<gsystem><masseobj name=\"A\"><mainattr m=\"1\" d=\"1\"/></masseobj>"
                  "<masseobj name=\"B\"><position x=\"10\"/><mainattr m=\"1\" d=\"1\"/></masseobj></gsystem>");
        Two.close();

        CreateProgramWindows();
        const std::int32_t DefaultCount = Simulation->Driver()->System()->GetCount();

        {
            // Unreadable: the error is shown and, as after the open button,
            // the default scenario waits, paused, for Run.
            TModalCatcher Catcher;
            SimulatorWindow->OpenFromCommandLine(Folder.filePath("fehlt.xgs"));
            QCOMPARE(Catcher.Messages.size(), 1);
            QVERIFY2(Catcher.Messages.constFirst().contains(QStringLiteral("fehlt.xgs")),
                     qPrintable(Catcher.Messages.constFirst()));
            QVERIFY(SimulatorWindow->windowTitle().contains(QStringLiteral("pausiert")));
            const double Before = Simulation->Driver()->GetElapsedTime();
            QCOMPARE(ElapsedAfterAWhile(), Before);
            QCOMPARE(Simulation->Driver()->System()->GetCount(), DefaultCount);
            // A failed open must not add an undo step; the successful one below does.
            QVERIFY(!Simulation->History().CanUndo());
        }
        {
            // Readable: its bodies, paused, and reset still goes back to the
            // default scenario; as after the open button, an undo does too.
            TModalCatcher Catcher;
            SimulatorWindow->OpenFromCommandLine(Two.fileName());
            QVERIFY(Catcher.Messages.isEmpty());
            QVERIFY(SimulatorWindow->windowTitle().contains(QStringLiteral("pausiert")));
            QCOMPARE(Simulation->Driver()->System()->GetCount(), 2);
            const double Before = Simulation->Driver()->GetElapsedTime();
            QCOMPARE(ElapsedAfterAWhile(), Before);
            QVERIFY(Simulation->History().CanUndo());
            Simulation->Driver()->Pause(true, true);
            QCOMPARE(Simulation->Driver()->System()->GetCount(), DefaultCount);
        }
        {
            // With run settings, as the example list loads it: its method
            // and step, from time 0, and a reset returns to it.
            Simulation->Driver()->SetElapsedTime(1e9);
            // The clock stood at 1e9 just before, so the 0.0 expected below must come from this
            // load and not from a clock that never ran.
            SimulatorWindow->OpenFromCommandLine(QStringLiteral(KELVARA_DATA_DIR "/scenarios/Trojaner.xgs"));
            QCOMPARE(Simulation->Method(), TIntegratorKind::Yoshida4);
            QCOMPARE(Simulation->Driver()->GetRequestedTimeStep(), 187000.0);
            QCOMPARE(Simulation->Driver()->GetElapsedTime(), 0.0);
            // Here the reset returns to the 14 bodies of this file, not to the default scenario as
            // in the block before, because a file with run settings becomes the reset's target.
            Simulation->Reset();
            QCOMPARE(Simulation->Driver()->System()->GetCount(), 14);
        }

        // The windows go first, while their working directory still exists; Folder is deleted at
        // the end of the function, after the old directory is current again.
        QVERIFY(DestroyProgramWindows());
        QVERIFY(QDir::setCurrent(Previous));
    }
};

KELVARA_QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
