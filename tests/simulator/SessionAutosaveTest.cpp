// The window's autosave without a window: what a session leaves when it ends
// without End comes back bit for bit at the next start; a normal end leaves
// nothing; unchanged bodies are not written again; a failing disk is said once.
#include "simulator/SessionAutosave.h"
#include "tests/simulator/TestMain.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

TMasseObjekt Body(const char* Name, double PosX, double SpeedY)
{
    TMasseObjekt B;
    B.Name = Name;
    B.Color = 0x00C0FF;
    B.Mass = 5.972e24;
    B.Diameter = 12756e3;
    B.PosX = PosX;
    B.SpeedY = SpeedY;
    return B;
}

// The bodies a session holds; the test changes them between ticks.
struct TFakeSession {
    TSessionCopy Now;
    int Copies = 0;
    std::function<TSessionCopy()> Copier()
    {
        return [this] {
            ++Copies;
            return Now;
        };
    }
};

bool SameBits(double A, double B)
{
    return std::memcmp(&A, &B, sizeof A) == 0;
}

// When the file was last written; 0 for no file.
fs::file_time_type::rep WrittenAt(const fs::path& Path)
{
    std::error_code Error;
    const auto Time = fs::last_write_time(Path, Error);
    return Error ? 0 : Time.time_since_epoch().count();
}

} // namespace

class SessionAutosaveTest : public QObject {
    Q_OBJECT
private slots:
    void anUncleanEndComesBackBitForBit();
    void aNormalEndLeavesNothing();
    void unchangedBodiesAreNotWrittenAgain();
    void theClockWrites();
    void aFailedWriteIsSaidOnce();
};

void SessionAutosaveTest::anUncleanEndComesBackBitForBit()
{
    QTemporaryDir Dir;
    const fs::path Folder = Dir.path().toStdString();
    TFakeSession Session;
    // Numbers that decimal text would round.
    Session.Now.Bodies = {Body("Erde", 1.0 / 3.0, 29780.123456789012), Body("", -1e-300, 0.1 + 0.2)};
    Session.Now.State.ElapsedTime = 12345.678901234567;
    Session.Now.State.TimeStep = 3600.0 / 7.0;
    Session.Now.State.Method = TIntegratorKind::Ias15;
    Session.Now.State.Tolerance = 3e-11;
    Session.Now.State.Forces = TForceKind::Tree;
    Session.Now.State.Theta = 0.3;
    {
        TSessionAutosave First(Folder, Session.Copier());
        QVERIFY(First.Begin() == nullptr);
        First.SaveIfChanged();
        First.Wait();
        // Destroyed without End, as a crash would leave it.
    }
    TSessionAutosave Second(Folder, Session.Copier());
    const std::unique_ptr<TCheckpoint> Last = Second.Begin();
    QVERIFY(Last != nullptr);
    QCOMPARE(Last->System->GetCount(), 2);
    for (int I = 0; I < 2; ++I) {
        const TMasseObjekt& Saved = *Last->System->GetObject(I);
        const TMasseObjekt& Was = Session.Now.Bodies[static_cast<std::size_t>(I)];
        QCOMPARE(Saved.Name, Was.Name);
        QCOMPARE(Saved.Color, Was.Color);
        QVERIFY(SameBits(Saved.PosX, Was.PosX) && SameBits(Saved.SpeedY, Was.SpeedY));
        QVERIFY(SameBits(Saved.Mass, Was.Mass) && SameBits(Saved.Diameter, Was.Diameter));
    }
    QVERIFY(SameBits(Last->State.ElapsedTime, Session.Now.State.ElapsedTime));
    QVERIFY(SameBits(Last->State.TimeStep, Session.Now.State.TimeStep));
    // How the run was stepped, for a restore that brings it back.
    QCOMPARE(Last->State.Method, TIntegratorKind::Ias15);
    QCOMPARE(Last->State.Tolerance, 3e-11);
    QCOMPARE(Last->State.Forces, TForceKind::Tree);
    QCOMPARE(Last->State.Theta, 0.3);
}

void SessionAutosaveTest::aNormalEndLeavesNothing()
{
    QTemporaryDir Dir;
    const fs::path Folder = Dir.path().toStdString();
    TFakeSession Session;
    Session.Now.Bodies = {Body("A", 1.0, 2.0)};
    {
        TSessionAutosave First(Folder, Session.Copier());
        First.Begin();
        First.SaveIfChanged();
        First.Wait();
        QVERIFY(fs::exists(First.SavePath()));
        First.End();
        QVERIFY(!fs::exists(First.SavePath()));
    }
    TSessionAutosave Second(Folder, Session.Copier());
    QVERIFY(Second.Begin() == nullptr);
    // A second window while this one runs: no question, and no autosave
    // that would overwrite this one's.
    TSessionAutosave Other(Folder, Session.Copier());
    QVERIFY(Other.Begin() == nullptr);
    QVERIFY(!Other.Active());
    Other.SaveIfChanged();
    Other.Wait();
    QVERIFY(!fs::exists(Other.SavePath()));
}

void SessionAutosaveTest::unchangedBodiesAreNotWrittenAgain()
{
    QTemporaryDir Dir;
    TFakeSession Session;
    Session.Now.Bodies = {Body("A", 1.0, 2.0), Body("B", 3.0, 4.0)};
    TSessionAutosave Autosave(Dir.path().toStdString(), Session.Copier());
    Autosave.Begin();
    // What the start shows is safe already: nothing to write.
    Autosave.MarkSaved();
    Autosave.SaveIfChanged();
    Autosave.Wait();
    QVERIFY(!fs::exists(Autosave.SavePath()));

    // The smallest change a run makes: one bit of one speed.
    Session.Now.Bodies[1].SpeedY = std::nextafter(4.0, 5.0);
    Autosave.SaveIfChanged();
    Autosave.Wait();
    const auto First = WrittenAt(Autosave.SavePath());
    QVERIFY(First != 0);
    QTest::qWait(20); // a later write has a later time on every file system here
    Autosave.SaveIfChanged();
    Autosave.Wait();
    QCOMPARE(WrittenAt(Autosave.SavePath()), First);
    // A renamed body is a change too.
    Session.Now.Bodies[0].Name[0] = 'C';
    Autosave.SaveIfChanged();
    Autosave.Wait();
    const auto Second = WrittenAt(Autosave.SavePath());
    QVERIFY(Second != First);
    // And so is another method for the same bodies.
    QTest::qWait(20);
    Session.Now.State.Method = TIntegratorKind::Leapfrog;
    Autosave.SaveIfChanged();
    Autosave.Wait();
    QVERIFY(WrittenAt(Autosave.SavePath()) != Second);
}

void SessionAutosaveTest::theClockWrites()
{
    QTemporaryDir Dir;
    TFakeSession Session;
    Session.Now.Bodies = {Body("A", 1.0, 2.0)};
    TSessionAutosave Autosave(Dir.path().toStdString(), Session.Copier(), std::chrono::milliseconds(20));
    Autosave.Begin();
    // Not before Start: the last session's file stays as it was while the
    // question whether to bring it back is open.
    QTest::qWait(100);
    QCOMPARE(Session.Copies, 0);
    QVERIFY(!fs::exists(Autosave.SavePath()));
    Autosave.Start();
    QTRY_VERIFY(fs::exists(Autosave.SavePath()));
    Autosave.End();
    const int Copies = Session.Copies;
    QTest::qWait(100);
    QCOMPARE(Session.Copies, Copies); // the clock stops with the session
}

void SessionAutosaveTest::aFailedWriteIsSaidOnce()
{
    QTemporaryDir Dir;
    TFakeSession Session;
    Session.Now.Bodies = {Body("A", 1.0, 2.0)};
    TSessionAutosave Autosave(Dir.path().toStdString(), Session.Copier());
    Autosave.Begin();
    // A folder where the file should go: every write fails, also as root.
    fs::create_directories(Autosave.SavePath() / "in-the-way");
    QSignalSpy Failures(&Autosave, &TSessionAutosave::Failed);
    for (int Tick = 0; Tick < 4; ++Tick) {
        Autosave.SaveIfChanged();
        Autosave.Wait();
    }
    QCOMPARE(Failures.count(), 1);
    QVERIFY(Failures[0][0].toString().contains(QString::fromStdString(Autosave.SavePath().string())));
    // The disk is back: the next tick writes the unchanged bodies after all.
    fs::remove_all(Autosave.SavePath());
    Autosave.SaveIfChanged();
    Autosave.Wait();
    QVERIFY(fs::is_regular_file(Autosave.SavePath()));
}

KELVARA_QTEST_MAIN(SessionAutosaveTest)
#include "SessionAutosaveTest.moc"
