// The trail recorder against real systems: how much it keeps, that a trail
// stays with its body through merges and deletions, what drops it, and that
// copying for a picture never changes what is recorded.
#include <gtest/gtest.h>

#include "engine/GSystem.h"
#include "tests/common/MakeBody.h"
#include "tests/common/TestScenes.h"
#include "engine/TrailRecorder.h"
#include "engine/UndoHistory.h"

#include <cstring>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>
#include <vector>

namespace {

// Body Index's trail, oldest sample first.
std::vector<TTrailPoint> TrailOf(const TTrailRecorder& Trails, std::int32_t Index)
{
    std::vector<TTrailPoint> Points;
    for (std::int32_t Age = Trails.Length(Index); Age-- > 0;)
        Points.push_back(Trails.Point(Index, Age));
    return Points;
}

bool SamePoints(const std::vector<TTrailPoint>& A, const std::vector<TTrailPoint>& B)
{
    return A.size() == B.size() && (A.empty() || std::memcmp(A.data(), B.data(), A.size() * sizeof(TTrailPoint)) == 0);
}

void AddBody(TGSystem& System, const char* Name, double Mass, double Diameter, double X, double SpeedX = 0.0)
{
    ASSERT_TRUE(System.AddObject(MakeBody(Name, Mass, Diameter, X, 0.0, SpeedX, 0.0)));
}

} // namespace

// A sun at rest and a planet far lighter on a circular orbit of period
// 2 pi R / V around it.
std::unique_ptr<TGSystem> Orbit(double R, double V)
{
    auto System = std::make_unique<TGSystem>();
    const double Sun = V * V * R / GravityConstant;
    EXPECT_TRUE(System->AddObject(MakeBody("Sonne", Sun, 1.0, 0.0, 0.0)));
    EXPECT_TRUE(System->AddObject(MakeBody("Planet", Sun * 1e-12, 1.0, R, 0.0, 0.0, V)));
    return System;
}

// One sample per stretch of simulated time, however many steps it takes:
// a step that ends before the next sample is due samples nothing.
TEST(TrailRecorder, SamplesFollowSimulatedTimeNotSteps)
{
    auto System = Orbit(1e11, 3e4);
    TTrailRecorder Trails;
    for (int Step = 0; Step < 100; ++Step)
        Trails.AfterStep(System->Objects, Step * 1e5);
    EXPECT_EQ(Trails.Bytes(), 0u); // nothing while off

    Trails.SetRecording(true);
    std::vector<double> Scratch;
    const double Interval = TTrailRecorder::SampleInterval(System->Objects, Scratch);
    ASSERT_GT(Interval, 0.0);
    const int Steps[] = {2, 10, 1000}; // steps per interval
    for (const int PerInterval : Steps) {
        System->Objects.FreeAll(); // a new list starts the count afresh
        auto Fresh = Orbit(1e11, 3e4);
        for (std::int32_t I = 0; I < Fresh->GetCount(); ++I)
            System->Objects.Add(CopyObject(*Fresh->GetObject(I)));
        // Five intervals and a bit, at any step: a sample at the first step
        // and one per interval after it.
        const int Total = 5 * PerInterval + PerInterval / 2;
        // (Steps a hair longer, so that rounding never leaves one short.)
        for (int Step = 1; Step <= Total; ++Step)
            Trails.AfterStep(System->Objects, Step * (Interval / PerInterval) * (1.0 + 1e-9));
        Trails.Follow(System->Objects);
        EXPECT_EQ(Trails.Length(1), 6) << PerInterval << " steps per interval";
    }
    // The time going back (an undo) samples at once and counts from there.
    System->Objects[1]->PosX = 42.0;
    Trails.AfterStep(System->Objects, 0.0);
    EXPECT_EQ(Trails.Point(1, 0).X, 42.0);

    // Off again: nothing kept, nothing held.
    Trails.SetRecording(false);
    EXPECT_EQ(Trails.Bytes(), 0u);
    TTrailCopy Copy;
    Trails.TakeCopy(System->Objects, Copy);
    EXPECT_TRUE(Copy.Ends.empty());
}

// The interval follows the motion, not the scale: a trail of SamplesPerBody
// samples spans one turn of an orbit of any size and speed; bodies at rest
// without forces give none, and are looked at again after a few steps.
TEST(TrailRecorder, TheIntervalIsATurnOverTheSamples)
{
    struct TCase {
        double R, V;
    };
    const TCase Cases[] = {{5.8e10, 4.7e4}, {1.5e11, 3e4}, {1e20, 2e5}, {0.01, 1e-3}};
    std::vector<double> Scratch;
    for (const TCase& Case : Cases) {
        auto System = Orbit(Case.R, Case.V);
        const double Period = 2.0 * 3.14159265358979323846 * Case.R / Case.V;
        const double Interval = TTrailRecorder::SampleInterval(System->Objects, Scratch);
        EXPECT_NEAR(Interval * TTrailRecorder::SamplesPerBody / Period, 1.0, 1e-6) << Case.R;
    }
    auto Still = WindowCube(8);
    for (std::int32_t I = 0; I < Still->GetCount(); ++I)
        Still->Objects[I]->ForceX = Still->Objects[I]->ForceY = 0.0;
    EXPECT_EQ(TTrailRecorder::SampleInterval(Still->Objects, Scratch), std::numeric_limits<double>::infinity());
    TTrailRecorder Trails;
    Trails.SetRecording(true);
    for (int Step = 0; Step < 2 * TTrailRecorder::StepsWithoutScale + 1; ++Step)
        Trails.AfterStep(Still->Objects, Step * 1.0);
    Trails.Follow(Still->Objects);
    EXPECT_EQ(Trails.Length(0), 3);
}

// A body keeps its newest SamplesPerBody positions; many bodies share
// SampleBudget, down to MinSamples each.
TEST(TrailRecorder, BoundedPerBodyAndInTotal)
{
    struct TCase {
        std::uint16_t Bodies;
        std::int32_t Capacity;
    };
    const TCase Cases[] = {
        {1, TTrailRecorder::SamplesPerBody},
        {2048, TTrailRecorder::SamplesPerBody},
        {2049, 255},
        {65535, 8},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Bodies);
        TGSystem System;
        CreateBenchCube(System, Case.Bodies);
        TTrailRecorder Trails;
        Trails.SetRecording(true);
        const int Samples = Case.Capacity + 5;
        for (int K = 0; K < Samples; ++K) {
            System.Objects[0]->PosX = K;
            Trails.Sample(System.Objects);
        }
        EXPECT_EQ(Trails.Capacity(), Case.Capacity);
        EXPECT_EQ(Trails.Length(0), Case.Capacity);
        EXPECT_EQ(Trails.Length(Case.Bodies - 1), Case.Capacity);
        // The newest ones are kept.
        EXPECT_EQ(Trails.Point(0, 0).X, Samples - 1);
        EXPECT_EQ(Trails.Point(0, Case.Capacity - 1).X, Samples - Case.Capacity);
        // Positions within the budget, bookkeeping of a few words per body besides.
        const std::size_t Limit = TTrailRecorder::SampleBudget * sizeof(TTrailPoint) + std::size_t{Case.Bodies} * 64 +
                                  4096;
        EXPECT_LE(Trails.Bytes(), Limit);
        TTrailCopy Copy;
        Trails.TakeCopy(System.Objects, Copy);
        EXPECT_EQ(Copy.Ends.size(), Case.Bodies);
        EXPECT_EQ(Copy.Points.size(), std::size_t{Case.Bodies} * (Case.Capacity + 1));
        if (Case.Bodies == 65535)
            std::cout << "trails at 65535 bodies: " << Case.Capacity << " samples each, recorder " << Trails.Bytes()
                      << " bytes, copy "
                      << Copy.Points.capacity() * sizeof(TTrailPoint) +
                             (Copy.Ends.capacity() + Copy.Colors.capacity()) * sizeof(std::int32_t)
                      << " bytes\n";
    }
}

// Bodies ahead of a merge, the survivor and the bodies behind it keep their
// trails; the absorbed body's trail goes.
TEST(TrailRecorder, TheSurvivorOfAMergeKeepsItsTrail)
{
    TGSystem System;
    AddBody(System, "Fern", 1e20, 1e6, -1e12);
    AddBody(System, "A", 1e20, 1e6, 0.0, 1000.0);
    AddBody(System, "B", 1e24, 1e6, 1e7);
    AddBody(System, "Hinten", 1e20, 1e6, 1e12);
    const PMasseObjekt A = System.Objects[1];
    const PMasseObjekt Behind = System.Objects[3];
    TTrailRecorder Trails;
    Trails.SetRecording(true);
    std::vector<TTrailPoint> TrailA, TrailBehind, TrailFar;
    int Steps = 0;
    while (System.GetCount() == 4 && Steps < 10000) {
        TrailFar = TrailOf(Trails, 0);
        TrailA = TrailOf(Trails, 1);
        TrailBehind = TrailOf(Trails, 3);
        System.CalcStep(100.0);
        Trails.Sample(System.Objects);
        ++Steps;
    }
    ASSERT_EQ(System.GetCount(), 3);
    ASSERT_GT(TrailA.size(), 10u);
    ASSERT_EQ(System.Objects[1], A); // the lower index survives
    ASSERT_EQ(System.Objects[2], Behind);
    TrailFar.push_back({System.Objects[0]->PosX, System.Objects[0]->PosY});
    TrailA.push_back({A->PosX, A->PosY});
    TrailBehind.push_back({Behind->PosX, Behind->PosY});
    EXPECT_TRUE(SamePoints(TrailOf(Trails, 0), TrailFar));
    EXPECT_TRUE(SamePoints(TrailOf(Trails, 1), TrailA));
    EXPECT_TRUE(SamePoints(TrailOf(Trails, 2), TrailBehind));
}

// A body deleted or added by hand: the others keep their trails, a new
// body starts without one.
TEST(TrailRecorder, FollowsBodiesDeletedAndAddedByHand)
{
    auto System = WindowCube(5);
    TTrailRecorder Trails;
    Trails.SetRecording(true);
    for (int K = 0; K < 4; ++K) {
        for (std::int32_t I = 0; I < System->GetCount(); ++I)
            System->Objects[I]->PosX = 10.0 * I + K;
        Trails.Sample(System->Objects);
    }
    const std::vector<TTrailPoint> Third = TrailOf(Trails, 2);
    const PMasseObjekt Gone = System->Objects[1];
    System->Objects.Delete(1);
    FreeObject(Gone);
    Trails.Follow(System->Objects);
    EXPECT_TRUE(SamePoints(TrailOf(Trails, 1), Third));
    ASSERT_TRUE(System->AddObject(MakeBody("Neu", 1.0, 1.0)));
    Trails.Follow(System->Objects);
    EXPECT_EQ(Trails.Length(4), 0);
    EXPECT_TRUE(SamePoints(TrailOf(Trails, 1), Third));
    // Thrown in beyond the spare slots: the storage grows and keeps every trail.
    for (int K = 0; K < 40; ++K)
        ASSERT_TRUE(System->AddObject(MakeBody("Neu", 1.0, 1.0)));
    Trails.Sample(System->Objects);
    std::vector<TTrailPoint> Grown = Third;
    Grown.push_back({System->Objects[1]->PosX, System->Objects[1]->PosY});
    EXPECT_TRUE(SamePoints(TrailOf(Trails, 1), Grown));
    EXPECT_EQ(Trails.Length(44), 1);
}

// Whatever replaces the whole list drops every trail, even when the new
// records land at the old addresses.
TEST(TrailRecorder, AReplacedListDropsEveryTrail)
{
    const std::pair<const char*, std::function<void(TGSystem&, const TBodySnapshot&)>> Actions[] = {
        {"reset", [](TGSystem& S, const TBodySnapshot&) { S.RestoreBackup(); }},
        {"cube", [](TGSystem& S, const TBodySnapshot&) { MakeWindowCube(S, 6); }},
        {"spiral", [](TGSystem& S, const TBodySnapshot&) { MakeWindowSpiral(S, 6); }},
        {"undo", [](TGSystem& S, const TBodySnapshot& Before) { RestoreSnapshot(S, Before); }},
    };
    for (const auto& [Name, Action] : Actions) {
        SCOPED_TRACE(Name);
        auto System = WindowCube(6);
        System->SaveBackup();
        const TBodySnapshot Before = TakeSnapshot(*System);
        TTrailRecorder Trails;
        Trails.SetRecording(true);
        Trails.Sample(System->Objects);
        Trails.Sample(System->Objects);
        Action(*System, Before);
        TTrailCopy Copy;
        Trails.TakeCopy(System->Objects, Copy);
        EXPECT_TRUE(Copy.Ends.empty());
        for (std::int32_t I = 0; I < System->GetCount(); ++I)
            EXPECT_EQ(Trails.Length(I), 0);
        // And records again from there.
        Trails.Sample(System->Objects);
        EXPECT_EQ(Trails.Length(0), 1);
    }
}

// Pictures taken after every step or never: the same trails.
TEST(TrailRecorder, CopiesForPicturesChangeNothing)
{
    auto Painted = WindowCube(40);
    auto Unpainted = WindowCube(40);
    TTrailRecorder PaintedTrails, UnpaintedTrails;
    PaintedTrails.SetRecording(true);
    UnpaintedTrails.SetRecording(true);
    TTrailCopy Copy;
    const int Steps = 640 / SlowBuildDivisor;
    for (int Step = 0; Step < Steps; ++Step) {
        Painted->CalcStep(3600.0);
        PaintedTrails.AfterStep(Painted->Objects, Step * 3600.0);
        PaintedTrails.TakeCopy(Painted->Objects, Copy);
        Unpainted->CalcStep(3600.0);
        UnpaintedTrails.AfterStep(Unpainted->Objects, Step * 3600.0);
    }
    ASSERT_LT(Painted->GetCount(), 40); // merges happened on the way
    TTrailCopy Other;
    PaintedTrails.TakeCopy(Painted->Objects, Copy);
    UnpaintedTrails.TakeCopy(Unpainted->Objects, Other);
    EXPECT_EQ(Copy.Ends, Other.Ends);
    EXPECT_EQ(Copy.Colors, Other.Colors);
    EXPECT_TRUE(SamePoints(Copy.Points, Other.Points));
    EXPECT_EQ(Copy.Ends.back(), static_cast<std::int32_t>(Copy.Points.size()));
}

// The same run from a reset gives the same trails, however many steps ran
// before it.
TEST(TrailRecorder, SamplesCountFromTheFirstStepOnANewList)
{
    TTrailCopy Runs[2];
    for (int Run = 0; Run < 2; ++Run) {
        auto System = WindowCube(10);
        System->SaveBackup();
        TTrailRecorder Trails;
        Trails.SetRecording(true);
        for (int Step = 0; Step < 13 + 7 * Run; ++Step) {
            System->CalcStep(60.0);
            Trails.AfterStep(System->Objects, (Step + 1) * 60.0);
        }
        System->RestoreBackup(); // and the time back to 0
        for (int Step = 0; Step < 2000; ++Step) {
            System->CalcStep(60.0);
            Trails.AfterStep(System->Objects, (Step + 1) * 60.0);
        }
        Trails.TakeCopy(System->Objects, Runs[Run]);
        EXPECT_GT(Trails.Length(0), 2);
    }
    EXPECT_EQ(Runs[0].Ends, Runs[1].Ends);
    EXPECT_TRUE(SamePoints(Runs[0].Points, Runs[1].Points));
}
