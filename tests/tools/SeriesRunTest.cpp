// kelvara-cli run --series: the lines a run writes as it goes, when they are
// taken, what a killed run leaves, and how a resumed run carries the file on.
#include <gtest/gtest.h>

#include "tests/common/ChildProcess.h"
#include "tests/common/ReadText.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct TCliResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

std::vector<std::string> Split(const std::string& Text, char At)
{
    std::vector<std::string> Parts;
    std::string Part;
    std::istringstream In(Text);
    while (std::getline(In, Part, At))
        Parts.push_back(Part);
    return Parts;
}

const std::string Header = "step,time,bodies,energy,relative_energy_error,momentum_x,momentum_y";

class SeriesRun : public ::testing::Test {
protected:
    fs::path Dir;

    void SetUp() override
    {
        Dir = fs::temp_directory_path() / ("kelvara-series-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }

    std::string In(const std::string& Name) const { return (Dir / Name).string(); }

    std::unique_ptr<TChildProcess> Start(const std::string& Args) const
    {
        std::vector<std::string> Argv = {KELVARA_CLI};
        for (const std::string& Word : Split(Args, ' '))
            if (!Word.empty())
                Argv.push_back(Word);
        return std::make_unique<TChildProcess>(Argv, Dir.string(), "out.txt", "err.txt");
    }
    TCliResult Cli(const std::string& Args) const
    {
        const int Status = Start(Args)->Wait();
        return {Status, ReadText(In("out.txt")), ReadText(In("err.txt"))};
    }
    // The data lines of a series, split into fields.
    std::vector<std::vector<std::string>> Rows(const std::string& Name) const
    {
        std::vector<std::string> Lines = Split(ReadText(In(Name)), '\n');
        EXPECT_FALSE(Lines.empty());
        if (Lines.empty())
            return {};
        EXPECT_EQ(Lines[0], Header);
        std::vector<std::vector<std::string>> Result;
        for (std::size_t I = 1; I < Lines.size(); ++I)
            Result.push_back(Split(Lines[I], ','));
        return Result;
    }
    std::vector<std::uint64_t> Steps(const std::string& Name) const
    {
        std::vector<std::uint64_t> Result;
        for (const auto& Row : Rows(Name))
            Result.push_back(std::stoull(Row.at(0)));
        return Result;
    }
};

// Four bodies far apart: nothing merges, the energy drifts a little.
const std::string Scene = "--cube 4 --spacing 1e11 --dt 20000";

} // namespace

// When a line is written: at step 0, on the schedule, and at the end, with
// the time of the step it was taken at, never before the time asked for.
TEST_F(SeriesRun, LinesAreTakenOnTheScheduleAndAtTheEnd)
{
    const struct {
        const char* Options;
        std::vector<std::uint64_t> Steps;
    } Cases[] = {
        {"--steps 100 --series s.csv --every-steps 30", {0, 30, 60, 90, 100}},
        // 50,000 s at 20,000 s a step: the first boundary at or past each multiple.
        {"--steps 10 --series s.csv --every-time 50000", {0, 3, 5, 8, 10}},
        {"--steps 10 --series s.csv --every-time 50000 --integrator leapfrog", {0, 3, 5, 8, 10}},
        // Without a schedule about a thousand lines: every step here.
        {"--steps 7 --series s.csv", {0, 1, 2, 3, 4, 5, 6, 7}},
        // --every-steps after --checkpoint is the checkpoint's, not the series'.
        {"--steps 12 --series s.csv --checkpoint c.ckpt --every-steps 5", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"--steps 12 --checkpoint c.ckpt --every-steps 5 --series s.csv --every-steps 4", {0, 4, 8, 12}},
    };
    for (const auto& Case : Cases) {
        const TCliResult Run = Cli("run " + Scene + " --quiet " + Case.Options);
        ASSERT_EQ(Run.Status, 0) << Case.Options << ": " << Run.Err;
        EXPECT_EQ(Steps("s.csv"), Case.Steps) << Case.Options;
        for (const auto& Row : Rows("s.csv")) {
            ASSERT_EQ(Row.size(), 7u) << Case.Options;
            EXPECT_EQ(std::stod(Row[1]), 20000.0 * std::stod(Row[0])) << Case.Options;
            EXPECT_EQ(Row[2], "4") << Case.Options;
        }
    }
}

// The columns hold what the run reports: the last line's energy is the
// summary's final energy, and every relative error is measured from step 0.
TEST_F(SeriesRun, TheEnergyColumnsAgreeWithTheSummary)
{
    const TCliResult Run = Cli("run " + Scene + " --quiet --steps 40 --series s.csv --every-steps 10");
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    const auto Table = Rows("s.csv");
    ASSERT_EQ(Table.size(), 5u);
    const std::string Arrow = " J -> ";
    const std::size_t At = Run.Out.find(Arrow);
    ASSERT_NE(At, std::string::npos) << Run.Out;
    const std::size_t From = Run.Out.rfind(' ', At - 1) + 1;
    EXPECT_EQ(Table.front()[3], Run.Out.substr(From, At - From));
    const std::size_t EndAt = At + Arrow.size();
    EXPECT_EQ(Table.back()[3], Run.Out.substr(EndAt, Run.Out.find(' ', EndAt) - EndAt));
    const double First = std::stod(Table.front()[3]);
    for (const auto& Row : Table)
        EXPECT_EQ(std::stod(Row[4]), (std::stod(Row[3]) - First) / std::abs(First)) << Row[0];
    EXPECT_NE(Table.back()[4], "0");
}

// A killed run leaves whole lines up to its last sample: each is on the
// disk once written, not at the end.
TEST_F(SeriesRun, AKilledRunKeepsTheLinesItWrote)
{
    auto Child = Start(
        "run --cube 400 --spacing 1e11 --dt 20000 --quiet --steps 100000000 --series s.csv --every-steps 20");
    for (int Wait = 0; Wait < 20000; ++Wait) {
        if (fs::exists(In("s.csv")) &&
            std::count_if(std::istreambuf_iterator<char>(*std::make_unique<std::ifstream>(In("s.csv"))), {},
                          [](char C) { return C == '\n'; }) >= 4)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Child->Signal(SIGKILL);
    ASSERT_EQ(Child->Wait(), 128 + SIGKILL);
    const std::vector<std::uint64_t> Written = Steps("s.csv");
    ASSERT_GE(Written.size(), 3u);
    for (std::size_t I = 0; I < Written.size(); ++I)
        EXPECT_EQ(Written[I], 20 * I);
}

// A resumed run drops what a killed run wrote past its checkpoint (a line cut
// off included) and appends: the file is that of the run never stopped.
TEST_F(SeriesRun, AResumedRunAppendsAsIfNeverStopped)
{
    const std::string Every = " --threads 1 --quiet --series s.csv --every-steps 7";
    ASSERT_EQ(Cli("run " + Scene + " --steps 60" + Every).Status, 0);
    const std::string Whole = ReadText(In("s.csv"));
    for (const char* Cut : {"30", "28"}) { // between two lines, and on one
        fs::remove(In("s.csv"));
        ASSERT_EQ(Cli("run " + Scene + " --steps " + Cut + Every + " --checkpoint c.ckpt").Status, 0);
        // What the killed run went on writing after its checkpoint.
        std::ofstream(In("s.csv"), std::ios::app) << "35,700000,8,-1,-1,0,0\n42,8400";
        const TCliResult Resumed = Cli("run " + Scene + " --steps 60" + Every + " --checkpoint c.ckpt --resume c.ckpt");
        ASSERT_EQ(Resumed.Status, 0) << Resumed.Err;
        EXPECT_EQ(ReadText(In("s.csv")), Whole) << "checkpoint at step " << Cut;
    }
}

// Refused before any step, with the file's name and the reason, and a file
// that is not a series is left as it was.
TEST_F(SeriesRun, WhatCannotBeASeriesIsRefused)
{
    ASSERT_EQ(Cli("run " + Scene + " --steps 5 --checkpoint c.ckpt").Status, 0);
    std::ofstream(In("notes.csv")) << "my notes\n";
    fs::create_symlink(In("notes.csv"), In("link.csv"));
    const struct {
        const char* Options;
        int Status;
        const char* Says;
    } Cases[] = {
        {"--steps 9 --series link.csv", 1, "\"link.csv\": it is a symbolic link"},
        {"--steps 9 --series /dev/null", 1, "\"/dev/null\": it is not a regular file"},
        {"--steps 9 --series . ", 1, "\".\""},
        {"--steps 9 --resume c.ckpt --series notes.csv", 1, "\"notes.csv\": its first line is not the header"},
        {"--until 100 --series s.csv", 2, "give --steps, not --until"},
        {"--steps 9 --every-time 5", 2, "--every-time needs --series"},
        {"--steps 9 --series s.csv --every-time 0", 2, "above 0"},
        {"--steps 9 --series s.csv --every-steps 3 --every-time 5", 2, "only one of"},
    };
    for (const auto& Case : Cases) {
        const TCliResult Run = Cli("run " + Scene + " --quiet --dump-exact d.txt " + Case.Options);
        EXPECT_EQ(Run.Status, Case.Status) << Case.Options;
        EXPECT_NE(Run.Err.find(Case.Says), std::string::npos) << Case.Options << ": " << Run.Err;
        EXPECT_FALSE(fs::exists(In("d.txt"))) << Case.Options;
    }
    EXPECT_EQ(ReadText(In("notes.csv")), "my notes\n");
}
