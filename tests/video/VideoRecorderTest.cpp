// Videos written on the recorder's thread: every frame handed over reaches
// the file that a player reads, a full queue drops frames (counted) instead
// of waiting, and names that must not be written are refused.
#include <gtest/gtest.h>

#include "tests/video/VideoProbe.h"
#include "video/VideoRecorder.h"

#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

// A frame of one grey level, so that consecutive frames differ.
TVideoFrame Grey(int Width, int Height, std::uint8_t Level)
{
    return TVideoFrame{std::vector<std::uint8_t>(static_cast<std::size_t>(Width) * Height * 4, Level)};
}

class VideoRecorder : public ::testing::Test {
protected:
    fs::path Dir;
    void SetUp() override
    {
        Dir = fs::temp_directory_path() / ("kelvara-video-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(Dir);
        fs::create_directories(Dir);
    }
    void TearDown() override { fs::remove_all(Dir); }
    std::string In(const std::string& Name) const { return (Dir / Name).string(); }
};

} // namespace

TEST_F(VideoRecorder, EveryFrameAddedIsInTheFile)
{
    for (const TVideoKind Kind : {TVideoKind::Mp4, TVideoKind::WebM}) {
        if (!CanEncode(Kind))
            continue;
        const std::string Path = In(std::string("added") + VideoEnding(Kind));
        TVideoRecorder Recorder(Path, 64, 48, 30, 2);
        for (int Frame = 0; Frame < 45; ++Frame)
            ASSERT_TRUE(Recorder.Add(Grey(64, 48, static_cast<std::uint8_t>(Frame * 5))));
        const TVideoOutcome Outcome = Recorder.Finish();
        ASSERT_FALSE(Outcome.Error) << *Outcome.Error;
        EXPECT_EQ(Outcome.Frames, 45u);
        EXPECT_EQ(Outcome.Dropped, 0u);
        EXPECT_EQ(ProbeVideo(Path), std::string(Kind == TVideoKind::Mp4 ? "h264" : "vp9") + ",64,48,45");
    }
    EXPECT_TRUE(CanEncode(PreferredVideoKind()));
}

// Offered faster than the encoder takes them, into a queue of one: some
// are dropped, none waits, and the file holds exactly the ones taken.
TEST_F(VideoRecorder, AFullQueueDropsAndCountsInsteadOfWaiting)
{
    const std::string Path = In(std::string("offered") + VideoEnding(PreferredVideoKind()));
    TVideoRecorder Recorder(Path, 640, 480, 30, 1);
    int Taken = 0;
    const int Offered = 200;
    // Made before, so that an offer costs a copy (making one is slower than
    // encoding one in an instrumented build), and of noise, which the
    // encoder cannot pass over as it passes over a plain grey.
    const auto Noise = [](std::uint32_t Seed) {
        TVideoFrame Frame = Grey(640, 480, 0);
        for (std::uint8_t& Byte : Frame.Pixels) {
            Seed = Seed * 1664525u + 1013904223u;
            Byte = static_cast<std::uint8_t>(Seed >> 24);
        }
        return Frame;
    };
    const TVideoFrame Made[] = {Noise(1), Noise(2)};
    for (int Frame = 0; Frame < Offered; ++Frame)
        Taken += Recorder.Offer(Made[Frame % 2]) ? 1 : 0;
    const TVideoOutcome Outcome = Recorder.Finish();
    ASSERT_FALSE(Outcome.Error) << *Outcome.Error;
    EXPECT_GT(Outcome.Dropped, 0u);
    EXPECT_EQ(Outcome.Frames, static_cast<std::uint64_t>(Taken));
    EXPECT_EQ(Outcome.Frames + Outcome.Dropped, static_cast<std::uint64_t>(Offered));
    std::string Frames = ",";
    Frames += std::to_string(Taken);
    EXPECT_NE(ProbeVideo(Path).find(Frames), std::string::npos) << ProbeVideo(Path);
}

TEST_F(VideoRecorder, NamesThatMustNotBeWrittenAreRefused)
{
    std::ofstream(In("kept.mp4")) << "not a video";
    fs::create_symlink(In("kept.mp4"), In("link.mp4"));
    fs::create_directory(In("folder.mp4"));
    ASSERT_EQ(::mkfifo(In("pipe.mp4").c_str(), 0644), 0);
    const struct {
        std::string Path;
        int Width;
        const char* Says;
    } Cases[] = {
        {In("link.mp4"), 64, "it is a symbolic link"},         {In("folder.mp4"), 64, "folder.mp4"},
        {In("pipe.mp4"), 64, "it is not a regular file"},      {In("odd.mp4"), 63, "even"},
        {In("video.avi"), 64, "neither in .mp4 nor in .webm"},
    };
    for (const auto& Case : Cases) {
        try {
            TVideoRecorder Recorder(Case.Path, Case.Width, 48, 30);
            ADD_FAILURE() << Case.Path << " was opened";
        } catch (const std::runtime_error& Error) {
            EXPECT_NE(std::string(Error.what()).find(Case.Says), std::string::npos) << Error.what();
        }
    }
    std::ifstream Kept(In("kept.mp4"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(Kept), {}), "not a video");
}
