// The window's video of its view: a timer of its own takes a picture of the
// view at a steady rate and hands it to the recorder's thread, which
// encodes it. Neither the window nor the simulation waits for the encoder: a
// picture that finds the recorder's queue full, and a tick that came too
// late for its slot, are left out and counted, so the video keeps real time.
#pragma once

#include "video/VideoRecorder.h"

#include <QElapsedTimer>
#include <QImage>
#include <QObject>
#include <QSize>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

class TViewRecording : public QObject {
    Q_OBJECT
public:
    // Source draws the view at the size asked for.
    using TSource = std::function<QImage(QSize)>;
    explicit TViewRecording(TSource Source, QObject* Parent = nullptr);
    ~TViewRecording() override;

    // Starts a video of Size (made even) at Fps frames a second; throws
    // std::runtime_error naming the file when it cannot be written.
    void Start(const std::string& Path, QSize Size, int Fps = 30);
    // Ends the video and says what it holds; nothing when none was running.
    std::optional<TVideoOutcome> Stop();
    bool Recording() const { return Recorder != nullptr; }
    // Of the video in progress: frames handed over, and left out.
    std::uint64_t Frames() const { return Taken; }
    std::uint64_t Dropped() const;

private:
    void Tick();

    const TSource Source;
    QTimer Timer;
    QElapsedTimer Clock;
    std::unique_ptr<TVideoRecorder> Recorder;
    QSize Size;
    int Fps = 30;
    std::uint64_t Slots = 0; // frame slots passed since the start
    std::uint64_t Taken = 0;
    std::uint64_t Late = 0; // slots the timer missed
};
