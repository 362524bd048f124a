// What kelvara-cli render is asked to draw: the picture's size, the video's
// length and frame rate, the simulated time a second of it shows, and the run
// options of kelvara-cli run for the scenario and its stepping.
#pragma once

#include "tools/CliArgs.h"
#include "tools/RunOptions.h"

#include <cstdint>
#include <string>

struct TRenderOptions {
    std::string Out;      // .mp4, .webm or .png
    bool Picture = false; // a PNG of the last frame
    std::int32_t Width = 640;
    std::int32_t Height = 480;
    std::int32_t Fps = 30;
    double Seconds = 4.0;
    double Pace = 0.0; // simulated seconds per second of video; 0: the file's, else a step a frame
    bool Trails = false;
    bool Names = false;
    TRunOptions Run;
    std::uint64_t Frames() const;
};

// Throws TUsageError for bad or missing arguments and for options of run
// that make no sense in a render (steps, checkpoints, series, MPI).
TRenderOptions ParseRenderOptions(TCliArgs& Args);
