// kelvara-cli render: a run drawn as the window draws it, without a display:
// a video of --seconds at --fps, each frame the scenario advanced by pace /
// fps simulated seconds, or a PNG of the last frame. Qt paints into images
// on its offscreen platform, which needs no X and no Wayland; the encoder
// runs on a thread of its own and the render waits for it only when its
// queue is full, so no frame is left out.
#include "tools/Commands.h"

#include "driver/DriverGuard.h"
#include "simulator/FitView.h"
#include "driver/GSystemThread.h"
#include "files/OpenRegularFile.h"
#include "tools/ProgressLine.h"
#include "render/RenderOptions.h"
#include "tools/RunStart.h"
#include "video/VideoRecorder.h"
#include "simulator/ViewPicture.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>

#include <fcntl.h>
#include <unistd.h>

namespace {

using TClock = std::chrono::steady_clock;

bool ProgressWanted(TProgressMode Mode)
{
    return Mode == TProgressMode::On || (Mode == TProgressMode::Auto && ::isatty(STDERR_FILENO) != 0);
}

// The window's lines less the measured rate, which differs from render to
// render: the picture depends on the run alone.
TStatusSwitches RenderedLines()
{
    TStatusSwitches Show;
    Show.CalcsPerSecond = false;
    Show.Details = false;
    return Show;
}

QStringList LinesOf(const TPublishedBodies& Bodies, const TRunOptions& Run, double Pace)
{
    TStatusValues Values;
    Values.ObjectCount = Bodies.Count;
    Values.TimeStep = Bodies.TimeStep;
    Values.BridgedTime = Pace;
    Values.ElapsedTime = Bodies.Run.ElapsedTime;
    Values.ThreadCount = Run.Threads;
    Values.Method = Run.Integrator;
    Values.Forces = Run.Forces;
    Values.Theta = Run.Theta;
    return StatusLines(Values, RenderedLines());
}

} // namespace

int RenderCommand(TCliArgs& Args)
{
    TRenderOptions Options = ParseRenderOptions(Args);
    // Drawing needs Qt's fonts and painting, not a display: the offscreen
    // platform, whatever the environment names.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes about the missing session (no runtime folder, no screen)
    // are not the render's business; its errors reach the caller as such.
    qInstallMessageHandler([](QtMsgType Type, const QMessageLogContext&, const QString& Message) {
        if (Type == QtCriticalMsg || Type == QtFatalMsg)
            std::fprintf(stderr, "kelvara-cli render: %s\n", qPrintable(Message));
    });
    static int Argc = 1;
    static char Name[] = "kelvara-cli";
    static char* Argv[] = {Name, nullptr};
    QGuiApplication Application(Argc, Argv);

    TRunOptions& Run = Options.Run;
    TStartPoint Start = StartOfRun(Run);
    TakeFileSettings(Run, Start.System->Settings);
    const double FilePace = Start.System->Settings.TimePerSecond;
    // Without a pace of its own: a time step a frame.
    const double Pace = Options.Pace > 0.0 ? Options.Pace : FilePace > 0.0 ? FilePace : Run.TimeStep * Options.Fps;
    const std::int32_t StartCount = Start.System->GetCount();

    // The files first: a name that cannot be written fails before any step.
    std::unique_ptr<TVideoRecorder> Video;
    if (Options.Picture)
        ::close(OpenRegularFile(Options.Out, "picture", O_WRONLY));
    else
        // A batch render: the encoder may take every processor it likes.
        Video = std::make_unique<TVideoRecorder>(Options.Out, Options.Width, Options.Height, Options.Fps, 8, 0);

    TDriverGuard Driver(new TGSystemThread(true, Run.Threads, std::move(Start.System)));
    Driver->TakeRunState(NewRunState(Run));
    if (Options.Trails)
        Driver->SetTrailRecording(true);
    Driver->Republish();

    const std::int32_t Width = Options.Width;
    const std::int32_t Height = Options.Height;
    QImage Image;
    const QFont Font = PictureFont(QGuiApplication::font());
    // As the window fits a loaded example: every body inside, clear of the
    // status lines and the names.
    TView View;
    {
        DrawViewPicture(Image, Width, Height, TPicture{}, nullptr, {}, Font);
        const int LineHeight = QFontMetrics(Font, &Image).height();
        const auto Lines = static_cast<std::int32_t>(LinesOf(*Driver->Published(), Run, Pace).size());
        FitView(*Driver->Published(), View, Width, Height, PictureMargins(Lines, LineHeight, Options.Names));
    }

    const std::uint64_t Frames = Options.Frames();
    TProgressLine Progress(ProgressWanted(Run.Control.Progress), ::isatty(STDERR_FILENO) != 0);
    const auto Begin = TClock::now();
    const double StartTime = Driver->GetElapsedTime();
    for (std::uint64_t Frame = 0; Frame < Frames; ++Frame) {
        if (Frame > 0)
            Driver->RunUntil(StartTime + Pace * static_cast<double>(Frame) / Options.Fps);
        const std::string Error = Driver->LastError();
        if (!Error.empty())
            throw std::runtime_error("a calculation step failed: " + Error);
        const std::shared_ptr<const TPublishedBodies> Bodies = Driver->Published();
        const TPicture Picture = TakePicture(*Bodies, Width, Height, View, Options.Names);
        DrawViewPicture(Image, Width, Height, Picture, Options.Trails ? &Bodies->Trails : nullptr,
                        LinesOf(*Bodies, Run, Pace), Font);
        if (Video) {
            TVideoFrame Pixels;
            Pixels.Pixels.resize(static_cast<std::size_t>(Width) * static_cast<std::size_t>(Height) * 4);
            for (std::int32_t Y = 0; Y < Height; ++Y)
                std::memcpy(Pixels.Pixels.data() + static_cast<std::size_t>(Y) * Width * 4, Image.constScanLine(Y),
                            static_cast<std::size_t>(Width) * 4);
            if (!Video->Add(std::move(Pixels)))
                break;
        }
        const double Seconds = std::chrono::duration<double>(TClock::now() - Begin).count();
        TProgress Shown;
        Shown.Steps = Frame + 1;
        Shown.TotalSteps = Frames;
        Shown.SimulatedTime = Bodies->Run.ElapsedTime;
        Shown.StepsPerSecond = Seconds > 0.0 ? static_cast<double>(Frame + 1) / Seconds : 0.0;
        Shown.Bodies = Bodies->Count;
        Shown.Unit = "frame";
        Progress.Show(Shown, Frame + 1 == Frames);
    }
    Progress.Finish();
    std::uint64_t Written = 1;
    if (Video) {
        const TVideoOutcome Outcome = Video->Finish();
        if (Outcome.Error)
            throw std::runtime_error(*Outcome.Error);
        Written = Outcome.Frames;
    } else {
        WritePngFile(Image, Options.Out);
    }
    const double Seconds = std::chrono::duration<double>(TClock::now() - Begin).count();
    WriteResults(*Driver->System(), Run);
    std::printf("%s: %llu frame%s of %d x %d, bodies %d -> %d, simulated time %.17g s, %.1f frames/s\n",
                Options.Out.c_str(), static_cast<unsigned long long>(Written), Written == 1 ? "" : "s", Width, Height,
                StartCount, Driver->System()->GetCount(), Driver->GetElapsedTime(),
                Seconds > 0.0 ? static_cast<double>(Frames) / Seconds : 0.0);
    return 0;
}
