// kelvara-cli bench as a script calls it: bad arguments, the result lines and
// the JSON lines, in a folder without the default scenario.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Starts the command-line program through the shell and checks what a calling script would see:
// exit status, standard output and standard error. Each test calls Bench, which runs in the
// fixture's own fresh directory, sends both streams to files there and reads them back into a
// TCliResult. Speeds differ from run to run, so the tests mask the numbers or recompute one
// printed figure from others on the same output, never against fixed rates.
struct TCliResult {
    int Status = -1;
    std::vector<std::string> Lines; // stdout
    std::string Err;
};

// A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

class CliBench : public ::testing::Test {
protected:
    fs::path Dir;

    void SetUp() override
    {
        const auto* Info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Process id and test name keep tests running in parallel from overwriting each other's
        // out.txt and err.txt.
        Dir = fs::temp_directory_path() / ("kelvara-cli-bench-" + std::to_string(::getpid()) + "-" + Info->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir); // no solsys.xgs here
    }
    void TearDown() override { fs::remove_all(Dir); }

    // Runs "kelvara-cli bench Args" (already quoted for the shell) in Dir.
    TCliResult Bench(const std::string& Args) const
    {
        // Args stays unquoted so that the shell splits it into words and turns '' into an empty
        // argument.
        const std::string Command = "cd '" + Dir.string() + "' && '" KELVARA_CLI "' bench " + Args +
                                    " >out.txt 2>err.txt";
        const int Raw = std::system(Command.c_str());
        TCliResult Result;
        // std::system returns a wait status, not the exit code: an exit with 2 is decoded to 2,
        // and a shell ended by signal 9 gives 137.
        Result.Status = WIFEXITED(Raw) ? WEXITSTATUS(Raw) : 128 + WTERMSIG(Raw);
        std::istringstream Out(ReadFile(Dir / "out.txt"));
        // getline adds no entry after the final newline, so a silent run leaves Lines empty.
        for (std::string Line; std::getline(Out, Line);)
            Result.Lines.push_back(Line);
        Result.Err = ReadFile(Dir / "err.txt");
        return Result;
    }
};

TEST_F(CliBench, BadArgumentsGiveStatusTwoAndMeasureNothing)
{
    const char* Cases[] = {
        "--bodies 0",
        "--bodies 65536",
        "--bodies ''",
        "--bodies 25,,100",
        "--bodies 25,",
        "--bodies x",
        "--bodies -5",
        "--bodies",
        "--threads -1",
        "--threads 257",
        "--threads 1.5",
        "--seconds 0",
        "--seconds -1",
        "--seconds nan",
        "--seconds inf",
        "--seconds ten",
        "--seconds 1e300",
        "--seconds",
        "--jsn",
        "400",
        "--bodies 25 extra",
        "--integrator",
        "--integrator rk4",
    };
    for (const char* Args : Cases) {
        const TCliResult R = Bench(Args);
        EXPECT_EQ(R.Status, 2) << Args;
        EXPECT_TRUE(R.Lines.empty()) << Args;
        // rfind with position 0 can match only at the start, which makes it a prefix test.
        EXPECT_EQ(R.Err.rfind("kelvara-cli bench: ", 0), 0u) << Args << ": " << R.Err;
        EXPECT_EQ(std::count(R.Err.begin(), R.Err.end(), '\n'), 1) << Args << ": " << R.Err;
    }
}

TEST_F(CliBench, PrintsTheWindowsResultLinesInProtocolOrder)
{
    // Two body counts times three thread counts give six measurements; the two-thread ones add an
    // efficiency line each, hence eight lines.
    const TCliResult R = Bench("--bodies 25,30 --threads 0,1,2 --seconds 0.05");
    ASSERT_EQ(R.Status, 0) << R.Err;
    // Each measurement with two threads or more is followed by its efficiency
    // against the one-thread measurement of its body count.
    const std::vector<std::string> Expected{
        "25 MasseObjekte: # Calcs/s (1 Thread opt.)",
        "25 MasseObjekte: # Calcs/s (1 Thread)",
        "25 MasseObjekte: # Calcs/s (2 Threads)",
        "25 MasseObjekte: efficiency # (2 threads against 2 times 1 thread)",
        "30 MasseObjekte: # Calcs/s (1 Thread opt.)",
        "30 MasseObjekte: # Calcs/s (1 Thread)",
        "30 MasseObjekte: # Calcs/s (2 Threads)",
        "30 MasseObjekte: efficiency # (2 threads against 2 times 1 thread)",
    };
    // Must stop the test on a mismatch, because the loop below indexes R.Lines by the size of
    // Expected.
    ASSERT_EQ(R.Lines.size(), Expected.size());
    // The patterns also fix the number format: "25 MasseObjekte: 1234.5 Calcs/s (2 Threads)" is
    // masked to "#", while a rate with two decimals stays as it is and fails the comparison.
    const std::regex Rate(R"(: \d+\.\d Calcs/s)");
    const std::regex Efficiency(R"(efficiency \d+\.\d{3} )");
    for (std::size_t I = 0; I < Expected.size(); ++I)
        EXPECT_EQ(std::regex_replace(std::regex_replace(R.Lines[I], Rate, ": # Calcs/s"), Efficiency, "efficiency # "),
                  Expected[I])
            << R.Lines[I];
}

// The efficiency is the rate at T threads against T times the rate of one
// thread on the same bodies; only known once one thread was measured.
TEST_F(CliBench, EfficiencyComparesWithOneThreadOfTheSameBodies)
{
    const TCliResult R = Bench("--bodies 300,200 --threads 2,1,3 --seconds 0.1 --json");
    ASSERT_EQ(R.Status, 0) << R.Err;
    ASSERT_EQ(R.Lines.size(), 6u);
    // Group 3 is the rate, group 4 the whole optional efficiency field and group 5 its number.
    const std::regex Object(
        R"(\{"bodies": (\d+), "threads": (\d+), .*"steps_per_second": (\d+\.\d)(, "efficiency": (\d\.\d{3}))?\})");
    for (int First : {0, 3}) {
        // The matches hold iterators into R.Lines, so R must outlive them unchanged.
        std::smatch M[3];
        for (int I = 0; I < 3; ++I)
            ASSERT_TRUE(std::regex_match(R.Lines[First + I], M[I], Object)) << R.Lines[First + I];
        EXPECT_FALSE(M[0][4].matched) << "two threads before one: " << R.Lines[First];
        EXPECT_FALSE(M[1][4].matched) << R.Lines[First + 1];
        ASSERT_TRUE(M[2][4].matched) << R.Lines[First + 2];
        // With 3000.0 steps per second on three threads and 1250.0 on one, this is 3000 / 3750 =
        // 0.8, and a printed value within 0.01 of it passes.
        const double Expected = std::stod(M[2][3]) / (3.0 * std::stod(M[1][3]));
        EXPECT_NEAR(std::stod(M[2][5]), Expected, 0.002 + Expected * 0.01) << R.Lines[First + 2];
    }
}

TEST_F(CliBench, JsonGivesOneObjectPerMeasurement)
{
    for (const char* Extra : {"", " --reference"}) {
        SCOPED_TRACE(Extra);
        const TCliResult R = Bench(std::string("--bodies 25,16 --threads 3,0 --seconds 0.1 --json") + Extra);
        ASSERT_EQ(R.Status, 0) << R.Err;
        ASSERT_EQ(R.Lines.size(), 4u);
        // regex_match needs the whole line to fit, so an additional field such as an efficiency or
        // a method fails here, with --reference too.
        const std::regex Object(
            R"(\{"bodies": (\d+), "threads": (\d+), "steps": (\d+), "seconds": (\d+\.\d{3}), "steps_per_second": (\d+\.\d)\})");
        // Results follow the order of the arguments, unsorted, with the thread counts running
        // inside each body count.
        const int Order[4][2] = {{25, 3}, {25, 0}, {16, 3}, {16, 0}};
        for (int I = 0; I < 4; ++I) {
            std::smatch M;
            ASSERT_TRUE(std::regex_match(R.Lines[I], M, Object)) << R.Lines[I];
            EXPECT_EQ(std::stoi(M[1]), Order[I][0]);
            EXPECT_EQ(std::stoi(M[2]), Order[I][1]);
            const double Steps = std::stod(M[3]);
            // Rounding to three decimals shifts this by up to 0.0005, which is 0.5 percent of 0.1
            // s and within the 1 percent allowed below.
            const double Seconds = std::stod(M[4]);
            const double Rate = std::stod(M[5]);
            EXPECT_GT(Steps, 0.0);
            EXPECT_GE(Seconds, 0.1);
            // Rounded seconds and rate: agree within their last digits.
            EXPECT_NEAR(Rate, Steps / Seconds, 0.05 + Steps / Seconds * 0.01);
        }
    }
}

// With a method, each JSON line adds it, its force evaluations and the
// pairs per second they stand for (N (N - 1) / 2 an evaluation).
TEST_F(CliBench, JsonWithAMethodCountsItsForceEvaluations)
{
    const TCliResult R = Bench("--bodies 40 --threads 2 --seconds 0.1 --json --integrator yoshida4");
    ASSERT_EQ(R.Status, 0) << R.Err;
    ASSERT_EQ(R.Lines.size(), 1u);
    // The two literals join into one pattern; groups 1 to 4 are steps, seconds, force evaluations
    // and pairs per second.
    const std::regex Object(
        R"(\{"bodies": 40, "threads": 2, "steps": (\d+), "seconds": (\d+\.\d{3}), "steps_per_second": \d+\.\d, )"
        R"("integrator": "yoshida4", "force_evaluations": (\d+), "pairs_per_second": (\d+)\})");
    std::smatch M;
    ASSERT_TRUE(std::regex_match(R.Lines[0], M, Object)) << R.Lines[0];
    const double Steps = std::stod(M[1]);
    const double Evaluations = std::stod(M[3]);
    // Three a step (drift-kick-drift needs none at the start).
    EXPECT_EQ(Evaluations, 3.0 * Steps);
    // 40 bodies make 40 * 39 / 2 = 780 pairs: 1000 steps are 3000 evaluations or 2340000 pairs,
    // which over 0.1 s is 23400000 a second.
    EXPECT_NEAR(std::stod(M[4]), Evaluations * 780.0 / std::stod(M[2]),
                1.0 + Evaluations * 780.0 / std::stod(M[2]) * 0.01);
}

} // namespace
