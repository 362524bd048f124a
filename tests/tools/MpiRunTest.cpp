// kelvara-cli-mpi run --mpi under mpirun, driven as a user would from a
// shell: the bodies of every rank and thread count bit for bit those of
// kelvara-cli's run on one machine, and failures that end every rank.
#include <gtest/gtest.h>

#include "files/Checkpoint.h"
#include "tests/common/ChildProcess.h"
#include "tests/common/ReadText.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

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
        return {WIFEXITED(Raw) ? WEXITSTATUS(Raw) : 128 + WTERMSIG(Raw), ReadText(In("out.txt")),
                ReadText(In("err.txt"))};
    }

    TRunResult Cli(const std::string& Args) const { return Shell("'" KELVARA_CLI "' " + Args); }

    // mpirun's arguments up to the program, for Ranks processes.
    static std::vector<std::string> MpirunArgs(int Ranks)
    {
        return {KELVARA_MPIEXEC, "-q",  "--allow-run-as-root", "--oversubscribe", "--bind-to",
                "none",          "-np", std::to_string(Ranks)};
    }

    // Ranks processes on this machine's cores however many there are, and as
    // root too (CI runs as root); -q keeps mpirun's own notices out of
    // standard error. Command is what each rank runs, quoted for the shell.
    TRunResult Mpirun(int Ranks, const std::string& Command) const
    {
        return Shell(std::string(HangLimit) +
                     "'" KELVARA_MPIEXEC "' -q --allow-run-as-root --oversubscribe --bind-to none -np " +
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
    return "line " +
           std::to_string(std::count(Expected.begin(), Expected.begin() + static_cast<std::ptrdiff_t>(Line), '\n') +
                          1) +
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
        const TRunResult Single = Cli(std::string("run ") + Scene.Args +
                                      " --threads 1 --dump-exact single.txt --save single.xgs");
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

// Ranks on one machine trade through memory they share (20 bytes a body and
// evaluation: force and merge partner); with KELVARA_MPI_SHARED_MEMORY=0 they
// use MPI's collectives as ranks on several machines do (32 bytes a body
// and step, 4 a rank). Both give the bits of the run on one machine, for the
// default step and a method.
TEST_F(MpiRun, SharedMemoryAndCollectivesBothGiveTheRunOnOneMachine)
{
    const struct {
        const char* Name;
        std::string Args;
        int Bodies; // where none merges, so that the bytes a step are known; 0: not checked
    } Cases[] = {
        {Scenes[0].Name, Scenes[0].Args, 600},
        {Scenes[1].Name, Scenes[1].Args, 0},
        {"leapfrog spiral", "--spiral 64 --diameter 2e9 2e10 --dt 20000 --steps 40 --integrator leapfrog", 0},
    };
    for (const auto& Case : Cases) {
        const TRunResult Single = Cli("run " + Case.Args + " --threads 1 --dump-exact single.txt");
        ASSERT_EQ(Single.Status, 0) << Case.Name << ": " << Single.Err;
        const std::string Expected = ReadText(In("single.txt"));
        for (const bool Collectives : {false, true})
            for (const auto& [Ranks, Threads] : {std::pair{2, 1}, std::pair{3, 2}}) {
                const std::string Label = std::string(Case.Name) +
                                          (Collectives ? ", collectives, " : ", shared memory, ") +
                                          std::to_string(Ranks) + " ranks";
                fs::remove(In("mpi.txt"));
                const TRunResult R = Shell(std::string(Collectives ? "KELVARA_MPI_SHARED_MEMORY=0 " : "") + HangLimit +
                                           "'" KELVARA_MPIEXEC
                                           "' -q --allow-run-as-root --oversubscribe --bind-to none -np " +
                                           std::to_string(Ranks) + " '" KELVARA_CLI_MPI "' run --mpi " + Case.Args +
                                           " --threads " + std::to_string(Threads) + " --dump-exact mpi.txt");
                ASSERT_EQ(R.Status, 0) << Label << ": " << R.Err;
                EXPECT_EQ(FirstDifference(ReadText(In("mpi.txt")), Expected), "") << Label;
                if (Case.Bodies == 0)
                    continue;
                const int Bytes = Collectives ? Case.Bodies * 32 + 4 * Ranks : Case.Bodies * 20;
                EXPECT_NE(R.Out.find(", " + std::to_string(Bytes) + " bytes/step"), std::string::npos)
                    << Label << ": " << R.Out;
            }
    }
}

// The other methods on ranks: each force evaluation shared, the method's
// arithmetic on every rank; the bodies those of kelvara-cli on one machine.
// The start file's method and time step count under mpirun as on one machine.
TEST_F(MpiRun, EveryMethodOnRanksIsTheRunOnOneMachine)
{
    std::ofstream(In("pair.xgs")) << "<gsystem integrator=\"yoshida4\" timestep=\"5000\" name=\"S\">"
                                     "<masseobj name=\"A\"><mainattr m=\"2E30\" d=\"1E9\"/></masseobj>"
                                     "<masseobj name=\"B\"><mainattr m=\"6E24\" d=\"1E7\"/><position kX=\"1.5E11\"/>"
                                     "<speed kY=\"29780\"/></masseobj>"
                                     "<masseobj name=\"C\"><mainattr m=\"7E22\" d=\"3E6\"/><position kX=\"1.504E11\"/>"
                                     "<speed kY=\"30800\"/></masseobj></gsystem>";
    std::ofstream(In("planets.xgs"))
        << "<gsystem name=\"P\">"
           "<masseobj name=\"Sonne\"><mainattr m=\"2E30\" d=\"1E9\"/></masseobj>"
           "<masseobj name=\"Erde\"><mainattr m=\"6E24\" d=\"1E7\"/><position kX=\"1.5E11\"/>"
           "<speed kY=\"29780\"/></masseobj>"
           "<masseobj name=\"Jupiter\"><mainattr m=\"1.9E27\" d=\"1E8\"/><position kY=\"7.8E11\"/>"
           "<speed kX=\"-13070\"/></masseobj>"
           "<masseobj name=\"Saturn\"><mainattr m=\"5.7E26\" d=\"1E8\"/><position kX=\"-1.43E12\"/>"
           "<speed kY=\"-9680\"/></masseobj></gsystem>";
    const struct {
        const char* Name;
        std::string Args;
    } Cases[] = {
        {"ias15 spiral", "--spiral 64 --diameter 2e9 2e10 --dt 20000 --steps 30 --integrator ias15 --tolerance 1e-8"},
        // No step given: every rank chooses the same first steps, merges included.
        {"ias15 spiral, its own steps", "--spiral 64 --diameter 2e9 2e10 --steps 30 --integrator ias15"},
        {"leapfrog spiral", "--spiral 64 --diameter 2e9 2e10 --dt 20000 --steps 40 --integrator leapfrog"},
        {"softened leapfrog-kdk spiral",
         "--spiral 64 --diameter 2e9 2e10 --dt 20000 --steps 40 --integrator leapfrog-kdk --softening 3e9"},
        {"file's method and step", "pair.xgs --steps 200"},
        {"wisdom-holman planets", "planets.xgs --integrator wisdom-holman --dt 345600 --steps 100"},
    };
    for (const auto& Case : Cases) {
        const TRunResult Single = Cli("run " + Case.Args + " --threads 1 --dump-exact single.txt");
        ASSERT_EQ(Single.Status, 0) << Case.Name << ": " << Single.Err;
        const std::string Expected = ReadText(In("single.txt"));
        for (const auto& [Ranks, Threads] : {std::pair{2, 1}, std::pair{3, 2}}) {
            fs::remove(In("mpi.txt"));
            const TRunResult R = Mpirun(Ranks, "'" KELVARA_CLI_MPI "' run --mpi " + Case.Args + " --threads " +
                                                   std::to_string(Threads) + " --dump-exact mpi.txt");
            ASSERT_EQ(R.Status, 0) << Case.Name << ", " << Ranks << " ranks: " << R.Err;
            EXPECT_EQ(FirstDifference(ReadText(In("mpi.txt")), Expected), "") << Case.Name << ", " << Ranks << " ranks";
        }
    }
    // The adaptive method's state goes from a checkpoint of three ranks to two.
    const std::string Adaptive = std::string(Cases[0].Args);
    const std::string Whole = Adaptive.substr(0, Adaptive.find(" --steps")) + " --integrator ias15 --tolerance 1e-8";
    ASSERT_EQ(Cli("run " + Whole + " --steps 30 --threads 1 --dump-exact single.txt").Status, 0);
    const TRunResult Written = Mpirun(3, "'" KELVARA_CLI_MPI "' run --mpi " + Whole +
                                             " --steps 12 --threads 1 --checkpoint mid.ckpt");
    ASSERT_EQ(Written.Status, 0) << Written.Err;
    ASSERT_EQ(ReadCheckpoint(In("mid.ckpt")).State.Method, TIntegratorKind::Ias15);
    const TRunResult Resumed = Mpirun(2, "'" KELVARA_CLI_MPI "' run --mpi " + Whole +
                                             " --steps 30 --threads 1 --resume mid.ckpt --dump-exact resumed.txt");
    ASSERT_EQ(Resumed.Status, 0) << Resumed.Err;
    EXPECT_EQ(FirstDifference(ReadText(In("resumed.txt")), ReadText(In("single.txt"))), "");
    // So does the Wisdom-Holman method's kernel, which the records do not
    // hold.
    const std::string Planets = "planets.xgs --integrator wisdom-holman --dt 345600";
    ASSERT_EQ(Cli("run " + Planets + " --steps 30 --threads 1 --dump-exact single.txt").Status, 0);
    const TRunResult Kernel = Mpirun(3, "'" KELVARA_CLI_MPI "' run --mpi " + Planets +
                                            " --steps 12 --threads 1 --checkpoint mid.ckpt");
    ASSERT_EQ(Kernel.Status, 0) << Kernel.Err;
    ASSERT_EQ(ReadCheckpoint(In("mid.ckpt")).State.Method, TIntegratorKind::WisdomHolman);
    const TRunResult Continued = Mpirun(2, "'" KELVARA_CLI_MPI "' run --mpi " + Planets +
                                               " --steps 30 --threads 1 --resume mid.ckpt --dump-exact resumed.txt");
    ASSERT_EQ(Continued.Status, 0) << Continued.Err;
    EXPECT_EQ(FirstDifference(ReadText(In("resumed.txt")), ReadText(In("single.txt"))), "");
    // Its state is mapped to the bodies where the ranks park: every seven
    // steps for the checkpoints, and the same bits as in one go.
    const TRunResult Batches = Mpirun(3, "'" KELVARA_CLI_MPI "' run --mpi " + Planets +
                                             " --steps 30 --threads 1 --checkpoint batches.ckpt --every-steps 7"
                                             " --dump-exact batches.txt");
    ASSERT_EQ(Batches.Status, 0) << Batches.Err;
    EXPECT_EQ(FirstDifference(ReadText(In("batches.txt")), ReadText(In("single.txt"))), "");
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
        {"--cube 600" + Long + " --save no/such/dir/out.xgs",
         "kelvara-cli run: Cannot write file \"no/such/dir/out.xgs\": No such file or directory"},
        {"--cube 600" + Long + " --dump-exact no/such/dir/out.txt",
         "kelvara-cli run: Cannot write file \"no/such/dir/out.txt\": No such file or directory"},
        {"--cube 600" + Long + " --checkpoint no/such/dir/run.ckpt",
         "kelvara-cli run: Cannot write file \"no/such/dir/run.ckpt\": No such file or directory"},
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
    // With checkpoints the others first wait for the next step boundary,
    // which the dead rank never reaches.
    for (const std::string Checkpoints : {"", " --checkpoint k.ckpt --every 1"}) {
        const std::string Rank = "'if [ \"$OMPI_COMM_WORLD_RANK\" = 1 ]; then ("
                                 "while m=$(sed -n \"s/^SigCgt:[[:space:]]*//p\" /proc/$$/status) && [ $((0x$m & "
                                 "0x4000)) = 0 ]; do sleep 0.1; done; "
                                 "sleep 1; kill -9 $$) & fi; "
                                 "exec \"$0\" run --mpi --cube 1600 --spacing 1e11 --steps 1000000000" +
                                 Checkpoints + "' '" KELVARA_CLI_MPI "'";
        const TRunResult R = Mpirun(3, "sh -c " + Rank);
        EXPECT_NE(R.Status, 0) << Checkpoints;
        EXPECT_NE(R.Status, TimedOut) << Checkpoints;
        EXPECT_NE(R.Err.find("kelvara-cli run: the MPI job was ended: "), std::string::npos)
            << Checkpoints << ": " << R.Err;
    }
}

namespace {

// The spiral of the scenes above: it merges from 64 bodies to 11 over its
// 100 steps, so the ranks' ranges move and empty on the way.
const std::string Spiral = "--spiral 64 --diameter 2e9 2e10 --dt 20000";

ino_t FileId(const std::string& Path)
{
    struct stat Info;
    return ::stat(Path.c_str(), &Info) == 0 ? Info.st_ino : 0;
}

} // namespace

// A checkpoint is the bodies, not the ranks that wrote it: written by three
// ranks at step 60, it resumes on one or two ranks and on one machine to the
// bodies of the run without interruption.
TEST_F(MpiRun, ACheckpointOfThreeRanksResumesOnAnyRankCount)
{
    ASSERT_EQ(Cli("run " + Spiral + " --steps 100 --threads 1 --dump-exact single.txt").Status, 0);
    const std::string Expected = ReadText(In("single.txt"));
    const TRunResult Written = Mpirun(3, "'" KELVARA_CLI_MPI "' run --mpi " + Spiral +
                                             " --steps 60 --threads 1 --checkpoint mid.ckpt");
    ASSERT_EQ(Written.Status, 0) << Written.Err;
    ASSERT_EQ(ReadCheckpoint(In("mid.ckpt")).State.Steps, 60u);
    const std::string Resume = Spiral + " --steps 100 --resume mid.ckpt --dump-exact resumed.txt";
    for (const int Ranks : {1, 2}) {
        fs::remove(In("resumed.txt"));
        const TRunResult R = Mpirun(Ranks, "'" KELVARA_CLI_MPI "' run --mpi --threads 2 --progress " + Resume);
        ASSERT_EQ(R.Status, 0) << Ranks << " ranks: " << R.Err;
        EXPECT_EQ(FirstDifference(ReadText(In("resumed.txt")), Expected), "") << Ranks << " ranks";
        EXPECT_NE(R.Out.find("steps 100, simulated time 2000000 s"), std::string::npos) << R.Out;
        // Rank 0 alone shows progress, from where the checkpoint left off.
        const auto Starts = [&](const std::string& Text) {
            std::size_t Count = 0;
            for (std::size_t At = R.Err.find(Text); At != std::string::npos; At = R.Err.find(Text, At + 1))
                ++Count;
            return Count;
        };
        EXPECT_EQ(Starts("step 60 of 100 (60.0 %), simulated time 1.2e+06 s"), 1u) << R.Err;
        EXPECT_EQ(Starts("step 100 of 100 (100.0 %)"), 1u) << R.Err;
    }
    const TRunResult Alone = Cli("run --threads 2 " + Resume);
    ASSERT_EQ(Alone.Status, 0) << Alone.Err;
    EXPECT_EQ(FirstDifference(ReadText(In("resumed.txt")), Expected), "") << "one machine";
}

// Every rank killed with kill -9 at once at random moments, as a machine
// that loses power, and the job started again from what was left: the
// checkpoint is whole every time, and the end is the uninterrupted run's.
TEST_F(MpiRun, KilledAtRandomMomentsAndResumedEndsBitForBit)
{
    const std::string Scene = "--cube 400 --spacing 1e11 --dt 20000 --steps 1500 --threads 1";
    ASSERT_EQ(Cli("run " + Scene + " --dump-exact whole.txt").Status, 0);
    const std::string Expected = ReadText(In("whole.txt"));
    // Each rank notes its process id, then becomes kelvara-cli.
    const std::string Rank = "echo $$ > pid.$OMPI_COMM_WORLD_RANK; exec \"$0\" \"$@\"";
    std::mt19937 Random(20261216);
    std::uniform_int_distribution<int> Delay(0, 150);
    int Middle = 0;
    // A slow start of the job can let every kill miss the middle: then a
    // few more, from the start again.
    for (int Kill = 0; Kill < 20 || (Middle == 0 && Kill < 40); ++Kill) {
        if (Kill >= 20 && fs::exists(In("run.ckpt")) && ReadCheckpoint(In("run.ckpt")).State.Steps == 1500)
            fs::remove(In("run.ckpt"));
        std::vector<std::string> Args = MpirunArgs(2);
        for (const char* Word : {"sh", "-c", Rank.c_str(), KELVARA_CLI_MPI, "run", "--mpi", "--checkpoint", "run.ckpt",
                                 "--every-steps", "20"})
            Args.push_back(Word);
        for (const char* Word :
             {"--cube", "400", "--spacing", "1e11", "--dt", "20000", "--steps", "1500", "--threads", "1"})
            Args.push_back(Word);
        if (fs::exists(In("run.ckpt"))) {
            Args.push_back("--resume");
            Args.push_back("run.ckpt");
        }
        fs::remove(In("pid.0"));
        fs::remove(In("pid.1"));
        const ino_t Before = FileId(In("run.ckpt"));
        TChildProcess Job(Args, Dir.string(), "out.txt", "err.txt");
        for (int Wait = 0; Wait < 20000 && (FileId(In("run.ckpt")) == Before || !fs::exists(In("pid.1"))); ++Wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(Delay(Random)));
        for (const char* File : {"pid.0", "pid.1"})
            ::kill(std::stoi(ReadText(In(File))), SIGKILL);
        Job.Signal(SIGKILL);
        Job.Wait();
        const TCheckpoint Left = ReadCheckpoint(In("run.ckpt"));
        if (Left.State.Steps > 0 && Left.State.Steps < 1500)
            ++Middle;
    }
    EXPECT_GT(Middle, 0) << "no kill landed in the middle of the run";
    const TRunResult Last = Mpirun(
        2, "'" KELVARA_CLI_MPI "' run --mpi " + Scene +
               " --checkpoint run.ckpt --every-steps 20 --resume run.ckpt --dump-exact final.txt");
    ASSERT_EQ(Last.Status, 0) << Last.Err;
    EXPECT_EQ(FirstDifference(ReadText(In("final.txt")), Expected), "");
}

// A batch system ends a job by sending SIGTERM to every rank: the ranks stop
// together at the next step boundary, rank 0 writes the last checkpoint and
// says where the run stopped. A signal that reaches only some ranks stops
// all the same, and every rank ends with the status of the signal the first
// rank to catch one caught, 128 plus its number, as kelvara-cli does alone:
// mpirun passes it on.
TEST_F(MpiRun, AStopSignalEndsEveryRankWithItsStatus)
{
    const struct {
        std::vector<const char*> Ranks;
        int Signal;
        const char* Name;
    } Cases[] = {
        {{"pid.0", "pid.1"}, SIGTERM, "SIGTERM"},
        {{"pid.1"}, SIGINT, "SIGINT"},
        {{"pid.0"}, SIGINT, "SIGINT"},
    };
    const std::string Rank = "echo $$ > pid.$OMPI_COMM_WORLD_RANK; exec \"$0\" \"$@\"";
    for (const auto& Case : Cases) {
        const std::string Label = std::string(Case.Name) + " to " + std::to_string(Case.Ranks.size()) + " ranks";
        for (const char* File : {"pid.0", "pid.1", "int.ckpt"})
            fs::remove(In(File));
        std::vector<std::string> Args = MpirunArgs(2);
        for (const char* Word :
             {"sh", "-c", Rank.c_str(), KELVARA_CLI_MPI, "run", "--mpi", "--cube", "400", "--spacing", "1e11", "--dt",
              "20000", "--steps", "100000000", "--checkpoint", "int.ckpt"})
            Args.push_back(Word);
        TChildProcess Job(Args, Dir.string(), "out.txt", "err.txt");
        for (int Wait = 0; Wait < 20000 && (!fs::exists(In("int.ckpt")) || !fs::exists(In("pid.1"))); ++Wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        for (const char* File : Case.Ranks)
            ::kill(std::stoi(ReadText(In(File))), Case.Signal);
        EXPECT_EQ(Job.Wait(), 128 + Case.Signal) << Label;
        const std::string Err = ReadText(In("err.txt"));
        ASSERT_EQ(Err.rfind("kelvara-cli run: stopped by " + std::string(Case.Name) + " at step ", 0), 0u)
            << Label << ": " << Err;
        EXPECT_EQ(Lines(Err), 1u) << Err;
        const std::uint64_t At = std::stoull(Err.substr(Err.find(" at step ") + 9));
        EXPECT_EQ(ReadCheckpoint(In("int.ckpt")).State.Steps, At) << Label;
        EXPECT_GT(At, 0u) << Label;
    }
}

// A checkpoint of the one-thread step cannot go on under MPI, whose steps
// are always phased: refused by rank 0 before any step.
TEST_F(MpiRun, ACheckpointOfTheOneThreadStepIsRefused)
{
    ASSERT_EQ(Cli("run " + Spiral + " --steps 10 --checkpoint one.ckpt").Status, 0);
    const TRunResult R = Mpirun(2, "'" KELVARA_CLI_MPI "' run --mpi " + Spiral + " --steps 20 --resume one.ckpt");
    EXPECT_EQ(R.Status, 1);
    EXPECT_EQ(Lines(R.Err), 1u) << R.Err;
    EXPECT_NE(R.Err.find("it was written by the one-thread step (--threads 0"), std::string::npos) << R.Err;
}

// The series of a run on ranks is written by rank 0 alone, line for line
// that of the run on one machine.
TEST_F(MpiRun, TheSeriesOnRanksIsTheSeriesOnOneMachine)
{
    const std::string Scene = "--cube 16 --spacing 1e11 --dt 20000 --steps 40 --threads 1";
    ASSERT_EQ(Cli("run " + Scene + " --series single.csv --every-steps 7").Status, 0);
    const TRunResult R = Mpirun(3, "'" KELVARA_CLI_MPI "' run --mpi " + Scene + " --series ranks.csv --every-steps 7");
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(ReadText(In("ranks.csv")), ReadText(In("single.csv")));
}
