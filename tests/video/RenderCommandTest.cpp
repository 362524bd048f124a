// kelvara-cli render as a user runs it on a machine without a display: the
// video a player reads, with exactly the frames asked for, each frame the
// scenario advanced by pace / fps; a PNG of the last frame with the bodies
// in it; arguments that cannot make a render refused before any step.
#include <gtest/gtest.h>

#include "tests/common/ChildProcess.h"
#include "engine/GSystem.h"
#include "tests/common/ReadText.h"
#include "files/ScenarioReader.h"
#include "tests/video/VideoProbe.h"

#include <QColor>
#include <QImage>

#include <cstdlib>
#include <sys/stat.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string Eight = std::string(KELVARA_EXAMPLES) + "/Achterschleife.xgs";

struct TCliResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

class RenderCommand : public ::testing::Test {
protected:
    fs::path Dir;
    void SetUp() override
    {
        Dir = fs::temp_directory_path() / ("kelvara-render-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }
    std::string In(const std::string& Name) const { return (Dir / Name).string(); }

    // No display at all: neither X nor Wayland nor a platform named.
    TCliResult Cli(const std::string& Args) const
    {
        std::vector<std::string> Argv = {KELVARA_CLI};
        std::istringstream Words(Args);
        for (std::string Word; Words >> Word;)
            Argv.push_back(Word);
        ::unsetenv("DISPLAY");
        ::unsetenv("WAYLAND_DISPLAY");
        ::setenv("QT_QPA_PLATFORM", "xcb", 1);
        TChildProcess Child(Argv, Dir.string(), "out.txt", "err.txt");
        const int Status = Child.Wait();
        return {Status, ReadText(In("out.txt")), ReadText(In("err.txt"))};
    }
};

// The simulated time of the summary line.
double SimulatedTime(const std::string& Out)
{
    const std::string Label = "simulated time ";
    const std::size_t At = Out.find(Label);
    return At == std::string::npos ? -1.0 : std::stod(Out.substr(At + Label.size()));
}

} // namespace

TEST_F(RenderCommand, TheFigureEightIsAVideoOfExactlyTheFramesAskedFor)
{
    const TCliResult Run = Cli("render " + Eight + " --out eight.mp4 --width 640 --height 480 --fps 30 --seconds 4");
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    EXPECT_EQ(ProbeVideo(In("eight.mp4")), "h264,640,480,120");
    EXPECT_EQ(Run.Err, "");
    const TCliResult WebM = Cli("render " + Eight +
                                " --out eight.webm --width 320 --height 200 --fps 10 --seconds 1.5");
    ASSERT_EQ(WebM.Status, 0) << WebM.Err;
    EXPECT_EQ(ProbeVideo(In("eight.webm")), "vp9,320,200,15");
}

// Frame k shows the start plus k * pace / fps: the last of F * S frames is
// at pace * (F * S - 1) / F, with the file's pace when none is given.
TEST_F(RenderCommand, EachFrameAdvancesByPaceOverFps)
{
    const struct {
        const char* Options;
        double Time;
    } Cases[] = {
        {"--fps 30 --seconds 2", 2592000.0 * 59 / 30},
        {"--fps 10 --seconds 1 --pace 864000", 864000.0 * 9 / 10},
        {"--fps 5 --seconds 0.2", 0.0}, // one frame: the start
    };
    for (const auto& Case : Cases) {
        const TCliResult Run = Cli("render " + Eight + " --out last.png " + Case.Options);
        ASSERT_EQ(Run.Status, 0) << Case.Options << ": " << Run.Err;
        EXPECT_DOUBLE_EQ(SimulatedTime(Run.Out), Case.Time) << Case.Options << ": " << Run.Out;
    }
}

// The PNG has the size asked for, the names and trails drawn, and every
// star visible in its own colour, fitted inside the picture.
TEST_F(RenderCommand, ThePictureShowsEveryStar)
{
    const TCliResult Run = Cli("render " + Eight +
                               " --out eight.png --width 300 --height 240 --seconds 1 --trails --names");
    ASSERT_EQ(Run.Status, 0) << Run.Err;
    const QImage Image(QString::fromStdString(In("eight.png")));
    ASSERT_EQ(Image.size(), QSize(300, 240));
    std::set<QRgb> Colours;
    for (int Y = 1; Y < Image.height() - 1; ++Y)
        for (int X = 1; X < Image.width() - 1; ++X)
            Colours.insert(Image.pixel(X, Y) & 0xffffffu);
    TGSystem System;
    LoadFromXML(System, Eight);
    ASSERT_EQ(System.GetCount(), 3);
    for (std::int32_t I = 0; I < System.GetCount(); ++I) {
        const std::int32_t C = System.GetObject(I)->Color;
        const QRgb Rgb = qRgb(C & 0xff, (C >> 8) & 0xff, (C >> 16) & 0xff) & 0xffffffu;
        EXPECT_TRUE(Colours.count(Rgb)) << System.GetObject(I)->Name;
    }
}

TEST_F(RenderCommand, WhatCannotBeRenderedIsRefusedBeforeAnyStep)
{
    std::ofstream(In("kept.png")) << "mine";
    fs::create_symlink(In("kept.png"), In("link.png"));
    ASSERT_EQ(::mkfifo(In("pipe.png").c_str(), 0644), 0);
    const struct {
        const char* Args;
        int Status;
        const char* Says;
    } Cases[] = {
        {"--out odd.mp4 --width 641", 2, "must be even"},
        {"--out video.avi", 2, ".mp4, .webm or .png"},
        {"--width 640", 2, "no output"},
        {"--out a.mp4 --steps 10", 2, "--steps is an option of run"},
        {"--out a.mp4 --fps 0", 2, "--fps"},
        {"--out a.mp4 --pace -1", 2, "--pace"},
        {"--out link.png", 1, "it is a symbolic link"},
        {"--out pipe.png", 1, "\"pipe.png\": it is not a regular file"},
        {"--out missing/a.png", 1, "missing/a.png"},
    };
    for (const auto& Case : Cases) {
        const TCliResult Run = Cli("render " + Eight + " --save saved.xgs " + Case.Args);
        EXPECT_EQ(Run.Status, Case.Status) << Case.Args;
        EXPECT_NE(Run.Err.find(Case.Says), std::string::npos) << Case.Args << ": " << Run.Err;
        EXPECT_FALSE(fs::exists(In("saved.xgs"))) << Case.Args;
    }
    EXPECT_EQ(ReadText(In("kept.png")), "mine");
}
