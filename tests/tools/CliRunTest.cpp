// kelvara-cli run, driven as a user would from a shell: exit statuses, the
// files it writes, and bit-exact results across thread counts.
#include <gtest/gtest.h>

#include "engine/GSystem.h"
#include "tests/common/TestScenes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

struct TCliResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

class CliRun : public ::testing::Test {
protected:
    fs::path Dir;

    void SetUp() override
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        Dir = fs::temp_directory_path() / ("kelvara-cli-" + std::to_string(::getpid()) + "-" + Info->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    fs::path In(const std::string& Name) const { return Dir / Name; }

    // Runs kelvara-cli with Args (already quoted for the shell) in Dir.
    // "--timeout-guard " in front: ended by timeout (status 124) after a
    // minute, for a command that used to hang.
    TCliResult Cli(std::string Args) const
    {
        std::string Guard;
        if (Args.starts_with("--timeout-guard ")) {
            Guard = "timeout 60 ";
            Args.erase(0, 16);
        }
        return Shell(Guard + "'" KELVARA_CLI "' " + Args);
    }

    // Runs the shell command Command in Dir.
    TCliResult Shell(const std::string& Line) const
    {
        const std::string Command = "cd '" + Dir.string() + "' && " + Line + " >out.txt 2>err.txt";
        const int Raw = std::system(Command.c_str());
        TCliResult Result;
        Result.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : 128 + WTERMSIG(Raw);
        Result.Out = ReadFile(Dir / "out.txt");
        Result.Err = ReadFile(Dir / "err.txt");
        return Result;
    }
};

// One line per body as the command writes it.
std::string Dump(const TGSystem& System)
{
    std::string Text;
    char Line[512];
    for (std::int32_t I = 0; I < System.GetCount(); ++I) {
        const TMasseObjekt& B = *System.GetObject(I);
        std::snprintf(Line, sizeof Line, "%s\t%a\t%a\t%a\t%a\t%a\t%a\n", B.Name.c_str(), B.Mass, B.Diameter, B.PosX,
                      B.PosY, B.SpeedX, B.SpeedY);
        Text += Line;
    }
    return Text;
}

// MergingSpiral(80) on the command line.
constexpr const char* SpiralArgs = "run --spiral 80 --diameter 1e8 3e9 --dt 200 --steps 10";

} // namespace

TEST_F(CliRun, BadArgumentsGiveStatusTwoAndOneLine)
{
    const char* Cases[] = {
        "",
        "fly",
        "run",
        "run --cube",
        "run --cube abc",
        "run --cube 3000000",
        "run --disc 3000000",
        "run --cube -3",
        "run --cube 5 --spiral 5",
        "run --cube 5 other.xgs",
        "run --cube 5 --threads -1",
        "run --cube 5 --threads 9999",
        "run --cube 5 --steps 1.5",
        "run --cube 5 --dt nan",
        "run --cube 5 --dt 1,5",
        "run --cube 5 --mass 1e25",
        "run --cube 5 --diameter 1e8 x",
        "run --cube 5 --save",
        "run --cube 5 --bogus",
        "run --cube 5 --integrator rk4",
        "run --cube 5 --integrator",
        "run --cube 5 --tolerance 0",
        "run --cube 5 --tolerance -1e-9",
        "run --cube 5 --until -1",
        "run --cube 5 --until x",
        "run --cube 5 --steps 3 --until 10",
        "run --cube 5 --mpi --until 10",
        "run --cube 5 --forces multipole",
        "run --cube 5 --forces",
        "run --cube 5 --theta 0",
        "run --cube 5 --theta 1.5",
        "run --cube 5 --mpi --forces tree",
        // A step that cannot move the time on, and start values whose
        // squares overflow: the first step would fill every field with NaN.
        "run --cube 5 --dt 0",
        "run --cube 5 --dt -1",
        "run --cube 5 --dt 1e308",
        "run --cube 5 --mass 1e308 1e308",
        "run --cube 5 --spacing 1e308",
        "run --spiral 5 --impulse 1e200",
        "run --cube 5 --diameter 1e200 1e201",
    };
    for (const char* Args : Cases) {
        const TCliResult R = Cli(Args);
        EXPECT_EQ(R.Status, 2) << Args;
        EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << Args << ": " << R.Err;
        EXPECT_EQ(R.Out, "") << Args;
    }
}

// With a step of 0 an --until run would never end; a step of 0 or less is
// refused before any step, whatever else is asked.
TEST_F(CliRun, AStepThatCannotMoveTheTimeOnIsRefused)
{
    for (const char* Args :
         {"run --cube 5 --until 10 --dt 0", "run --cube 5 --until 10 --dt -1", "run --cube 5 --steps 3 --dt 0"}) {
        const TCliResult R = Cli(std::string("--timeout-guard ") + Args);
        EXPECT_EQ(R.Status, 2) << Args;
        EXPECT_NE(R.Err.find("--dt: expected a time step above 0 s"), std::string::npos) << Args << ": " << R.Err;
        EXPECT_EQ(R.Out, "") << Args;
    }
}

// Bodies that overflow on the way: the run says so in one line, ends with
// status 1 and writes no result; before it ended with status 0 and NaN in
// every field.
TEST_F(CliRun, BodiesThatOverflowEndTheRunWithAnError)
{
    std::ofstream(In("heavy.xgs")) << "<gsystem>"
                                      "<masseobj name=\"A\"><mainattr m=\"1E200\" d=\"1E-30\"/></masseobj>"
                                      "<masseobj name=\"B\"><mainattr m=\"1E200\" d=\"1E-30\"/>"
                                      "<position kX=\"1E-20\"/></masseobj></gsystem>";
    for (const char* Threads : {"0", "2"}) {
        const TCliResult R = Cli(std::string("run heavy.xgs --steps 5 --dump-exact dump.txt --threads ") + Threads);
        EXPECT_EQ(R.Status, 1) << Threads;
        EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << R.Err;
        EXPECT_NE(R.Err.find("the bodies' numbers overflowed by step 1: body 1 ('A') has a "), std::string::npos)
            << R.Err;
        EXPECT_EQ(R.Out, "");
        EXPECT_FALSE(fs::exists(In("dump.txt")));
    }
}

// Two start scenes are refused, and the one line names every kind of source,
// so a user who gave two learns all the choices.
TEST_F(CliRun, TwoSourcesNameEverySource)
{
    for (const char* Args : {"run --cube 5 --disc 5", "run --disc 5 other.xgs", "run --spiral 5 --cube 5"}) {
        const TCliResult R = Cli(Args);
        EXPECT_EQ(R.Status, 2) << Args;
        EXPECT_EQ(R.Err, "kelvara-cli run: give only one of FILE, --cube, --spiral and --disc\n") << Args;
    }
}

// Every command answers --help with its own usage, on standard output and
// with status 0, wherever the option stands; the program says its version.
TEST_F(CliRun, HelpForEachCommandAndTheVersion)
{
    for (const char* Command : {"run", "bench"}) {
        for (const std::string& Args : {std::string(Command) + " --help", std::string(Command) + " --cube 5 -h"}) {
            const TCliResult R = Cli(Args);
            EXPECT_EQ(R.Status, 0) << Args;
            EXPECT_EQ(R.Err, "") << Args;
            EXPECT_EQ(R.Out.rfind("usage:\n  kelvara-cli " + std::string(Command) + " ", 0), 0u)
                << Args << ": " << R.Out;
            // That command's usage alone.
            EXPECT_EQ(R.Out.find("\n  kelvara-cli ", 1), R.Out.rfind("\n  kelvara-cli ")) << Args << ": " << R.Out;
        }
    }
    const TCliResult Version = Cli("--version");
    EXPECT_EQ(Version.Status, 0);
    EXPECT_EQ(Version.Out, "kelvara-cli " KELVARA_VERSION "\n");
    // After "--" a --help is an argument like any other.
    EXPECT_EQ(Cli("run -- --help").Status, 2);
}

// The desktop package's runner has no MPI; a user who asks it for an MPI
// run is sent to the program and package that have it, before any file is
// read.
TEST_F(CliRun, MpiRunsAreSentToTheMpiRunner)
{
    for (const char* Args : {"run --cube 5 --mpi", "run --mpi missing.xgs --steps 10"}) {
        const TCliResult R = Cli(Args);
        EXPECT_EQ(R.Status, 2) << Args;
        EXPECT_EQ(R.Err, "kelvara-cli run: --mpi is not available in kelvara-cli: MPI runs need the MPI runner "
                         "kelvara-cli-mpi (Debian package kelvara-mpi), started by mpirun\n")
            << Args;
        EXPECT_EQ(R.Out, "") << Args;
    }
}

// Every file a run writes is checked before the first step: a run of hours
// that could not write its result would otherwise be lost at its end. A
// symbolic link and what is not a regular file are refused, never written
// through or replaced (as root, a link to /etc/passwd was replaced by a
// checkpoint). Devices and pipes are not read either: /dev/zero cost 2 GB
// before it was refused, a pipe blocked for ever.
TEST_F(CliRun, FailedRunsGiveStatusOneAndOneLine)
{
    std::ofstream(In("broken.xgs")) << "<gsystem><masseobj>";
    std::ofstream(In("victim.txt")) << "keep";
    fs::create_symlink(In("victim.txt"), In("link.out"));
    ASSERT_EQ(::mkfifo(In("pipe.out").c_str(), 0644), 0);
    const std::string Long = "--cube 4 --steps 1000000000 ";
    const struct {
        std::string Args;
        std::string Reason;
    } Cases[] = {
        {"missing.xgs", "Cannot open file \"missing.xgs\""},
        {"broken.xgs", "not a well-formed XML document"},
        {"--cube 4 --save no/such/dir/out.xgs", "No such file or directory"},
        {Long + "--save no/such/dir/out.xgs", "Cannot write file \"no/such/dir/out.xgs\": No such file"},
        {Long + "--dump-exact no/such/dir/out.txt", "Cannot write file \"no/such/dir/out.txt\": No such file"},
        {Long + "--checkpoint no/such/dir/run.ckpt", "Cannot write file \"no/such/dir/run.ckpt\": No such file"},
        {Long + "--save link.out", "\"link.out\": it is a symbolic link"},
        {Long + "--checkpoint link.out", "\"link.out\": it is a symbolic link"},
        {Long + "--dump-exact pipe.out", "\"pipe.out\": it is not a regular file"},
        {Long + "--checkpoint /dev/null", "\"/dev/null\": it is not a regular file"},
        {"pipe.out --steps 1", "\"pipe.out\": not a regular file"},
        {"--steps 1 --resume pipe.out", "\"pipe.out\": not a regular file"},
        {"--steps 1 --resume /dev/zero", "\"/dev/zero\": not a regular file"},
    };
    for (const auto& Case : Cases) {
        const TCliResult R = Cli("--timeout-guard run " + Case.Args);
        EXPECT_EQ(R.Status, 1) << Case.Args;
        EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << Case.Args << ": " << R.Err;
        EXPECT_NE(R.Err.find(Case.Reason), std::string::npos) << Case.Args << ": " << R.Err;
    }
    EXPECT_TRUE(fs::is_symlink(In("link.out")));
    EXPECT_EQ(ReadFile(In("victim.txt")), "keep");
    EXPECT_TRUE(fs::is_fifo(In("pipe.out")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

// The exact dump replaces the old one whole or not at all: a disk that fills
// up half way (here the file size limit, with SIGXFSZ ignored as a full disk
// gives ENOSPC) leaves the previous dump as it was, and no partial file.
TEST_F(CliRun, ADumpThatCannotBeFinishedKeepsThePreviousOne)
{
    ASSERT_EQ(Cli("run --cube 9 --dump-exact dump.txt").Status, 0);
    const std::string Previous = ReadFile(In("dump.txt"));
    const TCliResult R = Shell("trap '' XFSZ; ulimit -f 16; timeout 60 '" KELVARA_CLI
                               "' run --cube 400 --dump-exact dump.txt");
    EXPECT_EQ(R.Status, 1) << R.Err;
    EXPECT_NE(R.Err.find("Cannot write file \"dump.txt\": File too large"), std::string::npos) << R.Err;
    EXPECT_EQ(ReadFile(In("dump.txt")), Previous);
    for (const auto& Entry : fs::directory_iterator(Dir))
        EXPECT_FALSE(Entry.path().filename().string().ends_with(".tmp")) << Entry.path();
}

TEST_F(CliRun, ZeroStepsLoadAndSaveReproduceTheScenario)
{
    // A file in the writer's own layout: the save of a generated spiral.
    ASSERT_EQ(Cli("run --spiral 40 --save first.xgs").Status, 0);
    const TCliResult R = Cli("run first.xgs --save second.xgs");
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(ReadFile(In("second.xgs")), ReadFile(In("first.xgs")));
    EXPECT_EQ(R.Out.rfind("bodies 40 -> 40, steps 0, simulated time 0 s", 0), 0u) << R.Out;

    // The default scenario: everything but the system's name, which a save sets to "GSystem".
    ASSERT_EQ(Cli("run '" KELVARA_SOLSYS_FILE "' --save solsys.xgs").Status, 0);
    std::string Original = ReadFile(KELVARA_SOLSYS_FILE);
    const std::string Saved = ReadFile(In("solsys.xgs"));
    const auto NameAt = Original.find("<gsystem name=\"");
    ASSERT_NE(NameAt, std::string::npos);
    const auto NameEnd = Original.find('"', NameAt + 15);
    Original.replace(NameAt + 15, NameEnd - NameAt - 15, "GSystem");
    EXPECT_EQ(Saved, Original);
}

TEST_F(CliRun, DumpsAreBitIdenticalAcrossThreadCountsAndMatchTheEngine)
{
    const auto Phased = MergingSpiral(80);
    const auto Single = MergingSpiral(80);
    PhasedSteps(*Phased, 10, 200.0);
    for (int Step = 0; Step < 10; ++Step)
        Single->CalcStep(200.0);
    ASSERT_LT(Phased->GetCount(), 80) << "the spiral should merge bodies";

    for (const int Threads : {0, 1, 2, 4, 16}) {
        const std::string Out = "dump" + std::to_string(Threads) + ".txt";
        const TCliResult R = Cli(std::string(SpiralArgs) + " --threads " + std::to_string(Threads) + " --dump-exact " +
                                 Out);
        ASSERT_EQ(R.Status, 0) << R.Err;
        EXPECT_EQ(ReadFile(In(Out)), Dump(Threads == 0 ? *Single : *Phased)) << Threads << " threads";
        EXPECT_NE(R.Out.find("steps 10, simulated time 2000 s"), std::string::npos) << R.Out;
    }
}

// The methods on the command line: the adaptive one up to a simulated time,
// its last step shortened to land on it; the same bits for every thread
// count; after the summary the energy error and the force evaluations.
TEST_F(CliRun, MethodsRunUpToATimeWithTheSameBitsOnEveryThreadCount)
{
    std::string First;
    for (const int Threads : {0, 2, 3}) {
        const std::string Out = "ias" + std::to_string(Threads) + ".txt";
        const TCliResult R = Cli("run --cube 36 --spacing 1e11 --integrator ias15 --dt 1e5 --until 1234567.5"
                                 " --threads " +
                                 std::to_string(Threads) + " --dump-exact " + Out);
        ASSERT_EQ(R.Status, 0) << R.Err;
        EXPECT_NE(R.Out.find("simulated time 1234567.5 s"), std::string::npos) << R.Out;
        const auto Line = R.Out.find("\nrelative energy error ");
        ASSERT_NE(Line, std::string::npos) << R.Out;
        EXPECT_NE(R.Out.find(", method ias15, force evaluations ", Line), std::string::npos) << R.Out;
        EXPECT_LT(std::abs(std::stod(R.Out.substr(Line + 23))), 1e-12) << R.Out;
        if (First.empty())
            First = ReadFile(In(Out));
        EXPECT_EQ(ReadFile(In(Out)), First) << Threads << " threads";
    }
}

// A scenario file's method and step apply unless the command line gives
// them; the default method's files run as before.
TEST_F(CliRun, AFilesMethodAndStepApplyUnlessGiven)
{
    std::ofstream(In("pair.xgs")) << "<gsystem integrator=\"leapfrog\" timestep=\"1000\" name=\"S\">"
                                     "<masseobj name=\"A\"><mainattr m=\"2E30\" d=\"1E9\"/></masseobj>"
                                     "<masseobj name=\"B\"><mainattr m=\"1E24\" d=\"1E7\"/><position kX=\"1.5E11\"/>"
                                     "<speed kY=\"30000\"/></masseobj></gsystem>";
    TCliResult R = Cli("run pair.xgs --steps 4 --save out.xgs");
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_NE(R.Out.find("steps 4, simulated time 4000 s"), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find("method leapfrog, force evaluations 4"), std::string::npos) << R.Out;
    // The save keeps them.
    EXPECT_NE(ReadFile(In("out.xgs")).find("<gsystem integrator=\"leapfrog\" name=\"GSystem\" timestep=\"1000\">"),
              std::string::npos);
    R = Cli("run pair.xgs --steps 4 --dt 10 --integrator euler");
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_NE(R.Out.find("steps 4, simulated time 40 s"), std::string::npos) << R.Out;
    EXPECT_NE(R.Out.find("method euler, force evaluations 4"), std::string::npos) << R.Out;
}

// The adaptive method chooses its first step, and bounds its steps only by
// --max-step, where neither the command line nor the file gives a step; a
// run that gives one keeps the bits it had before the method could choose
// (the Moon's lines below are those of that program).
TEST_F(CliRun, TheAdaptiveMethodChoosesItsFirstStepOnlyWhereNoneIsGiven)
{
    std::ofstream(In("given.xgs")) << "<gsystem integrator=\"ias15\" timestep=\"1000\" name=\"S\">"
                                      "<masseobj name=\"A\"><mainattr m=\"2E30\" d=\"1E9\"/></masseobj>"
                                      "<masseobj name=\"B\"><mainattr m=\"1E24\" d=\"1E7\"/><position kX=\"1.5E11\"/>"
                                      "<speed kY=\"30000\"/></masseobj></gsystem>";
    std::string Free = ReadFile(In("given.xgs"));
    const std::string Step = " timestep=\"1000\"";
    Free.erase(Free.find(Step), Step.size());
    std::ofstream(In("free.xgs")) << Free;
    const std::string Solsys = "'" KELVARA_SOLSYS_FILE "' --integrator ias15 ";
    const struct {
        std::string Args;
        double Lowest, Highest; // the simulated time reached
        const char* Moon;       // its line of the exact dump, or null
    } Cases[] = {
        {Solsys + "--dt 3600 --steps 300", 1080000.0, 1080000.0,
         "Mond\t0x1.f18365c985637p+75\t0x1.a82b8p+21\t0x1.0f927dbd892c2p+37\t0x1.dd078ae60044bp+34\t"
         "-0x1.9c931c43202dfp+12\t0x1.b6f62c3880bfep+14\n"},
        {Solsys + "--dt 3600 --max-step 1e30 --steps 300", 32756574.832901146, 32756574.832901146,
         "Mond\t0x1.f18365c985637p+75\t0x1.a82b8p+21\t0x1.105b602336264p+37\t0x1.f1b2fdb41a2efp+34\t"
         "-0x1.aad0e0c54c523p+12\t0x1.d51c09041a0cap+14\n"},
        // Chosen: about 1.4e5 s a step from the first on (the Moon's month
        // sets it), where the default step of a second used to cap them.
        {Solsys + "--steps 1", 1e5, 2e5, nullptr},
        {Solsys + "--steps 10", 1e6, 2e6, nullptr},
        {Solsys + "--max-step 50000 --steps 3", 150000.0, 150000.0, nullptr},
        {"given.xgs --steps 2", 2000.0, 2000.0, nullptr},
        {"given.xgs --dt 10 --steps 2", 20.0, 20.0, nullptr},
        {"free.xgs --steps 1", 1e5, 1e6, nullptr},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Args);
        const TCliResult R = Cli("run " + Case.Args + " --dump-exact dump.txt");
        ASSERT_EQ(R.Status, 0) << R.Err;
        const auto At = R.Out.find("simulated time ");
        ASSERT_NE(At, std::string::npos) << R.Out;
        const double Time = std::stod(R.Out.substr(At + 15));
        EXPECT_GE(Time, Case.Lowest);
        EXPECT_LE(Time, Case.Highest);
        if (Case.Moon != nullptr) {
            EXPECT_NE(ReadFile(In("dump.txt")).find(Case.Moon), std::string::npos) << ReadFile(In("dump.txt"));
        }
    }
    // Chosen steps are the same bits on every thread count, merges included.
    std::string First;
    for (const int Threads : {0, 3}) {
        const TCliResult R = Cli("run --spiral 64 --diameter 2e9 2e10 --integrator ias15 --steps 30 --threads " +
                                 std::to_string(Threads) + " --dump-exact chosen.txt");
        ASSERT_EQ(R.Status, 0) << R.Err;
        if (First.empty())
            First = ReadFile(In("chosen.txt"));
        EXPECT_EQ(ReadFile(In("chosen.txt")), First) << Threads << " threads";
    }
}

// Approximate forces on the command line and from a file: the same bits for
// every thread count, other bits than the exact forces, merges included.
TEST_F(CliRun, TreeForcesGiveTheSameBitsOnEveryThreadCount)
{
    const std::string Args = "run --spiral 3000 --diameter 1e8 3e9 --dt 200 --steps 4 --forces tree --theta 0.6";
    std::string First;
    for (const int Threads : {0, 2, 3}) {
        const std::string Out = "tree" + std::to_string(Threads) + ".txt";
        const TCliResult R = Cli(Args + " --threads " + std::to_string(Threads) + " --dump-exact " + Out);
        ASSERT_EQ(R.Status, 0) << R.Err;
        EXPECT_NE(R.Out.find("\nforces tree, theta 0.6\n"), std::string::npos) << R.Out;
        EXPECT_EQ(R.Out.find("bodies 3000 -> 3000"), std::string::npos) << "the spiral should merge: " << R.Out;
        if (First.empty())
            First = ReadFile(In(Out));
        EXPECT_EQ(ReadFile(In(Out)), First) << Threads << " threads";
    }
    TCliResult R = Cli("run --spiral 3000 --diameter 1e8 3e9 --dt 200 --steps 4 --threads 2 --save s.xgs "
                       "--dump-exact exact.txt");
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_NE(ReadFile(In("exact.txt")), First);

    // A file may ask for the tree; the command line has the last word.
    std::string File = ReadFile(In("s.xgs"));
    File.replace(File.find("<gsystem "), 9, "<gsystem forces=\"tree\" theta=\"0.6\" ");
    std::ofstream(In("tree.xgs"), std::ios::binary) << File;
    R = Cli("run tree.xgs --steps 1 --dt 200");
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_NE(R.Out.find("\nforces tree, theta 0.6\n"), std::string::npos) << R.Out;
    R = Cli("run tree.xgs --steps 1 --dt 200 --forces exact");
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(R.Out.find("forces tree"), std::string::npos) << R.Out;
}

// Names may hold any character a file can: the dump keeps one body per line
// and one name per field.
TEST_F(CliRun, DumpEscapesTabLineBreaksAndBackslashInNames)
{
    std::ofstream(In("names.xgs"))
        << "<gsystem>"
           "<masseobj name=\"a&#9;b&#10;c&#13;d\\e\"><mainattr m=\"1\" d=\"1\"/></masseobj>"
           "<masseobj name=\"\\t&#13;&#10;\"><mainattr m=\"2\" d=\"1\"/><position kX=\"-0.5\"/></masseobj>"
           "</gsystem>";
    const TCliResult R = Cli("run names.xgs --dump-exact dump.txt");
    ASSERT_EQ(R.Status, 0) << R.Err;
    EXPECT_EQ(ReadFile(In("dump.txt")), "a\\tb\\nc\\rd\\\\e\t0x1p+0\t0x1p+0\t0x0p+0\t0x0p+0\t0x0p+0\t0x0p+0\n"
                                        "\\\\t\\r\\n\t0x1p+1\t0x1p+0\t-0x1p-1\t0x0p+0\t0x0p+0\t0x0p+0\n");
}
