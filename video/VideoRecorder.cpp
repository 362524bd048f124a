/*
 * Couples callers and one worker thread through a bounded queue, with one mutex and one condition
 * variable. Offer and Add put pictures in and Work takes them out in order, encoding outside the
 * lock so that callers are not held up meanwhile. Finish sets Ending, and the worker empties the
 * queue before it closes the video.
 */
#include "video/VideoRecorder.h"

#include <stdexcept>

TVideoRecorder::TVideoRecorder(const std::string& Path, int Width, int Height, int Fps, std::size_t Queue, int Threads)
    : FrameWidth(Width)
    , FrameHeight(Height)
    , Capacity(Queue > 0 ? Queue : 1)
    , Encoder(Path, Width, Height, Fps, Threads)
    , Thread([this] { Work(); })
{
}

TVideoRecorder::~TVideoRecorder()
{
    Finish();
}

bool TVideoRecorder::Offer(TVideoFrame Frame)
{
    {
        std::lock_guard Lock(Mutex);
        if (Failed || Ending || Waiting.size() >= Capacity) {
            ++DroppedCount;
            return false;
        }
        Waiting.push_back(std::move(Frame));
    }
    // Both the worker and waiting Adds sleep on Changed, so all are woken; a single wake-up might
    // reach the wrong one.
    Changed.notify_all();
    return true;
}

bool TVideoRecorder::Add(TVideoFrame Frame)
{
    {
        std::unique_lock Lock(Mutex);
        Changed.wait(Lock, [&] { return Failed || Waiting.size() < Capacity; });
        if (Failed || Ending)
            return false;
        Waiting.push_back(std::move(Frame));
    }
    Changed.notify_all();
    return true;
}

std::uint64_t TVideoRecorder::Dropped() const
{
    std::lock_guard Lock(Mutex);
    return DroppedCount;
}

void TVideoRecorder::Work()
{
    for (;;) {
        TVideoFrame Frame;
        {
            std::unique_lock Lock(Mutex);
            Changed.wait(Lock, [&] { return Ending || !Waiting.empty(); });
            if (Waiting.empty())
                break;
            Frame = std::move(Waiting.front());
            Waiting.pop_front();
        }
        Changed.notify_all(); // room for an Add that waits
        // Read without the mutex, which is fine because this thread alone writes Failed.
        bool Ok = !Failed;
        if (Ok) {
            try {
                Encoder.Add(Frame.Pixels.data(), FrameWidth * 4);
            } catch (const std::exception& E) {
                std::lock_guard Lock(Mutex);
                Failed = true;
                Error = E.what();
                Waiting.clear();
            }
            Changed.notify_all();
        }
    }
    if (Failed)
        return;
    try {
        Encoder.Finish();
    } catch (const std::exception& E) {
        std::lock_guard Lock(Mutex);
        Failed = true;
        Error = E.what();
    }
}

TVideoOutcome TVideoRecorder::Finish()
{
    // A repeated call, such as the destructor's, gets the stored result instead of joining twice.
    if (Outcome)
        return *Outcome;
    {
        std::lock_guard Lock(Mutex);
        Ending = true;
    }
    Changed.notify_all();
    Thread.join();
    std::lock_guard Lock(Mutex);
    Outcome = TVideoOutcome{Encoder.Frames(), DroppedCount, Error};
    return *Outcome;
}
