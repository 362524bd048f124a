/*
 * Takes the options that shape the picture or video in one pass over the arguments and hands the
 * words left over, in their old order, to ParseRunOptions. Checks that need more than one option
 * wait until the pass is over, because options may come in any order. A fault in render's own
 * options is thus reported before one in the run's.
 */
#include "render/RenderOptions.h"

#include "video/VideoEncoder.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <vector>

namespace {

// Far more than a person renders: a typing error.
constexpr std::uint64_t MaxSide = 16384;
constexpr std::uint64_t MaxFps = 240;
constexpr double MaxFrames = 1e7;

// The ending counts in either case, so "A.PNG" is a picture; a bare ".png" with no name before it
// is not.
bool EndsWithPng(const std::string& Path)
{
    std::string Lower = Path;
    std::transform(Lower.begin(), Lower.end(), Lower.begin(), [](unsigned char C) { return std::tolower(C); });
    return Lower.size() > 4 && Lower.compare(Lower.size() - 4, 4, ".png") == 0;
}

} // namespace

std::uint64_t TRenderOptions::Frames() const
{
    // Rounds to the nearest frame: 4 s at 30 frames/s give 120, while 0.01 s give 0.3 and so 0,
    // which the parser refuses.
    return static_cast<std::uint64_t>(std::llround(Seconds * Fps));
}

TRenderOptions ParseRenderOptions(TCliArgs& Args)
{
    TRenderOptions Options;
    std::vector<std::string> Rest;
    bool OutGiven = false;
    while (!Args.AtEnd()) {
        const std::string Arg = Args.Take();
        if (Arg == "--out") {
            Options.Out = Args.TakeText(Arg);
            OutGiven = true;
        } else if (Arg == "--width" || Arg == "--height") {
            const auto Side = static_cast<std::int32_t>(Args.TakeCount(Arg, MaxSide));
            if (Side < 2)
                throw TUsageError(Arg + " needs at least 2 pixels");
            (Arg == "--width" ? Options.Width : Options.Height) = Side;
        } else if (Arg == "--fps") {
            Options.Fps = static_cast<std::int32_t>(Args.TakeCount(Arg, MaxFps));
            if (Options.Fps < 1)
                throw TUsageError("--fps needs at least 1 frame a second");
        } else if (Arg == "--seconds") {
            Options.Seconds = Args.TakeNumber(Arg);
            // The negated comparison refuses NaN as well, which "<= 0.0" would let through.
            if (!(Options.Seconds > 0.0))
                throw TUsageError("--seconds needs a length above 0");
        } else if (Arg == "--pace") {
            Options.Pace = Args.TakeNumber(Arg);
            // An explicit 0 is refused because 0 in Pace stands for "not given".
            if (!(Options.Pace > 0.0))
                throw TUsageError("--pace needs simulated seconds per second above 0");
        } else if (Arg == "--trails") {
            Options.Trails = true;
        } else if (Arg == "--names") {
            Options.Names = true;
        } else if (Arg == "--steps" || Arg == "--until" || Arg == "--checkpoint" || Arg == "--resume" ||
                   Arg == "--every" || Arg == "--every-steps" || Arg == "--every-time" || Arg == "--series" ||
                   Arg == "--mpi") {
            throw TUsageError(Arg + " is an option of run: a render advances by --pace over --seconds");
        } else {
            Rest.push_back(Arg);
        }
    }
    if (!OutGiven)
        throw TUsageError("no output: give --out FILE.mp4, FILE.webm or FILE.png");
    TVideoKind Kind;
    Options.Picture = EndsWithPng(Options.Out);
    if (!Options.Picture && !VideoKindOf(Options.Out, Kind))
        throw TUsageError("--out: the name must end in .mp4, .webm or .png");
    if (!Options.Picture && (Options.Width % 2 != 0 || Options.Height % 2 != 0))
        throw TUsageError("a video's --width and --height must be even");
    // Must come before Frames() is called: it keeps an infinite or huge product away from llround,
    // whose result would then be unspecified.
    if (Options.Seconds * Options.Fps > MaxFrames)
        throw TUsageError("--seconds: more than 10 million frames");
    if (Options.Frames() < 1)
        throw TUsageError("--seconds at --fps makes no frame");
    TCliArgs RunArgs(std::move(Rest));
    Options.Run = ParseRunOptions(RunArgs);
    return Options;
}
