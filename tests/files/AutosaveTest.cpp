// The autosave without a window: where it lives, the session marker that
// tells a clean end from a crash, and the writer thread behind it.
#include <gtest/gtest.h>

#include "files/Autosave.h"
#include "files/BackgroundWriter.h"
#include "files/StateFolder.h"

#include <bit>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test gets its own empty directory, named from the process id and the test's name so that
// test processes running side by side don't share files. SetUp deletes before it creates, since a
// run that died before TearDown may have left a folder under a process id that is now in use
// again.
class TempFolder : public ::testing::Test {
protected:
    fs::path Dir;
    void SetUp() override
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = fs::temp_directory_path() / ("kelvara-autosave-" + std::to_string(::getpid()) + "-" + Info->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }
};

// Reads in binary so the bytes arrive unchanged. A file that cannot be opened gives an empty
// string and no error, so an empty result does not prove that the file exists.
std::string FileText(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// Sets an environment variable (or unsets it, with nullopt) for one scope.
class TEnvironment {
public:
    TEnvironment(const char* Name, std::optional<std::string> Value) : Name(Name)
    {
        // The old value is copied into a string before anything is set, because setenv and
        // unsetenv may invalidate the pointer that getenv returned.
        if (const char* Old = std::getenv(Name))
            Saved = Old;
        if (Value)
            ::setenv(Name, Value->c_str(), 1);
        else
            ::unsetenv(Name);
    }
    ~TEnvironment()
    {
        if (Saved)
            ::setenv(Name, Saved->c_str(), 1);
        else
            ::unsetenv(Name);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the callers pass string
    // literals.
    const char* Name;
    // nullopt means the variable was not set at all, which the destructor restores differently
    // from a variable set to an empty string.
    std::optional<std::string> Saved;
};

// Two values here expose a lossy file: PosX is one last-place step below 1.496e11, and SpeedY is
// -0.0, which == cannot tell from 0.0.
std::vector<TMasseObjekt> TwoBodies()
{
    std::vector<TMasseObjekt> Bodies(2);
    Bodies[0].Name = "Erde";
    Bodies[0].Mass = 5.9722e24;
    Bodies[0].PosX = std::nextafter(1.496e11, 0.0);
    Bodies[1].Name = "Mond";
    Bodies[1].Mass = 7.342e22;
    Bodies[1].SpeedY = -0.0;
    return Bodies;
}

} // namespace

TEST(StateFolder, FollowsXdgStateHomeThenHome)
{
    const struct {
        std::optional<std::string> State, Home;
        const char* Expected; // empty: refused
    } Cases[] = {
        {"/x/state", "/home/p", "/x/state/kelvara"},
        {std::nullopt, "/home/p", "/home/p/.local/state/kelvara"},
        {"", "/home/p", "/home/p/.local/state/kelvara"},
        {"relative/state", "/home/p", "/home/p/.local/state/kelvara"},
        {std::nullopt, std::nullopt, ""},
        {"relative", "also/relative", ""},
    };
    for (const auto& Case : Cases) {
        // Both variables are restored at the end of each pass, so no case sees the settings of the
        // one before.
        TEnvironment State("XDG_STATE_HOME", Case.State);
        TEnvironment Home("HOME", Case.Home);
        if (*Case.Expected == '\0')
            EXPECT_THROW(StateFolder(), std::runtime_error) << Case.State.value_or("(unset)");
        else
            EXPECT_EQ(StateFolder(), fs::path(Case.Expected)) << Case.State.value_or("(unset)");
    }
}

TEST_F(TempFolder, ACleanEndLeavesNothingToRestore)
{
    // Neither "new" nor "kelvara" exists yet, so the marker check below also shows that missing
    // parent folders get created.
    const fs::path Folder = Dir / "new" / "kelvara";
    {
        TAutosave Autosave(Folder);
        EXPECT_EQ(Autosave.BeginSession(), TLastSession::Clean);
        EXPECT_TRUE(fs::exists(Autosave.MarkerPath()));
        Autosave.Save(TwoBodies(), {});
        // The file is written on another thread; without this wait the check for it could run too
        // early.
        Autosave.Wait();
        EXPECT_TRUE(fs::exists(Autosave.SavePath()));
        Autosave.EndSession();
        EXPECT_FALSE(fs::exists(Autosave.SavePath()));
        EXPECT_FALSE(fs::exists(Autosave.MarkerPath()));
    }
    TAutosave Next(Folder);
    EXPECT_EQ(Next.BeginSession(), TLastSession::Clean);
}

// The last Save's bodies, bit for bit, after a session that ended without
// EndSession: in this process (the object destroyed), and in a child process
// killed with SIGKILL, whose lock the kernel drops.
TEST_F(TempFolder, AnUncleanEndLeavesTheLastSaveToRestore)
{
    auto Bodies = TwoBodies();
    TRunState State;
    State.ElapsedTime = 12345.5;
    State.TimeStep = 60.0;
    {
        TAutosave Autosave(Dir);
        ASSERT_EQ(Autosave.BeginSession(), TLastSession::Clean);
        Autosave.Save(TwoBodies(), {});
        // Neither Wait nor EndSession follows, so the restore below works only if destroying the
        // object still gets this save to disk. The elapsed time tells the saves apart: 12345.5
        // here, the default in the first.
        Autosave.Save(Bodies, State); // the later one wins
    }
    {
        TAutosave Again(Dir);
        ASSERT_EQ(Again.BeginSession(), TLastSession::Restorable);
        const TCheckpoint Restored = ReadCheckpoint(Again.SavePath().string());
        EXPECT_EQ(Restored.State.ElapsedTime, 12345.5);
        EXPECT_EQ(Restored.State.TimeStep, 60.0);
        ASSERT_EQ(Restored.System->GetCount(), 2);
        for (std::int32_t I = 0; I < 2; ++I) {
            const TMasseObjekt& B = *Restored.System->GetObject(I);
            const TMasseObjekt& Saved = Bodies[static_cast<std::size_t>(I)];
            EXPECT_EQ(B.Name, Saved.Name);
            // Bits are compared because == would accept 0.0 for a stored -0.0.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(B.PosX), std::bit_cast<std::uint64_t>(Saved.PosX));
            EXPECT_EQ(std::bit_cast<std::uint64_t>(B.SpeedY), std::bit_cast<std::uint64_t>(Saved.SpeedY));
        }
        Again.EndSession();
    }

    // The child sends one byte once its save is on disk, and the parent's read blocks until then,
    // so the parent cannot look before the child's session has begun.
    int Ready[2];
    ASSERT_EQ(::pipe(Ready), 0);
    const pid_t Child = ::fork();
    ASSERT_GE(Child, 0);
    if (Child == 0) {
        // This object is made after the fork, as a thread started before it would not exist in the
        // child.
        TAutosave Autosave(Dir);
        Autosave.BeginSession();
        Autosave.Save(TwoBodies(), {});
        Autosave.Wait();
        [[maybe_unused]] const auto Written = ::write(Ready[1], "x", 1);
        ::pause();
        ::_exit(0);
    }
    char Byte;
    ASSERT_EQ(::read(Ready[0], &Byte, 1), 1);
    {
        TAutosave WhileItRuns(Dir);
        EXPECT_EQ(WhileItRuns.BeginSession(), TLastSession::OtherRunning);
        EXPECT_FALSE(WhileItRuns.Active());
        const std::string Before = FileText(WhileItRuns.SavePath());
        // An empty body list would change the file if it were written, so equal text shows that an
        // inactive session's Save has no effect.
        WhileItRuns.Save({}, {});
        WhileItRuns.Wait();
        EXPECT_EQ(FileText(WhileItRuns.SavePath()), Before) << "a second session must not overwrite the first's";
    }
    ::kill(Child, SIGKILL);
    ::waitpid(Child, nullptr, 0);
    ::close(Ready[0]);
    ::close(Ready[1]);
    // waitpid has returned by now, so the child is really gone and its lock with it; kill alone
    // only sends the signal.
    TAutosave After(Dir);
    EXPECT_EQ(After.BeginSession(), TLastSession::Restorable);
    EXPECT_EQ(ReadCheckpoint(After.SavePath().string()).System->GetCount(), 2);
}

// A marker without an autosave (a session that crashed before its first
// save) offers nothing.
TEST_F(TempFolder, AMarkerAloneIsACleanStart)
{
    {
        TAutosave Autosave(Dir);
        ASSERT_EQ(Autosave.BeginSession(), TLastSession::Clean);
    }
    // Makes sure the marker did survive, otherwise the clean start below would prove nothing about
    // a marker without a save.
    ASSERT_TRUE(fs::exists(Dir / "session.lock"));
    TAutosave Next(Dir);
    EXPECT_EQ(Next.BeginSession(), TLastSession::Clean);
}

// A job handed over while another is being written waits; a newer one
// replaces it without its bytes ever being made.
TEST_F(TempFolder, TheWriterKeepsOnlyTheNewestWaitingJob)
{
    // The mutex guards FirstStarted and Release. All these locals are declared before Writer, so
    // they are destroyed after it and outlive the jobs that refer to them.
    std::mutex Mutex;
    std::condition_variable Changed;
    bool FirstStarted = false, Release = false, SecondMade = false;
    const fs::path File = Dir / "out.bin";
    TBackgroundWriter Writer;
    // This job holds up the writer thread until Release is set; the wait gives the mutex back
    // meanwhile, so the test can take it.
    Writer.Write(File.string(), [&] {
        std::unique_lock Lock(Mutex);
        FirstStarted = true;
        Changed.notify_all();
        Changed.wait(Lock, [&] { return Release; });
        return std::string("first");
    });
    {
        // The first job must have been started before the next is handed over, or it could itself
        // be the waiting job that gets replaced. The predicate also covers a notification sent
        // before this wait begins.
        std::unique_lock Lock(Mutex);
        Changed.wait(Lock, [&] { return FirstStarted; });
    }
    Writer.Write(File.string(), [&] {
        SecondMade = true;
        return std::string("second");
    });
    Writer.Write(File.string(), [] { return std::string("third"); });
    {
        // Setting Release under the mutex keeps the notification from falling between the job's
        // check of it and its going to sleep.
        std::lock_guard Lock(Mutex);
        Release = true;
    }
    Changed.notify_all();
    Writer.Wait();
    EXPECT_EQ(FileText(File), "third");
    // Read without the mutex, which is fine once Wait has returned and no job is left to run.
    EXPECT_FALSE(SecondMade);
    EXPECT_EQ(Writer.TakeError(), std::nullopt);
}

TEST_F(TempFolder, AFailedWriteIsReportedOnceWithTheFileName)
{
    TBackgroundWriter Writer;
    // The folder "missing" is never created, so the file cannot be opened, and the failure has to
    // travel from the writer thread to TakeError.
    const std::string Path = (Dir / "missing" / "out.bin").string();
    Writer.Write(Path, [] { return std::string("x"); });
    Writer.Wait();
    const auto Error = Writer.TakeError();
    ASSERT_TRUE(Error.has_value());
    EXPECT_NE(Error->find(Path), std::string::npos) << *Error;
    // Taking the error also clears it, so one failure is not reported a second time.
    EXPECT_EQ(Writer.TakeError(), std::nullopt);
}
