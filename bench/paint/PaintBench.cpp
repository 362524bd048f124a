// What one picture of the main window costs, with trails on and off, on the
// benchmark's lattice fitted into a paint box of the window's start size:
//
//   Locked   what the paint does under the driver's lock: the bodies' picture
//            and, with trails, the copy of every trail
//   Paint    the whole paint: the part above and the drawing into an
//            offscreen image, as a paint event does it
//
// Every trail is full: each body has gone round most of a circle, one sample
// at a time, as many samples as the recorder keeps at that body count.
#include <benchmark/benchmark.h>

#include "DrawSystem.h"
#include "FitView.h"
#include "GSystem.h"
#include "Scenes.h"
#include "TrailRecorder.h"
#include "View.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <vector>

namespace {

// The paint box of the 640 x 480 main window below its toolbar.
constexpr std::int32_t Width = 640;
constexpr std::int32_t Height = 448;

struct TScene {
    TGSystem System;
    TTrailRecorder Trails;
    TView View;
    TTrailCopy Copy;
};

std::unique_ptr<TScene> MakeScene(std::int64_t Count)
{
    auto Scene = std::make_unique<TScene>();
    CreateBenchCube(Scene->System, static_cast<std::uint16_t>(Count));
    FitView(Scene->System, Scene->View, Width, Height);
    Scene->Trails.SetRecording(true);
    Scene->Trails.Follow(Scene->System.Objects);
    const std::int32_t Samples = Scene->Trails.Capacity() + 1;
    std::vector<TTrailPoint> Centres;
    for (std::int32_t I = 0; I < Scene->System.GetCount(); ++I)
        Centres.push_back({Scene->System.Objects[I]->PosX, Scene->System.Objects[I]->PosY});
    // Circles of three lattice spacings, three quarters round: trails that
    // cross their neighbours', with segments of a pixel or more, so most of
    // them are drawn.
    const double Radius = 3.0 * AstronomicalUnit;
    for (std::int32_t K = 0; K <= Samples; ++K) {
        for (std::int32_t I = 0; I < Scene->System.GetCount(); ++I) {
            const double Angle = 0.37 * I + 4.7 * K / Samples;
            Scene->System.Objects[I]->PosX = Centres[static_cast<std::size_t>(I)].X + Radius * std::cos(Angle);
            Scene->System.Objects[I]->PosY = Centres[static_cast<std::size_t>(I)].Y + Radius * std::sin(Angle);
        }
        Scene->Trails.Sample(Scene->System.Objects);
    }
    return Scene;
}

// The part of a paint that holds the driver's lock.
TPicture TakeLocked(TScene& Scene, bool Trails)
{
    TPicture Picture = TakePicture(Scene.System, Width, Height, Scene.View, true);
    if (Trails)
        Scene.Trails.TakeCopy(Scene.System.Objects, Scene.Copy);
    return Picture;
}

void Locked(benchmark::State& State)
{
    const auto Scene = MakeScene(State.range(0));
    const bool Trails = State.range(1) != 0;
    for (auto _ : State)
        benchmark::DoNotOptimize(TakeLocked(*Scene, Trails));
    State.counters["trail points"] = static_cast<double>(Scene->Copy.Points.size());
}

void Paint(benchmark::State& State)
{
    const auto Scene = MakeScene(State.range(0));
    const bool Trails = State.range(1) != 0;
    QImage Image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : State) {
        const TPicture Picture = TakeLocked(*Scene, Trails);
        QPainter Canvas(&Image);
        DrawPicture(Canvas, Width, Height, Picture, Trails ? &Scene->Copy : nullptr);
    }
    State.counters["trail points"] = static_cast<double>(Scene->Copy.Points.size());
    State.counters["samples per body"] = Scene->Trails.Capacity();
}

void Arguments(benchmark::internal::Benchmark* Bench)
{
    Bench->ArgNames({"bodies", "trails"});
    for (std::int64_t Bodies : {1000, 65535})
        for (std::int64_t Trails : {0, 1})
            Bench->Args({Bodies, Trails});
    Bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(Locked)->Apply(Arguments);
BENCHMARK(Paint)->Apply(Arguments);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Names are drawn in the application's font.
    QGuiApplication Application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
