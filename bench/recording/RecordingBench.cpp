// What recording a video of the view costs the simulation: the driver steps
// the 2,002 bodies of the galaxy collision as fast as it can while the main
// thread either rests or, 30 times a second, draws the view as the window
// does (status lines included) and hands the picture to the recorder, whose
// thread encodes it. The steps per second of the two are compared.
#include "driver/GSystemThread.h"
#include "files/ScenarioReader.h"
#include "simulator/DrawSystem.h"
#include "simulator/FitView.h"
#include "simulator/ViewPicture.h"
#include "video/VideoRecorder.h"

#include <benchmark/benchmark.h>

#include <QGuiApplication>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

namespace {

constexpr int Width = 640;
constexpr int Height = 448; // the paint box at the window's first size
constexpr int Fps = 30;

void Steps(benchmark::State& State)
{
    const bool Recording = State.range(0) != 0;
    const auto Threads = static_cast<std::int32_t>(State.range(1));
    auto System = std::make_unique<TGSystem>();
    LoadFromXML(*System, std::string(KELVARA_DATA_DIR) + "/scenarios/Galaxienkollision.xgs");
    const TScenarioSettings Settings = System->Settings;
    auto* Driver = new TGSystemThread(true, Threads, std::move(System));
    Driver->SetTimeStep(Settings.TimeStep);
    Driver->SetIntegrator(Settings.Integrator);
    Driver->Republish();
    TView View;
    FitView(*Driver->Published(), View, Width, Height);
    const QFont Font = PictureFont(QGuiApplication::font());
    const std::string Path = (std::filesystem::temp_directory_path() / "kelvara-recording-bench.mp4").string();
    std::uint64_t Frames = 0, Dropped = 0;
    double Total = 0.0;
    std::uint64_t AllSteps = 0;
    for (auto _ : State) {
        std::unique_ptr<TVideoRecorder> Video;
        if (Recording)
            Video = std::make_unique<TVideoRecorder>(Path, Width, Height, Fps);
        QImage Image;
        const std::uint64_t Before = Driver->GetStepCount();
        const auto Begin = std::chrono::steady_clock::now();
        Driver->Run();
        for (int Frame = 0; Frame < 2 * Fps; ++Frame) {
            const auto Due = Begin + Frame * std::chrono::microseconds(1'000'000 / Fps);
            std::this_thread::sleep_until(Due);
            if (!Video)
                continue;
            const auto Bodies = Driver->Published();
            const TPicture Picture = TakePicture(*Bodies, Width, Height, View, false);
            TStatusValues Values;
            Values.ObjectCount = Bodies->Count;
            Values.ElapsedTime = Bodies->Run.ElapsedTime;
            DrawViewPicture(Image, Width, Height, Picture, nullptr, StatusLines(Values, {}), Font);
            TVideoFrame Pixels;
            Pixels.Pixels.resize(std::size_t(Width) * Height * 4);
            std::memcpy(Pixels.Pixels.data(), Image.constBits(), Pixels.Pixels.size());
            Video->Offer(std::move(Pixels));
        }
        std::this_thread::sleep_until(Begin + std::chrono::seconds(2));
        Driver->PauseAfterStep();
        const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Begin).count();
        State.SetIterationTime(Seconds);
        Total += Seconds;
        AllSteps += Driver->GetStepCount() - Before;
        if (Video) {
            const TVideoOutcome Outcome = Video->Finish();
            Frames += Outcome.Frames;
            Dropped += Outcome.Dropped;
        }
    }
    State.counters["steps_per_s"] = static_cast<double>(AllSteps) / Total;
    State.counters["frames"] = static_cast<double>(Frames);
    State.counters["dropped"] = static_cast<double>(Dropped);
    const auto Released = Driver->ReleasedLatch();
    Driver->Terminate();
    Released->Wait(std::chrono::seconds(60));
    std::filesystem::remove(Path);
}

// {recording, thread count}: 0 is the window's start, the optimised step.
BENCHMARK(Steps)
    ->ArgNames({"recording", "threads"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 4})
    ->Args({1, 4})
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kSecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
