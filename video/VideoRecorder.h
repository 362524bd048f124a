// A video written on a thread of its own: pictures are handed over into a
// short queue and encoded there, so whoever hands them (the window's timer,
// a batch render) never waits for the encoder unless it chooses to. A
// picture that finds the queue full is dropped and counted.
#pragma once

#include "video/VideoEncoder.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// One picture: 32-bit pixels as TVideoEncoder::Add takes them, rows packed.
struct TVideoFrame {
    std::vector<std::uint8_t> Pixels; // Width * Height * 4 bytes
};

struct TVideoOutcome {
    std::uint64_t Frames = 0;  // in the file
    std::uint64_t Dropped = 0; // found the queue full
    std::optional<std::string> Error;
};

class TVideoRecorder {
public:
    // Opens the video (throws as TVideoEncoder does) and starts the thread.
    // Queue: how many pictures may wait for the encoder; Threads: the
    // encoder's own (TVideoEncoder).
    TVideoRecorder(const std::string& Path, int Width, int Height, int Fps, std::size_t Queue = 8, int Threads = 1);
    // Finishes the video when Finish was not called.
    ~TVideoRecorder();
    TVideoRecorder(const TVideoRecorder&) = delete;
    TVideoRecorder& operator=(const TVideoRecorder&) = delete;

    int Width() const { return FrameWidth; }
    int Height() const { return FrameHeight; }
    // Never waits: false (and the picture dropped and counted) when the
    // queue is full or the encoder has failed.
    bool Offer(TVideoFrame Frame);
    // Waits for room in the queue: every picture reaches the file (a batch
    // render). False when the encoder has failed.
    bool Add(TVideoFrame Frame);
    // Pictures dropped so far.
    std::uint64_t Dropped() const;
    // Encodes what waits, closes the file and ends the thread.
    TVideoOutcome Finish();

private:
    void Work();

    const int FrameWidth;
    const int FrameHeight;
    const std::size_t Capacity;
    TVideoEncoder Encoder;
    mutable std::mutex Mutex;
    std::condition_variable Changed;
    std::deque<TVideoFrame> Waiting;
    bool Ending = false;
    bool Failed = false;
    std::uint64_t DroppedCount = 0;
    std::optional<std::string> Error;
    std::optional<TVideoOutcome> Outcome;
    std::thread Thread;
};
