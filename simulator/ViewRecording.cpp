#include "simulator/ViewRecording.h"

#include <cstring>

TViewRecording::TViewRecording(TSource Source, QObject* Parent) : QObject(Parent), Source(std::move(Source))
{
    Timer.setTimerType(Qt::PreciseTimer);
    connect(&Timer, &QTimer::timeout, this, [this] { Tick(); });
}

TViewRecording::~TViewRecording()
{
    Stop();
}

void TViewRecording::Start(const std::string& Path, QSize Wanted, int FramesPerSecond)
{
    Stop();
    // The encoder takes even sizes only.
    Size = QSize(std::max(2, Wanted.width() & ~1), std::max(2, Wanted.height() & ~1));
    Fps = std::max(1, FramesPerSecond);
    Recorder = std::make_unique<TVideoRecorder>(Path, Size.width(), Size.height(), Fps);
    Slots = Taken = Late = 0;
    Clock.start();
    Timer.start(1000 / Fps);
    Tick(); // the first frame at once
}

std::optional<TVideoOutcome> TViewRecording::Stop()
{
    if (!Recorder)
        return std::nullopt;
    Timer.stop();
    TVideoOutcome Outcome = Recorder->Finish();
    Outcome.Dropped += Late;
    Recorder.reset();
    return Outcome;
}

std::uint64_t TViewRecording::Dropped() const
{
    return Late + (Recorder ? Recorder->Dropped() : 0);
}

void TViewRecording::Tick()
{
    if (!Recorder)
        return;
    // One frame per slot of the frame rate: slots a late tick passed are
    // left out, so the video runs at the pace of the clock.
    const auto Due = static_cast<std::uint64_t>(Clock.nsecsElapsed() / (1'000'000'000LL / Fps)) + 1;
    if (Due <= Slots)
        return;
    Late += Due - Slots - 1;
    Slots = Due;
    const QImage Image = Source(Size).convertToFormat(QImage::Format_RGB32);
    if (Image.size() != Size)
        return;
    TVideoFrame Frame;
    const std::size_t Row = static_cast<std::size_t>(Size.width()) * 4;
    Frame.Pixels.resize(Row * static_cast<std::size_t>(Size.height()));
    for (int Y = 0; Y < Size.height(); ++Y)
        std::memcpy(Frame.Pixels.data() + Row * static_cast<std::size_t>(Y), Image.constScanLine(Y), Row);
    if (Recorder->Offer(std::move(Frame)))
        ++Taken;
}
