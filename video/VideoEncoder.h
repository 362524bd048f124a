// A video file made of equal-sized pictures at a steady frame rate, encoded
// with FFmpeg's libraries: H.264 in MP4 or VP9 in WebM, chosen by the file's
// ending. No thread of its own: TVideoRecorder runs it on one.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

enum class TVideoKind { Mp4, WebM };

// .mp4 or .webm at the end of Path (any case), or nothing for another ending.
bool VideoKindOf(const std::string& Path, TVideoKind& Kind);
// Whether this machine's libavcodec has the encoder Kind needs.
bool CanEncode(TVideoKind Kind);
// The kind a recording takes where the user does not choose: H.264 in MP4
// where the encoder is there, else VP9 in WebM.
TVideoKind PreferredVideoKind();
// ".mp4" or ".webm".
const char* VideoEnding(TVideoKind Kind);

class TVideoEncoder {
public:
    // Creates Path (never through a symbolic link, only as a regular file)
    // for Width x Height pictures (both even) at Fps frames a second,
    // encoded by Threads threads of the encoder's own (0: as many as it
    // likes, for a batch render; the window's recording takes one, so that
    // it leaves the processors to the simulation's threads).
    // Throws std::runtime_error naming the file and the reason.
    TVideoEncoder(const std::string& Path, int Width, int Height, int Fps, int Threads = 1);
    ~TVideoEncoder();
    TVideoEncoder(const TVideoEncoder&) = delete;
    TVideoEncoder& operator=(const TVideoEncoder&) = delete;

    // One picture as 32-bit pixels, blue, green, red and an unused byte in
    // that order (a little-endian RGB32 image), Stride bytes a row; the next
    // frame of the video. Throws std::runtime_error when it cannot be written.
    void Add(const std::uint8_t* Pixels, int Stride);
    // Writes what the encoder still holds and closes the file; a video not
    // finished is unreadable. Throws as Add does.
    void Finish();
    std::uint64_t Frames() const { return Count; }

private:
    struct TState;
    void Drain(bool Flushing);
    std::unique_ptr<TState> State;
    std::string Path;
    std::uint64_t Count = 0;
    bool Finished = false;
};
