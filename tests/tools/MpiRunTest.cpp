// kelvara-cli-mpi run --mpi under mpirun, driven as a user would from a
// shell: the bodies of every rank and thread count bit for bit those of
// kelvara-cli's run on one machine, and failures that end every rank.
#include <gtest/gtest.h>

#include "ReadText.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

struct TRunResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// A rank that fails must end the job within seconds; a hang ends here
// instead, with the status of timeout.
constexpr const char* HangLimit = "timeout 60 ";
constexpr int TimedOut = 124;

class MpiRun : public ::testing::Test {
protected:
    fs::path Dir;

    void SetUp() override
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = fs::temp_directory_path() / ("kelvara-mpi-" + std::to_string(::getpid()) + "-" + Info->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string In(const std::string& Name) const { return (Dir / Name).string(); }

    TRunResult Shell(const std::string& Command) const
    {
        const std::string Line = "cd '" + Dir.string() + "' && " + Command + " >out.txt 2>err.txt";
        const int Raw = std::system(Line.c_str());
        return {WIFEXITED(Raw) ? WEXITSTATUS(Raw) : 128 + WTERMSIG(Raw), ReadText(In("out.txt")), ReadText(In("err.txt"))};
    }

    TRunResult Cli(const std::string& Args) const { return Shell("'" KELVARA_CLI "' " + Args); }

    // Ranks processes on this machine's cores however many there are, and as
    // root too (CI runs as root); -q keeps mpirun's own notices out of
    // standard error. Command is what each rank runs, quoted for the shell.
    TRunResult Mpirun(int Ranks, const std::string& Command) const
    {
        return Shell(std::string(HangLimit) + "'" KELVARA_MPIEXEC "' -q --allow-run-as-root --oversubscribe --bind-to none -np " +
                     std::to_string(Ranks) + " " + Command);
    }
};

std::size_t Lines(const std::string& Text)
{
    return static_cast<std::size_t>(std::count(Text.begin(), Text.end(), '\n'));
}

// Empty when the texts are equal, else their first differing line (a dump
// of hundreds of bodies is too long for a failure message).
std::string FirstDifference(const std::string& Got, const std::string& Expected)
{
    std::size_t At = 0;
    while (At < Got.size() && At < Expected.size() && Got[At] == Expected[At])
        ++At;
    if (At == Got.size() && At == Expected.size())
        return {};
    const std::size_t Line = Expected.rfind('\n', At) == std::string::npos ? 0 : Expected.rfind('\n', At) + 1;
    const auto LineOf = [&](const std::string& Text) { return Text.substr(Line, Text.find('\n', Line) - Line); };
    return "line " + std::to_string(std::count(Expected.begin(), Expected.begin() + static_cast<std::ptrdiff_t>(Line), '\n') + 1) +
           ": got '" + LineOf(Got) + "', expected '" + LineOf(Expected) + "'";
}

struct TScene {
    const char* Name;
    const char* Args;
    const char* Bodies; // what the summary says of the body count
};

// The lattice is large enough that two threads of a rank share its range;
// the spiral loses most of its bodies over the steps, so the ranges move
// and the first ones end up empty.
const TScene Scenes[] = {
    {"lattice", "--cube 600 --spacing 1e11 --dt 20000 --steps 12", "bodies 600 -> 600,"},
    {"spiral", "--spiral 64 --diameter 2e9 2e10 --dt 20000 --steps 100", "bodies 64 -> 11,"},
};

} // namespace

TEST_F(MpiRun, DumpsAreTheRunOnOneMachineForEveryRankAndThreadCount)
{
    for (const TScene& Scene : Scenes) {
        const TRunResult Single =
            Cli(std::string("run ") + Scene.Args + " --threads 1 --dump-exact single.txt --save single.xgs");
        ASSERT_EQ(Single.Status, 0) << Single.Err;
        ASSERT_EQ(Single.Out.rfind(Scene.Bodies, 0), 0u) << Single.Out;
        const std::string Expected = ReadText(In("single.txt"));
        const std::string ExpectedSave = ReadText(In("single.xgs"));
        for (const int Ranks : {1, 2, 3}) {
            for (const int Threads : {1, 2}) {
                const std::string Case = std::string(Scene.Name) + ", " + std::to_string(Ranks) + " ranks, " +
                                         std::to_string(Threads) + " threads";
                fs::remove(In("mpi.txt"));
                fs::remove(In("mpi.xgs"));
                const TRunResult R = Mpirun(Ranks, "'" KELVARA_CLI_MPI "' run --mpi " + std::string(Scene.Args) +
                                                       " --threads " + std::to_string(Threads) +
                                                       " --dump-exact mpi.txt --save mpi.xgs");
                ASSERT_EQ(R.Status, 0) << Case << ": " << R.Err;
                EXPECT_EQ(FirstDifference(ReadText(In("mpi.txt")), Expected), "") << Case;
                EXPECT_EQ(FirstDifference(ReadText(In("mpi.xgs")), ExpectedSave), "") << Case;
                EXPECT_EQ(R.Out.rfind(Scene.Bodies, 0), 0u) << Case << ": " << R.Out;
                EXPECT_NE(R.Out.find(", ranks " + std::to_string(Ranks) + ", threads per rank " +
                                     std::to_string(Threads) + ", exchange "),
                          std::string::npos)
                    << Case << ": " << R.Out;
                EXPECT_EQ(Lines(R.Out), 1u) << Case << ": only rank 0 reports: " << R.Out;
            }
        }
    }
}

// Files are found wrong on rank 0 before any step: the run would otherwise
// take far longer than the hang limit.
TEST_F(MpiRun, AFileErrorEndsEveryRankBeforeStepping)
{
    std::ofstream(In("broken.xgs")) << "<gsystem><masseobj>";
    const std::string Long = " --steps 1000000000";
    const struct {
        std::string Args;
        std::string Line;
    } Cases[] = {
        {"missing.xgs" + Long, "kelvara-cli run: Cannot open file \"missing.xgs\""},
        {"broken.xgs" + Long, "kelvara-cli run: "},
        {"--cube 600" + Long + " --save no/such/dir/out.xgs", "kelvara-cli run: cannot write no/such/dir/out.xgs: "},
        {"--cube 600" + Long + " --dump-exact no/such/dir/out.txt", "kelvara-cli run: cannot write no/such/dir/out.txt: "},
    };
    for (const auto& Case : Cases) {
        const TRunResult R = Mpirun(3, "'" KELVARA_CLI_MPI "' run --mpi " + Case.Args);
        EXPECT_NE(R.Status, 0) << Case.Args;
        EXPECT_NE(R.Status, TimedOut) << Case.Args;
        EXPECT_EQ(Lines(R.Err), 1u) << Case.Args << ": " << R.Err;
        EXPECT_EQ(R.Err.rfind(Case.Line, 0), 0u) << Case.Args << ": " << R.Err;
        EXPECT_EQ(R.Out, "") << Case.Args;
    }
}

// A rank killed in the middle of a run that would take hours: every rank
// ends with an error, and rank 0 says why. Rank 1 is killed a second after
// it has set up its handling of SIGTERM (past the start of MPI, whose
// start all ranks pass together), however slowly the job starts.
TEST_F(MpiRun, AKilledRankEndsEveryRank)
{
    const std::string Rank =
        "'if [ \"$OMPI_COMM_WORLD_RANK\" = 1 ]; then ("
        "while m=$(sed -n \"s/^SigCgt:[[:space:]]*//p\" /proc/$$/status) && [ $((0x$m & 0x4000)) = 0 ]; do sleep 0.1; done; "
        "sleep 1; kill -9 $$) & fi; "
        "exec \"$0\" run --mpi --cube 1600 --spacing 1e11 --steps 1000000000' '" KELVARA_CLI_MPI "'";
    const TRunResult R = Mpirun(3, "sh -c " + Rank);
    EXPECT_NE(R.Status, 0);
    EXPECT_NE(R.Status, TimedOut);
    EXPECT_NE(R.Err.find("kelvara-cli run: the MPI job was ended: "), std::string::npos) << R.Err;
}
