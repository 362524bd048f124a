// The window programs' command line: --help and --version answer without a
// display, and a scenario named on the command line opens as the open button
// opens one, or leaves the default scenario running when it cannot be read.
#include "CommandLine.h"
#include "ModalCatcher.h"
#include "ProgramWindows.h"
#include "TestMain.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <vector>

namespace {

TCommandLine Read(std::vector<const char*> Args, bool TakesFile = true)
{
    Args.insert(Args.begin(), "Kelvara");
    return ReadCommandLine(int(Args.size()), const_cast<char**>(Args.data()), "Kelvara", TakesFile);
}

// Runs a built program with no display at all and returns its output.
QString RunWithoutDisplay(const QString& Program, const QStringList& Args, int& ExitCode)
{
    QProcess Process;
    QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
    for (const char* Name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        Environment.remove(QString::fromLatin1(Name));
    Process.setProcessEnvironment(Environment);
    Process.start(Program, Args);
    if (!Process.waitForFinished(20000))
        return QStringLiteral("<no end>");
    ExitCode = Process.exitCode();
    return QString::fromUtf8(Process.readAllStandardOutput() + Process.readAllStandardError());
}

double ElapsedAfterAWhile()
{
    QTest::qWait(150);
    return Form1->SystemThread->GetElapsedTime();
}

} // namespace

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
        QTest::newRow("version after a file") << L({"a.xgs", "--version"}) << true << true << 0 << QString();
        QTest::newRow("unknown option") << L({"--lang"}) << true << true << 2 << QString();
        QTest::newRow("two files") << L({"a.xgs", "b.xgs"}) << true << true << 2 << QString();
        QTest::newRow("a file where none is taken") << L({"a.xgs"}) << false << true << 2 << QString();
        QTest::newRow("Qt option with its value") << L({"-style", "fusion", "a.xgs"}) << true << false << 0
                                                  << QStringLiteral("a.xgs");
        QTest::newRow("a file named like an option") << L({"--", "--x.xgs"}) << true << false << 0
                                                     << QStringLiteral("--x.xgs");
    }
    void Arguments()
    {
        QFETCH(QStringList, Args);
        QFETCH(bool, TakesFile);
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
        QVERIFY2(Help.startsWith(QStringLiteral("Usage: ") + Name), qPrintable(Help));
        QCOMPARE(Code, 0);
        RunWithoutDisplay(Program, {QStringLiteral("--no-such-option")}, Code);
        QCOMPARE(Code, 2);
    }

    void OpeningAFileFromTheCommandLine()
    {
        QTemporaryDir Folder;
        QVERIFY(QFile::copy(QStringLiteral(KELVARA_DATA_DIR "/solsys.xgs"), Folder.filePath("solsys.xgs")));
        const QString Previous = QDir::currentPath();
        QVERIFY(QDir::setCurrent(Folder.path()));
        QFile Two(Folder.filePath("zwei.xgs"));
        QVERIFY(Two.open(QIODevice::WriteOnly));
        Two.write("<gsystem><masseobj name=\"A\"><mainattr m=\"1\" d=\"1\"/></masseobj>"
                  "<masseobj name=\"B\"><position x=\"10\"/><mainattr m=\"1\" d=\"1\"/></masseobj></gsystem>");
        Two.close();

        CreateProgramWindows();
        const std::int32_t DefaultCount = Form1->SystemThread->System()->GetCount();

        {
            // Unreadable: the error is shown, the default scenario runs on.
            TModalCatcher Catcher;
            Form1->OpenFromCommandLine(Folder.filePath("fehlt.xgs"));
            QCOMPARE(Catcher.Messages.size(), 1);
            QVERIFY2(Catcher.Messages.constFirst().contains(QStringLiteral("fehlt.xgs")),
                     qPrintable(Catcher.Messages.constFirst()));
            QVERIFY(!Form1->windowTitle().contains(QStringLiteral("pausiert")));
            const double Before = Form1->SystemThread->GetElapsedTime();
            QTRY_VERIFY(ElapsedAfterAWhile() > Before);
            QCOMPARE(Form1->SystemThread->System()->GetCount(), DefaultCount);
        }
        {
            // Readable: its bodies, paused, and reset still goes back to the default scenario.
            TModalCatcher Catcher;
            Form1->OpenFromCommandLine(Two.fileName());
            QVERIFY(Catcher.Messages.isEmpty());
            QVERIFY(Form1->windowTitle().contains(QStringLiteral("pausiert")));
            QCOMPARE(Form1->SystemThread->System()->GetCount(), 2);
            const double Before = Form1->SystemThread->GetElapsedTime();
            QCOMPARE(ElapsedAfterAWhile(), Before);
            Form1->SystemThread->Pause(true, true);
            QCOMPARE(Form1->SystemThread->System()->GetCount(), DefaultCount);
        }

        QVERIFY(DestroyProgramWindows());
        QVERIFY(QDir::setCurrent(Previous));
    }
};

KELVARA_QTEST_MAIN(CommandLineTest)
#include "CommandLineTest.moc"
