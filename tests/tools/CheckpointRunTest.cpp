// kelvara-cli run with checkpoints, driven as a user would from a shell: a
// run killed at any moment and resumed from its checkpoint ends with the
// bodies of the run that was never stopped; a damaged checkpoint is refused
// before any step; a signal leaves a last checkpoint.
#include <gtest/gtest.h>

#include "files/Checkpoint.h"
#include "tests/common/ChildProcess.h"
#include "files/Crc32.h"
#include "tests/common/ReadText.h"
#include "tests/common/TestScenes.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;

struct TCliResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

std::vector<std::string> Words(const std::string& Text)
{
    std::istringstream In(Text);
    std::vector<std::string> Result;
    for (std::string Word; In >> Word;)
        Result.push_back(Word);
    return Result;
}

// The file's inode, which every atomic replacement changes; 0 for none.
ino_t FileId(const std::string& Path)
{
    struct stat Info;
    return ::stat(Path.c_str(), &Info) == 0 ? Info.st_ino : 0;
}

// The summary line without its steps per second, which differ from run to
// run. The energy line after it is measured from where this process started.
std::string WithoutRate(const std::string& Out)
{
    const std::string Summary = Out.substr(0, Out.find('\n'));
    return Summary.substr(0, Summary.rfind(", "));
}

std::size_t Lines(const std::string& Text)
{
    return static_cast<std::size_t>(std::count(Text.begin(), Text.end(), '\n'));
}

class CheckpointRun : public ::testing::Test {
protected:
    fs::path Dir;

    void SetUp() override
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string Name = Info->name();
        std::replace(Name.begin(), Name.end(), '/', '-');
        Dir = fs::temp_directory_path() / ("kelvara-checkpoint-" + std::to_string(::getpid()) + "-" + Name);
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string In(const std::string& Name) const { return (Dir / Name).string(); }

    // Starts kelvara-cli with Args (split at spaces) in Dir.
    std::unique_ptr<TChildProcess> Start(const std::string& Args) const
    {
        std::vector<std::string> Argv = {KELVARA_CLI};
        for (std::string& Word : Words(Args))
            Argv.push_back(std::move(Word));
        return std::make_unique<TChildProcess>(Argv, Dir.string(), "out.txt", "err.txt");
    }
    TCliResult Cli(const std::string& Args) const
    {
        const int Status = Start(Args)->Wait();
        return {Status, ReadText(In("out.txt")), ReadText(In("err.txt"))};
    }
};

// A lattice that merges over the run, and how often to kill it.
struct TScene {
    std::string Args;
    int Kills;
};

TScene KillScene()
{
    if (SlowBuild)
        return {"--cube 64 --spacing 1e11 --dt 200000 --steps 2000", 4};
    return {"--cube 400 --spacing 1e11 --dt 20000 --steps 3000", 20};
}

} // namespace

// kill -9 at random moments, each time resumed from whatever the last run
// left: the checkpoint is always whole (it is read after every kill), and
// the final bodies are those of the run without interruption. One case
// checkpoints by steps, the other by the clock, at steps nobody chose.
TEST_F(CheckpointRun, KilledAtRandomMomentsAndResumedEndsBitForBit)
{
    const TScene Scene = KillScene();
    const struct {
        const char* Name;
        const char* Args;
    } Cases[] = {
        {"1 thread, every 40 steps", "--threads 1 --every-steps 40"},
        {"2 threads, every 20 ms", "--threads 2 --every 0.02"},
    };
    const std::uint64_t Total = std::stoull(Scene.Args.substr(Scene.Args.find("--steps ") + 8));
    std::mt19937 Random(20261216);
    for (const auto& Case : Cases) {
        // A sanitizer build watches the threads and the files; one case
        // shows it those, and each of its processes takes half a second to start.
        if (SlowBuild && &Case == &Cases[0])
            continue;
        const std::string Threads = std::string(Case.Args).substr(0, std::string(Case.Args).find(" --every"));
        const auto Begin = std::chrono::steady_clock::now();
        const TCliResult Whole = Cli("run " + Scene.Args + " " + Threads + " --dump-exact whole.txt");
        ASSERT_EQ(Whole.Status, 0) << Whole.Err;
        // Moments spread so that the kills together cover about the whole
        // run, however fast this machine and build step.
        const auto Span = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                Begin);
        // At least a few of the driver's chunks (about 50 ms each), after
        // which the clock's checkpoints are written.
        std::uniform_int_distribution<int> Delay(0, std::max(150, static_cast<int>(2 * Span.count() / Scene.Kills)));
        const std::string Expected = ReadText(In("whole.txt"));

        fs::remove(In("run.ckpt"));
        int Middle = 0;
        // A machine whose speed changed since the measurement can let every
        // kill miss the middle: then a few more, from the start again.
        for (int Kill = 0; Kill < Scene.Kills || (Middle == 0 && Kill < 3 * Scene.Kills); ++Kill) {
            if (Kill >= Scene.Kills && fs::exists(In("run.ckpt")) &&
                ReadCheckpoint(In("run.ckpt")).State.Steps == Total)
                fs::remove(In("run.ckpt"));
            const std::string Resume = fs::exists(In("run.ckpt")) ? " --resume run.ckpt" : "";
            const ino_t Before = FileId(In("run.ckpt"));
            auto Child = Start("run " + Scene.Args + " " + Case.Args + " --checkpoint run.ckpt" + Resume);
            // The moment is random within the stepping: on a loaded machine a
            // moment counted from the launch would often fall before it.
            for (int Wait = 0; Wait < 5000 && FileId(In("run.ckpt")) == Before; ++Wait)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(Delay(Random)));
            Child->Signal(SIGKILL);
            const int Status = Child->Wait();
            if (!fs::exists(In("run.ckpt")))
                continue;
            // Whole and valid, whatever moment the kill hit.
            const TCheckpoint Left = ReadCheckpoint(In("run.ckpt"));
            if (Left.State.Steps > 0 && Left.State.Steps < Total)
                ++Middle;
            if (Status != 128 + SIGKILL) {
                ASSERT_EQ(Left.State.Steps, Total) << Case.Name << ": only a finished run ends by itself";
            }
        }
        EXPECT_GT(Middle, 0) << Case.Name << ": no kill landed in the middle of the run";
        const TCliResult Last = Cli("run " + Scene.Args + " " + Case.Args +
                                    " --checkpoint run.ckpt --resume run.ckpt --dump-exact final.txt");
        ASSERT_EQ(Last.Status, 0) << Case.Name << ": " << Last.Err;
        EXPECT_EQ(ReadText(In("final.txt")), Expected) << Case.Name;
        EXPECT_EQ(WithoutRate(Last.Out).substr(Last.Out.find(" -> ")),
                  WithoutRate(Whole.Out).substr(Whole.Out.find(" -> ")))
            << Case.Name;
    }
}

// Every way a checkpoint can be wrong: refused with one line that names the
// file and the reason, and no step taken (no result written).
TEST_F(CheckpointRun, ABadCheckpointIsRefusedWithItsNameAndTheReason)
{
    ASSERT_EQ(Cli("run --cube 9 --dt 100 --steps 5 --checkpoint good.ckpt").Status, 0);
    const std::string Good = ReadText(In("good.ckpt"));
    const auto Write = [&](const std::string& Name, const std::string& Bytes) {
        std::ofstream(In(Name), std::ios::binary) << Bytes;
    };
    Write("cut.ckpt", Good.substr(0, Good.size() / 2));
    std::string Flipped = Good;
    Flipped[Flipped.size() / 2] = static_cast<char>(Flipped[Flipped.size() / 2] ^ 0x10);
    Write("flipped.ckpt", Flipped);
    std::string Later = Good;
    const std::uint32_t Version = CheckpointVersion + 1;
    std::memcpy(Later.data() + 8, &Version, 4);
    const std::uint32_t Sum = Crc32(std::string_view(Later).substr(0, Later.size() - 4));
    std::memcpy(Later.data() + Later.size() - 4, &Sum, 4);
    Write("later.ckpt", Later);
    Write("scene.ckpt", "<gsystem></gsystem>");
    const auto Resealed = [](std::string Bytes) {
        const std::uint64_t Length = Bytes.size();
        std::memcpy(Bytes.data() + 16, &Length, 8);
        const std::uint32_t Sum = Crc32(std::string_view(Bytes).substr(0, Bytes.size() - 4));
        std::memcpy(Bytes.data() + Bytes.size() - 4, &Sum, 4);
        return Bytes;
    };
    // A method of another program, under a name as long as one of ours.
    TRunState Unknown;
    Unknown.Method = TIntegratorKind::Leapfrog;
    std::string Foreign = CheckpointBytes(std::span<const TMasseObjekt>(), Unknown);
    Foreign.replace(Foreign.find("leapfrog"), 8, "midpoint");
    Write("unknown.ckpt", Resealed(Foreign));
    // One number short of the adaptive method's state for no bodies, in the
    // layout of the first checkpoints (the tolerance first).
    const std::string Plain = CheckpointBytes(std::span<const TMasseObjekt>(), TRunState{});
    std::string Short = Plain.substr(0, Plain.find("INTG")) + "INTG";
    const auto Append = [&Short](const auto& Value) {
        Short.append(reinterpret_cast<const char*>(&Value), sizeof Value);
    };
    Append(std::uint32_t{1});
    Append(std::uint64_t{4 + 5 + 8 + 2 * 8});
    Append(std::uint32_t{5});
    Short += "ias15";
    Append(std::uint64_t{2});
    Append(1e-9);
    Append(1.0);
    Write("short.ckpt", Resealed(Short + "CRC!"));

    // Valid checksums over numbers no run can have, each refused by name as
    // the command line refuses the same value.
    const auto Crafted = [&](const std::string& Name, const auto& Change) {
        const TCheckpoint Read = ReadCheckpoint(In("good.ckpt"));
        TRunState State = Read.State;
        Change(State, *Read.System->GetObject(0));
        Write(Name, CheckpointBytes(*Read.System, State));
    };
    const double NaN = std::numeric_limits<double>::quiet_NaN();
    const double Inf = std::numeric_limits<double>::infinity();
    Crafted("dt-nan.ckpt", [&](TRunState& S, TMasseObjekt&) { S.TimeStep = NaN; });
    Crafted("dt-inf.ckpt", [&](TRunState& S, TMasseObjekt&) { S.TimeStep = Inf; });
    Crafted("dt-zero.ckpt", [&](TRunState& S, TMasseObjekt&) { S.TimeStep = 0.0; });
    Crafted("dt-negative.ckpt", [&](TRunState& S, TMasseObjekt&) { S.TimeStep = -1.0; });
    Crafted("dt-frozen.ckpt", [&](TRunState& S, TMasseObjekt&) {
        S.ElapsedTime = 1e6;
        S.TimeStep = 1e-300;
    });
    Crafted("time-inf.ckpt", [&](TRunState& S, TMasseObjekt&) { S.ElapsedTime = Inf; });
    Crafted("pos-nan.ckpt", [&](TRunState&, TMasseObjekt& B) { B.PosY = NaN; });
    Crafted("diameter.ckpt", [&](TRunState&, TMasseObjekt& B) { B.Diameter = -3.0; });
    TRunState Adaptive;
    Adaptive.TimeStep = 100.0;
    Adaptive.ElapsedTime = 1e6;
    Adaptive.Method = TIntegratorKind::Ias15;
    for (const auto& [Name, Tolerance, Next] :
         {std::tuple{"tol-zero.ckpt", 0.0, 10.0}, std::tuple{"tol-negative.ckpt", -1.0, 10.0},
          std::tuple{"tol-nan.ckpt", NaN, 10.0}, std::tuple{"next-tiny.ckpt", 1e-9, 1e-300}}) {
        Adaptive.Tolerance = Tolerance;
        Adaptive.MethodState = {Next, 10.0}; // the proposal and the last step, for no bodies
        Write(Name, CheckpointBytes(std::span<const TMasseObjekt>(), Adaptive));
    }
    // A name that would write to the terminal: printed escaped, on one line.
    TRunState Garbled;
    Garbled.TimeStep = 1.0;
    Garbled.Method = TIntegratorKind::Leapfrog;
    std::string GarbledBytes = CheckpointBytes(std::span<const TMasseObjekt>(), Garbled);
    GarbledBytes.replace(GarbledBytes.find("leapfrog"), 8, "\x1b[2J\nrk4");
    Write("garbled.ckpt", Resealed(GarbledBytes));

    const struct {
        const char* File;
        const char* Reason;
    } Cases[] = {
        {"dt-nan.ckpt", "its time step is NaN s, not a time above 0 s"},
        {"dt-inf.ckpt", "its time step is INF s, not a time above 0 s"},
        {"dt-zero.ckpt", "its time step is 0 s, not a time above 0 s"},
        {"dt-negative.ckpt", "its time step is -1 s, not a time above 0 s"},
        {"dt-frozen.ckpt", "its time step of 1E-300 s no longer moves its time of 1000000 s on"},
        {"time-inf.ckpt", "its elapsed time is INF s, not a finite number"},
        {"pos-nan.ckpt", "body 1 ('M0') has a position y of NaN, not a finite number"},
        {"diameter.ckpt", "body 1 ('M0') has a negative diameter, -3"},
        {"tol-zero.ckpt", "its tolerance is 0, not a number above 0"},
        {"tol-negative.ckpt", "its tolerance is -1, not a number above 0"},
        {"tol-nan.ckpt", "its tolerance is NaN, not a number above 0"},
        {"next-tiny.ckpt", "the next step of its method, 1E-300 s, does not move its time of 1000000 s on"},
        {"garbled.ckpt", "the integrator '\\x1B[2J\\x0Ark4'"},
        {"cut.ckpt", "it is truncated"},
        {"flipped.ckpt", "checksum does not match"},
        {"later.ckpt", "format version 2"},
        {"scene.ckpt", "not a checkpoint"},
        {"missing.ckpt", "missing.ckpt"},
        {"unknown.ckpt", "integrator 'midpoint'"},
        {"short.ckpt", "holds 1 numbers, not the 2 of 0 bodies"},
        {"good.ckpt", "at step 5, past --steps 3"},
        {"good.ckpt", "method it was written with, euler, not ias15"},
    };
    for (const auto& Case : Cases) {
        const bool Good = std::string(Case.File) == "good.ckpt";
        const std::string Steps = Good && &Case == std::end(Cases) - 2 ? "3" : "10";
        const std::string Method = Good && &Case == std::end(Cases) - 1 ? " --integrator ias15" : "";
        const TCliResult R = Cli(std::string("run --cube 9 --steps ") + Steps + " --resume " + Case.File + Method +
                                 " --dump-exact result.txt --checkpoint out.ckpt");
        EXPECT_EQ(R.Status, 1) << Case.File;
        EXPECT_EQ(Lines(R.Err), 1u) << Case.File << ": " << R.Err;
        EXPECT_NE(R.Err.find(std::string("\"") + Case.File + "\""), std::string::npos) << R.Err;
        EXPECT_NE(R.Err.find(Case.Reason), std::string::npos) << Case.File << ": " << R.Err;
        EXPECT_FALSE(fs::exists(In("result.txt"))) << Case.File;
        EXPECT_FALSE(fs::exists(In("out.ckpt"))) << Case.File;
    }
}

// SIGINT and SIGTERM stop the run at a step boundary with a last
// checkpoint, which resumes to the bodies of a run that was never stopped.
TEST_F(CheckpointRun, ASignalLeavesALastCheckpoint)
{
    const std::string Scene = "--cube 200 --spacing 1e11 --dt 20000 --threads 2";
    for (const int Number : {SIGINT, SIGTERM}) {
        fs::remove(In("sig.ckpt"));
        auto Child = Start("run " + Scene + " --steps 100000000 --checkpoint sig.ckpt --dump-exact never.txt");
        // The first checkpoint is written before the first step.
        for (int Wait = 0; Wait < 3000 && !fs::exists(In("sig.ckpt")); ++Wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        std::this_thread::sleep_for(std::chrono::milliseconds(SlowBuild ? 500 : 150));
        Child->Signal(Number);
        EXPECT_EQ(Child->Wait(), 128 + Number);
        const std::string Err = ReadText(In("err.txt"));
        const std::string Name = Number == SIGINT ? "SIGINT" : "SIGTERM";
        ASSERT_EQ(Err.rfind("kelvara-cli run: stopped by " + Name + " at step ", 0), 0u) << Err;
        EXPECT_NE(Err.find("continue with --resume sig.ckpt"), std::string::npos) << Err;
        EXPECT_EQ(Lines(Err), 1u) << Err;
        EXPECT_EQ(ReadText(In("out.txt")), "") << "a stopped run has no summary";
        EXPECT_FALSE(fs::exists(In("never.txt"))) << "a stopped run writes no results";
        const std::uint64_t At = std::stoull(Err.substr(Err.find(" at step ") + 9));
        ASSERT_GT(At, 0u);
        EXPECT_EQ(ReadCheckpoint(In("sig.ckpt")).State.Steps, At);

        const std::string Steps = " --steps " + std::to_string(At + 20);
        ASSERT_EQ(Cli("run " + Scene + Steps + " --dump-exact whole.txt").Status, 0);
        const TCliResult Resumed = Cli("run " + Scene + Steps + " --resume sig.ckpt --dump-exact resumed.txt");
        ASSERT_EQ(Resumed.Status, 0) << Resumed.Err;
        EXPECT_EQ(ReadText(In("resumed.txt")), ReadText(In("whole.txt"))) << Name;
    }
}

// Every method goes on from a checkpoint to the bodies of the run that was
// never stopped: the adaptive one with its predictions, its compensations
// and the step it was about to try, over merges in the lattice.
TEST_F(CheckpointRun, EveryMethodResumesBitForBit)
{
    const std::string Scene = "--cube 64 --spacing 1e11 --dt 200000 --threads 2";
    for (const char* Method : {"leapfrog", "yoshida4", "ias15"}) {
        const std::string Run = "run " + Scene + " --integrator " + std::string(Method);
        const TCliResult Whole = Cli(Run + " --steps 60 --dump-exact whole.txt");
        ASSERT_EQ(Whole.Status, 0) << Method << ": " << Whole.Err;
        fs::remove(In("part.ckpt"));
        ASSERT_EQ(Cli(Run + " --steps 25 --checkpoint part.ckpt").Status, 0) << Method;
        EXPECT_EQ(IntegratorName(ReadCheckpoint(In("part.ckpt")).State.Method), Method);
        const TCliResult Resumed = Cli("run " + Scene + " --steps 60 --resume part.ckpt --dump-exact resumed.txt");
        ASSERT_EQ(Resumed.Status, 0) << Method << ": " << Resumed.Err;
        EXPECT_EQ(ReadText(In("resumed.txt")), ReadText(In("whole.txt"))) << Method;
        EXPECT_EQ(WithoutRate(Resumed.Out).substr(Resumed.Out.find(" -> ")),
                  WithoutRate(Whole.Out).substr(Whole.Out.find(" -> ")))
            << Method;
    }
    // The adaptive method's steps depend on its tolerance, which the
    // checkpoint carries: another one is refused, the same one is welcome.
    ASSERT_EQ(Cli("run " + Scene + " --integrator ias15 --tolerance 1e-8 --steps 5 --checkpoint tol.ckpt").Status, 0);
    TCliResult R = Cli("run " + Scene + " --steps 10 --tolerance 1e-7 --resume tol.ckpt");
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Err.find("tolerance it was written with, 1E-8, not 1E-7"), std::string::npos) << R.Err;
    R = Cli("run " + Scene + " --steps 10 --tolerance 1e-8 --resume tol.ckpt");
    EXPECT_EQ(R.Status, 0) << R.Err;
    EXPECT_NE(R.Out.find("method ias15"), std::string::npos) << R.Out;
}

// The tree's forces go on from a checkpoint too, with the theta they were
// written with; a resume that asks for other forces is refused.
TEST_F(CheckpointRun, TreeForcesResumeBitForBit)
{
    const std::string Scene = "--spiral 400 --diameter 1e8 3e9 --dt 200 --threads 2 --forces tree --theta 0.6";
    for (const char* Method : {"euler", "ias15"}) {
        const std::string Run = "run " + Scene + " --integrator " + std::string(Method);
        const TCliResult Whole = Cli(Run + " --steps 30 --dump-exact whole.txt");
        ASSERT_EQ(Whole.Status, 0) << Method << ": " << Whole.Err;
        fs::remove(In("tree.ckpt"));
        ASSERT_EQ(Cli(Run + " --steps 12 --checkpoint tree.ckpt").Status, 0) << Method;
        const TCliResult Resumed = Cli("run --cube 3 --steps 30 --resume tree.ckpt --dump-exact resumed.txt");
        ASSERT_EQ(Resumed.Status, 0) << Method << ": " << Resumed.Err;
        EXPECT_NE(Resumed.Out.find("forces tree, theta 0.6"), std::string::npos) << Resumed.Out;
        EXPECT_EQ(ReadText(In("resumed.txt")), ReadText(In("whole.txt"))) << Method;
    }
    TCliResult R = Cli("run --cube 3 --steps 30 --forces exact --resume tree.ckpt");
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Err.find("forces it was written with, tree, not exact"), std::string::npos) << R.Err;
    R = Cli("run --cube 3 --steps 30 --theta 0.5 --resume tree.ckpt");
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Err.find("theta it was written with, 0.6, not 0.5"), std::string::npos) << R.Err;
}

// A softened run goes on softened, exact or tree forces alike, and gives the
// bits of the run that was never stopped; a resume that asks for another
// softening is refused.
TEST_F(CheckpointRun, SofteningResumesBitForBit)
{
    for (const char* Forces : {"exact", "tree"}) {
        const std::string Run = "run --spiral 300 --diameter 1e8 3e9 --dt 200 --threads 2 --integrator leapfrog "
                                "--softening 2e9 --forces " +
                                std::string(Forces);
        const TCliResult Whole = Cli(Run + " --steps 30 --dump-exact whole.txt");
        ASSERT_EQ(Whole.Status, 0) << Forces << ": " << Whole.Err;
        EXPECT_NE(Whole.Out.find("softening 2e+09 m"), std::string::npos) << Whole.Out;
        const TCliResult Plain = Cli(Run.substr(0, Run.find(" --softening")) + " --steps 30 --dump-exact plain.txt");
        ASSERT_EQ(Plain.Status, 0) << Plain.Err;
        EXPECT_NE(ReadText(In("plain.txt")), ReadText(In("whole.txt"))) << "the softening should change the run";
        fs::remove(In("soft.ckpt"));
        ASSERT_EQ(Cli(Run + " --steps 12 --checkpoint soft.ckpt").Status, 0) << Forces;
        const TCliResult Resumed = Cli("run --cube 3 --steps 30 --resume soft.ckpt --dump-exact resumed.txt");
        ASSERT_EQ(Resumed.Status, 0) << Forces << ": " << Resumed.Err;
        EXPECT_EQ(ReadText(In("resumed.txt")), ReadText(In("whole.txt"))) << Forces;
    }
    const TCliResult R = Cli("run --cube 3 --steps 30 --softening 1e9 --resume soft.ckpt");
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Err.find("softening it was written with, 2000000000 m, not 1000000000 m"), std::string::npos) << R.Err;
}

// The adaptive method's largest step goes on from a checkpoint as well; a
// resume that asks for another is refused.
TEST_F(CheckpointRun, TheLargestStepResumesBitForBit)
{
    const std::string Run = "run --spiral 64 --diameter 2e9 2e10 --dt 1 --max-step 1e5 --integrator ias15 --threads 2";
    const TCliResult Whole = Cli(Run + " --steps 40 --dump-exact whole.txt");
    ASSERT_EQ(Whole.Status, 0) << Whole.Err;
    const TCliResult Capped = Cli("run --spiral 64 --diameter 2e9 2e10 --dt 1 --integrator ias15 --steps 40");
    ASSERT_EQ(Capped.Status, 0) << Capped.Err;
    EXPECT_NE(Capped.Out.find("simulated time 40 s"), std::string::npos) << "--dt alone is the largest step";
    EXPECT_EQ(Whole.Out.find("simulated time 40 s"), std::string::npos) << Whole.Out;
    fs::remove(In("max.ckpt"));
    ASSERT_EQ(Cli(Run + " --steps 15 --checkpoint max.ckpt").Status, 0);
    const TCliResult Resumed = Cli("run --cube 3 --steps 40 --resume max.ckpt --dump-exact resumed.txt");
    ASSERT_EQ(Resumed.Status, 0) << Resumed.Err;
    EXPECT_EQ(ReadText(In("resumed.txt")), ReadText(In("whole.txt")));
    const TCliResult R = Cli("run --cube 3 --steps 40 --max-step 2e5 --resume max.ckpt");
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Err.find("largest step it was written with, 100000 s, not 200000 s"), std::string::npos) << R.Err;
}

// A run whose adaptive method chose its own steps (no --dt) goes on choosing
// them, through merges, to the bits of the run never stopped; a resume that
// gives a step is refused.
TEST_F(CheckpointRun, StepsTheMethodChoseResumeBitForBit)
{
    const std::string Run = "run --spiral 64 --diameter 2e9 2e10 --integrator ias15 --threads 2";
    const TCliResult Whole = Cli(Run + " --steps 40 --dump-exact whole.txt");
    ASSERT_EQ(Whole.Status, 0) << Whole.Err;
    EXPECT_EQ(Whole.Out.find("bodies 64 -> 64"), std::string::npos) << "the spiral should merge: " << Whole.Out;
    fs::remove(In("chosen.ckpt"));
    ASSERT_EQ(Cli(Run + " --steps 15 --checkpoint chosen.ckpt").Status, 0);
    const TCliResult Resumed = Cli("run --cube 3 --steps 40 --resume chosen.ckpt --dump-exact resumed.txt");
    ASSERT_EQ(Resumed.Status, 0) << Resumed.Err;
    EXPECT_EQ(ReadText(In("resumed.txt")), ReadText(In("whole.txt")));
    const TCliResult R = Cli("run --cube 3 --steps 40 --dt 1 --resume chosen.ckpt");
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Err.find("time step it was written with, none (its method chooses its steps), not 1 s"),
              std::string::npos)
        << R.Err;
}

TEST_F(CheckpointRun, OptionsThatNeedOthersAreUsageErrors)
{
    const char* Cases[] = {
        "run --cube 5 --every 10",
        "run --cube 5 --every-steps 10",
        "run --cube 5 --checkpoint c.ckpt --every 0",
        "run --cube 5 --checkpoint c.ckpt --every -1",
        "run --cube 5 --checkpoint c.ckpt --every-steps 0",
        "run --cube 5 --progress --quiet",
        "run --cube 5 --resume",
        "run --steps 5",
    };
    for (const char* Args : Cases) {
        const TCliResult R = Cli(Args);
        EXPECT_EQ(R.Status, 2) << Args;
        EXPECT_EQ(Lines(R.Err), 1u) << Args << ": " << R.Err;
    }
}

// On a pipe (as here) nothing unless --progress asks: then one line per
// update on standard error, standard output unchanged.
TEST_F(CheckpointRun, ProgressOnAPipeOnlyWhenAsked)
{
    const std::string Scene = "run --cube 100 --spacing 1e11 --dt 100 --steps 300";
    const TCliResult Plain = Cli(Scene);
    ASSERT_EQ(Plain.Status, 0);
    EXPECT_EQ(Plain.Err, "");
    const TCliResult Quiet = Cli(Scene + " --quiet");
    EXPECT_EQ(Quiet.Err, "");
    const TCliResult Shown = Cli(Scene + " --progress");
    ASSERT_EQ(Shown.Status, 0);
    EXPECT_EQ(WithoutRate(Shown.Out), WithoutRate(Plain.Out));
    EXPECT_EQ(Shown.Err.find('\r'), std::string::npos) << "no carriage return in a log";
    EXPECT_EQ(Shown.Err.rfind("step 0 of 300 (0.0 %), simulated time 0 s, ", 0), 0u) << Shown.Err;
    EXPECT_NE(Shown.Err.find("step 300 of 300 (100.0 %), simulated time 30000 s, "), std::string::npos) << Shown.Err;
    EXPECT_NE(Shown.Err.find(", 100 bodies, 0 s left\n"), std::string::npos) << Shown.Err;

    // Up to a simulated time, against that time.
    const TCliResult Until = Cli("run --cube 100 --spacing 1e11 --dt 100 --until 30000 --progress");
    ASSERT_EQ(Until.Status, 0) << Until.Err;
    EXPECT_EQ(WithoutRate(Until.Out), WithoutRate(Plain.Out));
    EXPECT_EQ(Until.Err.rfind("simulated time 0 of 30000 s (0.0 %), step 0, ", 0), 0u) << Until.Err;
    EXPECT_NE(Until.Err.find("simulated time 30000 of 30000 s (100.0 %), step 300, "), std::string::npos) << Until.Err;
    EXPECT_NE(Until.Err.find(", 100 bodies, 0 s left\n"), std::string::npos) << Until.Err;
}

// On a terminal (script gives the run one) the line is rewritten in place.
TEST_F(CheckpointRun, ProgressOnATerminalIsOneUpdatingLine)
{
    if (std::system("command -v script >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "script (util-linux) is not installed";
    const auto OnATerminal = [&](const std::string& Options) {
        const std::string Command = "cd '" + Dir.string() +
                                    "' && script -qec \"'" KELVARA_CLI
                                    "' run --cube 100 --spacing 1e11 --dt 100 --steps 300" +
                                    Options + "\" /dev/null >tty.txt 2>&1";
        EXPECT_EQ(std::system(Command.c_str()), 0) << Options;
        return ReadText(In("tty.txt"));
    };
    const std::string Tty = OnATerminal("");
    EXPECT_NE(Tty.find("\rstep 300 of 300 (100.0 %)"), std::string::npos) << Tty;
    EXPECT_NE(Tty.find("\033[K"), std::string::npos) << Tty;
    EXPECT_NE(Tty.find("bodies 100 -> 100, steps 300"), std::string::npos) << Tty;
    EXPECT_EQ(OnATerminal(" --quiet").find("step 0 of"), std::string::npos);
}

// The default method's two steps part ways at the first merge, so a
// checkpoint records which one wrote it and a resume with the other is
// refused; one without the record (written before there was one) goes on
// as before. A --dt other than the checkpoint's is refused like another
// method, and its own is welcome.
TEST_F(CheckpointRun, AResumeGoesOnOnlyWithTheStepThatWroteIt)
{
    const std::string Scene = "run --spiral 80 --diameter 1e8 3e9 --dt 200";
    const struct {
        const char* Written;
        const char* Resumed;
        TStepKind Kind;
        const char* Refusal; // null: resumes bit for bit
    } Cases[] = {
        {"--threads 0", "--threads 2", TStepKind::OneThread, "written by the one-thread step (--threads 0"},
        {"", "--threads 1", TStepKind::OneThread, "resume it with --threads 0"},
        {"--threads 2", "", TStepKind::Phased, "written by the phased step (--threads 1 or more, or --mpi)"},
        {"--threads 0", "", TStepKind::OneThread, nullptr},
        {"--threads 1", "--threads 3", TStepKind::Phased, nullptr},
    };
    for (const auto& Case : Cases) {
        const std::string Label = std::string(Case.Written) + " -> " + Case.Resumed;
        fs::remove(In("kind.ckpt"));
        ASSERT_EQ(Cli(Scene + " --steps 4 --checkpoint kind.ckpt " + Case.Written).Status, 0) << Label;
        EXPECT_EQ(ReadCheckpoint(In("kind.ckpt")).State.Step, Case.Kind) << Label;
        const TCliResult R = Cli(Scene + " --steps 10 --resume kind.ckpt --dump-exact resumed.txt " + Case.Resumed);
        if (Case.Refusal) {
            EXPECT_EQ(R.Status, 1) << Label;
            EXPECT_EQ(Lines(R.Err), 1u) << Label << ": " << R.Err;
            EXPECT_NE(R.Err.find(Case.Refusal), std::string::npos) << Label << ": " << R.Err;
            EXPECT_FALSE(fs::exists(In("resumed.txt"))) << Label;
            continue;
        }
        ASSERT_EQ(R.Status, 0) << Label << ": " << R.Err;
        ASSERT_EQ(Cli(Scene + " --steps 10 --dump-exact whole.txt " + Case.Written).Status, 0);
        EXPECT_EQ(ReadText(In("resumed.txt")), ReadText(In("whole.txt"))) << Label;
        fs::remove(In("resumed.txt"));
    }
    EXPECT_NE(ReadText(In("whole.txt")), "") << "the cases must end with one that resumes";

    // Without the record the step is not known: the run goes on as asked.
    TCheckpoint Old = ReadCheckpoint(In("kind.ckpt"));
    Old.State.Step = TStepKind::Unknown;
    std::ofstream(In("old.ckpt"), std::ios::binary) << CheckpointBytes(*Old.System, Old.State);
    EXPECT_EQ(Cli(Scene + " --steps 10 --resume old.ckpt").Status, 0);

    TCliResult R = Cli(Scene + " --steps 10 --resume kind.ckpt --threads 1 --dt 100");
    EXPECT_EQ(R.Status, 1);
    EXPECT_NE(R.Err.find("it goes on with the time step it was written with, 200 s, not 100 s"), std::string::npos)
        << R.Err;
    R = Cli(Scene + " --steps 10 --resume kind.ckpt --threads 1 --dt 200");
    EXPECT_EQ(R.Status, 0) << R.Err;
}

// Two runs given one checkpoint would take turns replacing each other's
// state: the second is refused while the first runs, and once the first
// has ended the checkpoint is free again, with no lock file left.
TEST_F(CheckpointRun, OneCheckpointIsWrittenByOneRunAtATime)
{
    auto First = Start("run --cube 200 --spacing 1e11 --dt 20000 --threads 2 --steps 100000000 --checkpoint c.ckpt");
    for (int Wait = 0; Wait < 3000 && !fs::exists(In("c.ckpt")); ++Wait)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(fs::exists(In("c.ckpt")));
    TCliResult Second = Cli("run --cube 9 --steps 10 --checkpoint c.ckpt");
    EXPECT_EQ(Second.Status, 1);
    EXPECT_EQ(Lines(Second.Err), 1u) << Second.Err;
    EXPECT_NE(Second.Err.find("Cannot write file \"c.ckpt\": another run is writing it"), std::string::npos)
        << Second.Err;
    EXPECT_EQ(ReadCheckpoint(In("c.ckpt")).System->GetCount(), 200) << "the second run wrote the checkpoint";
    First->Signal(SIGINT);
    EXPECT_EQ(First->Wait(), 128 + SIGINT);
    const TCliResult Third = Cli("run --cube 9 --steps 10 --checkpoint c.ckpt");
    EXPECT_EQ(Third.Status, 0) << Third.Err;
    EXPECT_EQ(ReadCheckpoint(In("c.ckpt")).System->GetCount(), 9);
    for (const auto& Entry : fs::directory_iterator(Dir))
        EXPECT_FALSE(Entry.path().filename().string().ends_with(".lock")) << Entry.path();
}

// A result that cannot be written at the end (here its folder went away
// during the run, after the check at the start) does not lose the run: the
// message says where the bodies at the end are, the run's own checkpoint or
// one written for the purpose, and --resume from there writes the results.
TEST_F(CheckpointRun, AResultThatCannotBeWrittenAtTheEndIsKept)
{
    const std::string Steps = std::to_string(60000 / SlowBuildDivisor);
    const std::string Scene = "--cube 200 --spacing 1e11 --dt 20000 --threads 2 --steps " + Steps;
    ASSERT_EQ(Cli("run " + Scene + " --dump-exact whole.txt").Status, 0);
    for (const std::string Checkpoint : {"", " --checkpoint run.ckpt"}) {
        fs::create_directory(In("sub"));
        auto Child = Start("run " + Scene + Checkpoint + " --progress --save sub/out.xgs --dump-exact sub/out.txt");
        for (int Wait = 0; Wait < 5000 && ReadText(In("err.txt")).find("step 0 of") == std::string::npos; ++Wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        fs::remove_all(In("sub"));
        EXPECT_EQ(Child->Wait(), 1) << Checkpoint;
        std::string Err = ReadText(In("err.txt"));
        Err = Err.substr(Err.find("kelvara-cli run: "));
        EXPECT_EQ(Lines(Err), 1u) << Err;
        EXPECT_EQ(Err.rfind("kelvara-cli run: Cannot write file \"sub/out.xgs\": No such file or directory; the bodies "
                            "at the end ",
                            0),
                  0u)
            << Err;
        const std::string Marker = "in the checkpoint ";
        const auto At = Err.find(Marker);
        ASSERT_NE(At, std::string::npos) << Err;
        const std::string Kept = Err.substr(At + Marker.size(), Err.find(": --resume ") - At - Marker.size());
        EXPECT_NE(Err.find(": --resume " + Kept + " --steps " + Steps + " writes the results again"), std::string::npos)
            << Err;
        if (!Checkpoint.empty()) {
            EXPECT_EQ(Kept, "run.ckpt");
        }
        fs::remove(In("kept.txt"));
        const TCliResult R = Cli("run --cube 3 --threads 2 --steps " + Steps + " --resume " + Kept +
                                 " --dump-exact kept.txt");
        ASSERT_EQ(R.Status, 0) << R.Err;
        EXPECT_EQ(ReadText(In("kept.txt")), ReadText(In("whole.txt"))) << Checkpoint;
        if (Checkpoint.empty())
            fs::remove(Kept);
    }
}

// Checkpoints written before the method's state had named parts (the
// tolerance then the first number of the method's section) go on to the
// bodies of the run that was never stopped. The adaptive method's six steps
// in its file were chosen by the step criterion of that time (the sums over
// all bodies), today's run chooses them per body: it goes on from the file's
// state, but to other bits.
TEST_F(CheckpointRun, CheckpointsOfTheFirstLayoutResumeBitForBit)
{
    const struct {
        const char* File;
        const char* Run;
        bool SameBits = true;
    } Cases[] = {
        {"ias15-at-6.ckpt", "--spiral 12 --integrator ias15 --tolerance 1e-10 --dt 2000", false},
        // Then the leapfrog was kick-drift-kick.
        {"leapfrog-at-6.ckpt", "--spiral 12 --integrator leapfrog-kdk --dt 2000"},
        {"tree-at-6.ckpt", "--spiral 12 --forces tree --theta 0.7 --dt 2000"},
    };
    for (const auto& Case : Cases) {
        const TCliResult Whole = Cli(std::string("run ") + Case.Run + " --steps 12 --dump-exact whole.txt");
        ASSERT_EQ(Whole.Status, 0) << Case.File << ": " << Whole.Err;
        const TCliResult Resumed = Cli(std::string("run --steps 12 --resume ") + KELVARA_CHECKPOINTS_DIR + "/" +
                                       Case.File + " --dump-exact resumed.txt");
        ASSERT_EQ(Resumed.Status, 0) << Case.File << ": " << Resumed.Err;
        EXPECT_EQ(ReadText(In("resumed.txt")) == ReadText(In("whole.txt")), Case.SameBits) << Case.File;
    }
}
