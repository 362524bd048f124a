// The autosave through the program: a running Kelvara killed after an
// autosave leaves it; the next start asks "Letzte Sitzung wiederherstellen?",
// touching the file not at all while it asks, and, on yes, brings back
// those bodies bit for bit, paused, an undo step away from what the start
// showed, and writes them at once; on no, the start is as always.
#include "tests/common/ModalDialogs.h"
#include "tests/simulator/ProgramWindows.h"
#include "simulator/SessionAutosave.h"
#include "tests/common/TestBodies.h"
#include "tests/simulator/TestMain.h"

#include <QAbstractButton>
#include <QFile>
#include <QMessageBox>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The bodies a checkpoint holds against the simulation's, bit for bit.
bool SameAsSimulation(const TGSystem& Saved)
{
    const TGSystem& Now = System();
    if (Saved.GetCount() != Now.GetCount())
        return false;
    for (std::int32_t I = 0; I < Saved.GetCount(); ++I) {
        const TMasseObjekt& A = *Saved.GetObject(I);
        const TMasseObjekt& B = *Now.GetObject(I);
        if (A.Name != B.Name || A.Color != B.Color || !SameBits(A.Mass, B.Mass) || !SameBits(A.Diameter, B.Diameter) ||
            !SameBits(A.PosX, B.PosX) || !SameBits(A.PosY, B.PosY) || !SameBits(A.SpeedX, B.SpeedX) ||
            !SameBits(A.SpeedY, B.SpeedY))
            return false;
    }
    return true;
}

QByteArray ReadBytes(const fs::path& Path)
{
    QFile File(QString::fromStdString(Path.string()));
    return File.open(QIODevice::ReadOnly) ? File.readAll() : QByteArray();
}

// Whether process Id holds a flock, from /proc/locks.
bool HoldsAFileLock(qint64 Id)
{
    QFile Locks(QStringLiteral("/proc/locks"));
    if (!Locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray Pid = QByteArray::number(Id);
    for (const QByteArray& Line : Locks.readAll().split('\n')) {
        const QList<QByteArray> Fields = Line.simplified().split(' ');
        if (Fields.size() > 4 && Fields[1] == "FLOCK" && Fields[4] == Pid)
            return true;
    }
    return false;
}

// Answers the next message box with the button whose text is Answer, after
// noting its question.
void Answer(QObject* Parent, const QString& Answer, QString& Question)
{
    OnNextModal(Parent, [Answer, &Question](QWidget* Modal) {
        auto* Box = qobject_cast<QMessageBox*>(Modal);
        if (!Box)
            return;
        Question = Box->text();
        for (QAbstractButton* Button : Box->buttons())
            if (Button->text() == Answer)
                Button->click();
    });
}

} // namespace

class SessionRestoreTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir State;
    fs::path Folder() const { return fs::path(State.path().toStdString()) / "kelvara"; }

    // A real Kelvara in the state folder, with an autosave every 0.2 s.
    void StartKelvara(QProcess& Kelvara) const
    {
        QProcessEnvironment Environment = QProcessEnvironment::systemEnvironment();
        Environment.insert(QStringLiteral("XDG_STATE_HOME"), State.path());
        Environment.insert(QStringLiteral("KELVARA_AUTOSAVE_SECONDS"), QStringLiteral("0.2"));
        Environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        Kelvara.setProcessEnvironment(Environment);
        Kelvara.start(QStringLiteral(KELVARA_PROGRAM), {});
    }

private slots:
    // A real Kelvara with an autosave every 0.2 s, killed once it has
    // written one while running.
    void initTestCase()
    {
        QProcess Kelvara;
        StartKelvara(Kelvara);
        QVERIFY(Kelvara.waitForStarted());
        const fs::path Saved = Folder() / "autosave.checkpoint";
        QTRY_VERIFY_WITH_TIMEOUT(fs::exists(Saved), 20000);
        // A second one, so the kill falls on a session that goes on saving.
        const auto First = fs::last_write_time(Saved);
        QTRY_VERIFY_WITH_TIMEOUT(fs::last_write_time(Saved) != First, 20000);
        Kelvara.kill();
        QVERIFY(Kelvara.waitForFinished());
        QVERIFY(fs::exists(Folder() / "session.lock"));
    }

    // Started again, the program asks and waits: five intervals later the
    // killed session's file has the same bytes.
    void theQuestionLeavesTheFileAlone()
    {
        const fs::path Saved = Folder() / "autosave.checkpoint";
        const QByteArray Before = ReadBytes(Saved);
        QProcess Kelvara;
        StartKelvara(Kelvara);
        QVERIFY(Kelvara.waitForStarted());
        // Holding the session's lock means the question is up (or about to
        // be); the kernel's list of locks says so without touching it.
        QTRY_VERIFY_WITH_TIMEOUT(HoldsAFileLock(Kelvara.processId()), 20000);
        QTest::qWait(1500);
        QCOMPARE(ReadBytes(Saved), Before);
        Kelvara.kill();
        QVERIFY(Kelvara.waitForFinished());
    }

    void cleanup()
    {
        if (SimulatorWindow)
            QVERIFY(DestroyProgramWindows());
    }

    void noKeepsTheStartAsAlways()
    {
        QVERIFY(CreateProgramWindowsWithoutTimers());
        const std::int32_t Count = System().GetCount();
        const auto Expected = ReadCheckpoint((Folder() / "autosave.checkpoint").string());
        TSessionAutosave Autosave(Folder(), [] { return Simulation->CopyForAutosave(); });
        QString Question;
        Answer(this, QStringLiteral("Nein"), Question);
        QVERIFY(!BeginSessionOfferingRestore(Autosave, SimulatorWindow,
                                             [](const TCheckpoint& Last) { Simulation->RestoreSession(Last); }));
        QCOMPARE(Question, QStringLiteral("Letzte Sitzung wiederherstellen?"));
        QCOMPARE(System().GetCount(), Count);
        QVERIFY(!SameAsSimulation(*Expected.System));
        // Declined, the autosave stays until this session writes its own
        // or ends: a second thought at the next start after a crash.
        QVERIFY(fs::exists(Autosave.SavePath()));
    }

    void yesRestoresTheKilledSessionBitForBit()
    {
        QVERIFY(CreateProgramWindowsWithoutTimers());
        const auto Expected = ReadCheckpoint((Folder() / "autosave.checkpoint").string());
        QVERIFY(Expected.State.ElapsedTime > 0.0); // it ran
        TSessionAutosave Autosave(Folder(), [] { return Simulation->CopyForAutosave(); });
        QString Question;
        Answer(this, QStringLiteral("Ja"), Question);
        QVERIFY(BeginSessionOfferingRestore(Autosave, SimulatorWindow,
                                            [](const TCheckpoint& Last) { Simulation->RestoreSession(Last); }));
        QCOMPARE(Question, QStringLiteral("Letzte Sitzung wiederherstellen?"));
        QVERIFY(SameAsSimulation(*Expected.System));
        QVERIFY(IsPaused());
        QVERIFY(SimulatorWindow->windowTitle().contains(QStringLiteral("pausiert")));
        QCOMPARE(Simulation->Driver()->GetElapsedTime(), Expected.State.ElapsedTime);
        // As after an open: the start's bodies are one undo step away.
        QVERIFY(Simulation->History().CanUndo());
        // Written at once, the scenario with them, so that the next crash
        // loses nothing.
        Autosave.Wait();
        const TCheckpoint Written = ReadCheckpoint(Autosave.SavePath().string());
        QVERIFY(SameAsSimulation(*Written.System));
        QVERIFY(Written.Scenario);
        QCOMPARE(Written.State.ElapsedTime, Expected.State.ElapsedTime);
        Autosave.End();
        QVERIFY(!fs::exists(Autosave.SavePath()));
    }
};

KELVARA_QTEST_MAIN(SessionRestoreTest)
#include "SessionRestoreTest.moc"
