// What one picture of the main window costs, with trails on and off, on the
// benchmark's lattice (up to 65,535 bodies, a square lattice of the same
// spacing beyond) fitted into a paint box of the window's start size, names
// shown:
//
//   Locked   what the paint does under the driver's lock: the bodies' picture
//            and, with trails, the copy of every trail
//   Paint    the whole paint of a running window: the part above and the
//            drawing into an offscreen image, as a paint event does it, the
//            view one pixel off the last paint's, so every paint draws anew
//   Kept     the same for a paused window: the picture as the last paint's,
//            whose pixels the paint box kept
//
// Every trail is full: each body has gone round most of a circle, one sample
// at a time, as many samples as the recorder keeps at that body count (none
// above half a million bodies).
#include <benchmark/benchmark.h>

#include "simulator/DrawSystem.h"
#include "simulator/FitView.h"
#include "engine/GSystem.h"
#include "simulator/KeptPicture.h"
#include "shared/Scenes.h"
#include "engine/TrailRecorder.h"
#include "simulator/View.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <memory>
#include <string>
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

// Beyond the generators' limit: a square lattice at the benchmark's spacing,
// named as the generators name bodies.
void CreateLattice(TGSystem& System, std::int64_t Count)
{
    const auto Side = static_cast<std::int64_t>(std::ceil(std::sqrt(static_cast<double>(Count))));
    System.Objects.Reserve(static_cast<std::int32_t>(Count));
    for (std::int64_t I = 0; I < Count; ++I) {
        PMasseObjekt Body = NewObject();
        Body->Name.assign(1, 'M');
        Body->Name += std::to_string(I);
        Body->Color = 0xFFFFFF;
        Body->Mass = BenchMass;
        Body->Diameter = BenchDiameter;
        Body->PosX = static_cast<double>(I % Side - Side / 2) * BenchSpacing;
        Body->PosY = static_cast<double>(I / Side - Side / 2) * BenchSpacing;
        System.Objects.Add(Body);
    }
}

std::unique_ptr<TScene> MakeScene(std::int64_t Count)
{
    auto Scene = std::make_unique<TScene>();
    if (Count <= 65535)
        CreateBenchCube(Scene->System, static_cast<std::uint16_t>(Count));
    else
        CreateLattice(Scene->System, Count);
    FitView(Scene->System, Scene->View, Width, Height);
    Scene->Trails.SetRecording(true);
    Scene->Trails.Follow(Scene->System.Objects);
    const std::int32_t Samples = Scene->Trails.Capacity() + 1;
    std::vector<TTrailPoint> Centres;
    Centres.reserve(static_cast<std::size_t>(Scene->System.GetCount()));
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
void TakeLocked(TScene& Scene, bool Trails, TPicture& Picture)
{
    TakePicture(Scene.System, Width, Height, Scene.View, true, Picture);
    if (Trails)
        Scene.Trails.TakeCopy(Scene.System.Objects, Scene.Copy);
}

void Locked(benchmark::State& State)
{
    const auto Scene = MakeScene(State.range(0));
    const bool Trails = State.range(1) != 0;
    TPicture Picture;
    for (auto _ : State) {
        TakeLocked(*Scene, Trails, Picture);
        benchmark::DoNotOptimize(Picture.Bodies.data());
    }
    State.counters["trail points"] = static_cast<double>(Scene->Copy.Points.size());
}

// Paints as the paint box does, Moving the view by a pixel between paints or not.
void Paints(benchmark::State& State, bool Moving)
{
    const auto Scene = MakeScene(State.range(0));
    const bool Trails = State.range(1) != 0;
    // The window's backing store, and the paint box's kept pixels.
    QImage Image(Width, Height, QImage::Format_ARGB32_Premultiplied);
    TKeptPicture Kept;
    TPicture Picture;
    QFont Font;
    Font.setPointSize(8);
    const auto PaintOnce = [&] {
        if (Moving)
            Scene->View.OffsetX ^= 1;
        TakeLocked(*Scene, Trails, Picture);
        QPainter Canvas(&Image);
        Canvas.setFont(Font);
        Kept.Draw(Canvas, Width, Height, Picture, Trails ? &Scene->Copy : nullptr);
    };
    // A window that has painted before: the memory of the picture, the
    // trails' copy and the kept pixels is laid out.
    PaintOnce();
    PaintOnce();
    const std::uint64_t RendersBefore = Kept.Renders();
    std::int64_t Paints = 0;
    for (auto _ : State) {
        PaintOnce();
        ++Paints;
    }
    State.counters["drawn"] = static_cast<double>(Kept.Renders() - RendersBefore) / static_cast<double>(Paints);
    State.counters["bodies shown"] = static_cast<double>(Picture.Bodies.size());
    State.counters["trail points"] = static_cast<double>(Scene->Copy.Points.size());
    State.counters["samples per body"] = Scene->Trails.Capacity();
}

void Paint(benchmark::State& State)
{
    Paints(State, true);
}

void Kept(benchmark::State& State)
{
    Paints(State, false);
}

void Arguments(benchmark::internal::Benchmark* Bench)
{
    Bench->ArgNames({"bodies", "trails"});
    for (std::int64_t Bodies : {1000, 65535})
        for (std::int64_t Trails : {0, 1})
            Bench->Args({Bodies, Trails});
    // The paused lattice a person watches with names on.
    Bench->Args({6400, 0});
    Bench->Args({1000000, 0});
    Bench->Unit(benchmark::kMillisecond);
}

BENCHMARK(Locked)->Apply(Arguments);
BENCHMARK(Paint)->Apply(Arguments);
BENCHMARK(Kept)->Apply(Arguments);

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
