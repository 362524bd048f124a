// The vector step and the vector force ranges against the plain loops, bit for
// bit, on every vector unit this machine has (AVX-512, AVX2, SSE4, SSSE3 and
// scalar code, forced one after another through Highway's target mask), at
// every width, with the instructions' and the fused forms' square roots and
// divisions.
#include <gtest/gtest.h>

#include "engine/GravityKernels.h"
#include "engine/GravityReference.h"
#include "tests/common/SameBodies.h"
#include "tests/common/TestScenes.h"

#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

// Name + number (built in two steps: GCC 12 warns wrongly about operator+ here).
std::string Numbered(const char* Prefix, int Number)
{
    std::string Name = Prefix;
    Name += std::to_string(Number);
    return Name;
}

using TMaker = std::function<std::unique_ptr<TGSystem>()>;

// One of the shared scenes (TestScenes.h) of Count bodies. Sanitizer builds
// (SlowBuild) check the vector code on the best unit and on scalar code only,
// at one width and form, with fewer slice layouts.
TMaker Scene(std::unique_ptr<TGSystem> (*Make)(std::uint16_t), std::uint16_t Count)
{
    return [Make, Count] { return Make(Count); };
}

// Pairs of bodies on one point that do not touch (negative diameters), a pair
// whose squared distance underflows to 0, and a few ordinary bodies between
// them: Attract adds no force for the pairs on one point.
TMaker SharedPoints(std::uint16_t Pairs)
{
    return [Pairs] {
        auto S = std::make_unique<TGSystem>();
        for (int K = 0; K < Pairs; ++K) {
            const double X = 1e9 * K;
            S->AddObject(MakeBody(Numbered("P", K), 1e24 + K, -1e8, X, -X, 0.0, 10.0));
            S->AddObject(MakeBody(Numbered("O", K), 3e23, 1e7, X + 4e8, 2e9, -5.0, 0.0));
            S->AddObject(MakeBody(Numbered("Q", K), 2e24, -1e8, X, -X, 1.0, 0.0));
        }
        S->AddObject(MakeBody("U", 1e20, -1.0, -7e9, 1e-170, 0.0, 0.0));
        S->AddObject(MakeBody("V", 1e20, -1.0, -7e9, 0.0, 0.0, 0.0));
        return S;
    };
}

// Forces that overflow: infinite and NaN sums must come out alike too.
TMaker Overflowing()
{
    return [] {
        auto S = std::make_unique<TGSystem>();
        for (int K = 0; K < 11; ++K)
            S->AddObject(MakeBody(Numbered("H", K), K % 3 == 0 ? 1e300 : 1e20, 1.0, 1e3 * K, 7.0 * K));
        S->AddObject(MakeBody("Z", 1e300, -5.0, 0.0, 0.0));
        return S;
    };
}

// A scene with softening: every pair's squared distance gains Epsilon^2
// in every kernel and in the plain loop alike.
TMaker Softened(TMaker Make, double Epsilon)
{
    return [Make, Epsilon] {
        auto S = Make();
        S->SetSoftening(Epsilon);
        return S;
    };
}

struct TScenario {
    std::string Label;
    TMaker Make;
    int Steps;
    double TimeStep;
};

std::vector<TScenario> Scenarios()
{
    std::vector<TScenario> List;
    for (std::uint16_t N : {1, 2, 3, 7, 17, 65, 401})
        List.push_back({Numbered("benchCube", N), Scene(BenchCube, N), N > 100 ? 3 : 20, 1.0});
    List.push_back({"benchCubeFastTime65", Scene(BenchCube, 65), 30, 1e6});
    List.push_back({"windowCube100", Scene(WindowCube, 100), 200, 60.0});
    List.push_back({"spiral65", Scene(WindowSpiral, 65), 1000, 1.0});
    List.push_back({"spiral150Fast", Scene(WindowSpiral, 150), 300, 60.0});
    List.push_back({"allOnOnePoint",
                    [] {
                        auto S = std::make_unique<TGSystem>();
                        S->CreateCube(23, 0.0, 1.0, 2.0, 1.0, 1.0);
                        return S;
                    },
                    5, 1.0});
    List.push_back({"sharedPoints", SharedPoints(7), 10, 100.0});
    List.push_back({"crowd", Scene(Crowd, 157), 60, 600.0});
    List.push_back({"overflowing", Overflowing(), 3, 1.0});
    // Softening lengths near the spacing, so that it changes every pull and
    // which bodies touch.
    List.push_back({"softWindowCube100", Softened(Scene(WindowCube, 100), 3e9), 200, 60.0});
    List.push_back({"softSpiral150Fast", Softened(Scene(WindowSpiral, 150), 1e9), 300, 60.0});
    List.push_back({"softSharedPoints", Softened(SharedPoints(7), 1e8), 10, 100.0});
    return List;
}

// MergePartner as a list index (-1 for none), so two systems can be compared.
std::vector<int> PartnerIndexes(const TGSystem& S)
{
    std::vector<int> Out;
    for (std::int32_t I = 0; I < S.GetCount(); ++I) {
        const PMasseObjekt P = S.GetObject(I)->MergePartner;
        Out.push_back(P == nullptr ? -1 : S.Objects.IndexOf(P));
    }
    return Out;
}

const struct {
    std::int64_t Target;
    const char* Name;
} Units[] = {{HWY_AVX3, "AVX3"}, {HWY_AVX2, "AVX2"}, {HWY_SSE4, "SSE4"}, {HWY_SSSE3, "SSSE3"}, {HWY_SCALAR, "SCALAR"}};

struct TCase {
    std::int64_t Target;
    std::string UnitName;
    std::int32_t Lanes; // the most doubles a vector holds
    TKernelDivision Division;
    TScenario Scenario;
};

const char* DivisionName(TKernelDivision Division)
{
    return Division == TKernelDivision::Fused ? "Fused" : "Hardware";
}

void PrintTo(const TCase& C, std::ostream* Out)
{
    *Out << C.UnitName << " x" << C.Lanes << " " << DivisionName(C.Division) << " " << C.Scenario.Label;
}

// The forms of the unit Target: the fused ones only with fused multiply-add.
std::vector<TKernelDivision> Divisions(std::int64_t Target)
{
    if (Target == HWY_AVX3 || Target == HWY_AVX3_DL || Target == HWY_AVX2)
        return {TKernelDivision::Hardware, TKernelDivision::Fused};
    return {TKernelDivision::Hardware};
}

// Every width the unit Target has: 8 doubles only on the 512-bit units.
std::vector<std::int32_t> Widths(std::int64_t Target)
{
    if (Target == HWY_AVX3 || Target == HWY_AVX3_DL)
        return {4, 8};
    return {4};
}

std::vector<TCase> Cases()
{
    hwy::SetSupportedTargetsForTest(0);
    const std::int64_t Available = hwy::SupportedTargets();
    std::vector<TCase> List;
    bool First = true;
    for (const auto& U : Units) {
        if ((Available & U.Target) == 0 && U.Target != HWY_SCALAR)
            continue;
        if (SlowBuild && !First && U.Target != HWY_SCALAR)
            continue;
        First = false;
        for (const std::int32_t Lanes : Widths(U.Target)) {
            if (SlowBuild && Lanes != Widths(U.Target).back())
                continue;
            for (const TKernelDivision Division : Divisions(U.Target)) {
                // Sanitizer builds: one form a unit, the fused one where there
                // is one (the staging around it is the same for both forms).
                if (SlowBuild && Division != Divisions(U.Target).back())
                    continue;
                for (const TScenario& S : Scenarios())
                    List.push_back({U.Target, U.Name, Lanes, Division, S});
            }
        }
    }
    return List;
}

class FastGravity : public ::testing::TestWithParam<TCase> {
protected:
    void SetUp() override
    {
        SetGravityReference(false);
        hwy::SetSupportedTargetsForTest(GetParam().Target);
        ASSERT_EQ(std::string(KernelTargetName()), GetParam().UnitName) << "the unit could not be forced";
        SetKernelLanes(GetParam().Lanes);
        SetKernelDivision(GetParam().Division);
        ASSERT_EQ(KernelLanes(), std::min(GetParam().Lanes, UnitLanes(GetParam().Target)));
        ASSERT_EQ(KernelDivision(), GetParam().Division);
    }
    void TearDown() override
    {
        hwy::SetSupportedTargetsForTest(0);
        SetKernelLanes(0);
        SetKernelDivision(TKernelDivision::Measured);
    }
    static std::int32_t UnitLanes(std::int64_t Target)
    {
        return Target == HWY_SCALAR ? 1 : Target == HWY_SSE4 || Target == HWY_SSSE3 ? 2 : Target == HWY_AVX2 ? 4 : 8;
    }
};

// Range ends for Parts ranges of Count bodies: about equal, at multiples of
// the alignment; Parts 0 stands for a lopsided cut (one block, then the rest).
std::vector<std::int32_t> RangeEnds(std::int32_t Count, std::int32_t Parts)
{
    std::vector<std::int32_t> Ends{0};
    if (Parts == 0) {
        Ends.push_back(std::min(Count, KernelRangeAlignment));
    } else {
        for (std::int32_t P = 1; P < Parts; ++P) {
            const std::int32_t Cut = static_cast<std::int32_t>(static_cast<std::int64_t>(Count) * P / Parts);
            Ends.push_back(Cut / KernelRangeAlignment * KernelRangeAlignment);
        }
    }
    Ends.push_back(Count);
    return Ends;
}

TEST_P(FastGravity, SingleThreadStepMatchesThePlainLoop)
{
    const TScenario& C = GetParam().Scenario;
    auto Fast = C.Make();
    auto Plain = C.Make();
    for (int Step = 0; Step < C.Steps; ++Step) {
        Fast->CalcStep(C.TimeStep);
        ReferenceCalcStep(*Plain, C.TimeStep);
        ASSERT_TRUE(SameBodies(*Plain, *Fast)) << "step " << Step;
    }
}

// The force slices are the plain loop on every unit; what the phased step
// needs of them is that any stride gives every body the forces and the merge
// partner of one slice over all bodies, on every scene, contacts included.
TEST(PlainSlices, EveryStrideMatchesOneSlice)
{
    const std::vector<std::int32_t> Strides = SlowBuild ? std::vector<std::int32_t>{3}
                                                        : std::vector<std::int32_t>{2, 3, 7};
    for (const TScenario& C : Scenarios()) {
        for (std::int32_t Threads : Strides) {
            auto Sliced = C.Make();
            auto Whole = C.Make();
            for (int Step = 0; Step < C.Steps; ++Step) {
                for (std::int32_t K = 0; K < Threads; ++K)
                    Sliced->CalcForcesSlice(K, Threads);
                ReferenceCalcForcesSlice(*Whole, 0, 1);
                ASSERT_TRUE(SameBodies(*Whole, *Sliced)) << C.Label << ", " << Threads << " threads, step " << Step;
                ASSERT_EQ(PartnerIndexes(*Whole), PartnerIndexes(*Sliced))
                    << C.Label << ", " << Threads << " threads, step " << Step;
                Sliced->ResolveContacts();
                ReferenceResolveContacts(*Whole);
                for (std::int32_t K = 0; K < Threads; ++K)
                    Sliced->MoveSlice(K, Threads, C.TimeStep);
                ReferenceMoveSlice(*Whole, 0, 1, C.TimeStep);
            }
            ASSERT_TRUE(SameBodies(*Whole, *Sliced)) << C.Label << ", " << Threads << " threads";
        }
    }
}

// The phased step by ranges (pairs inside a range once, the others from both
// sides) gives the slices' bodies and merge partners for every cut.
TEST_P(FastGravity, ForceRangesMatchThePlainSlices)
{
    const TScenario& C = GetParam().Scenario;
    const std::vector<std::int32_t> Cuts = SlowBuild ? std::vector<std::int32_t>{3}
                                                     : std::vector<std::int32_t>{0, 1, 2, 3, 7, 16};
    for (const std::int32_t Parts : Cuts) {
        auto Fast = C.Make();
        auto Plain = C.Make();
        for (int Step = 0; Step < C.Steps; ++Step) {
            Fast->PrepareStep();
            const std::vector<std::int32_t> Ends = RangeEnds(Fast->GetCount(), Parts);
            for (std::size_t P = 0; P + 1 < Ends.size(); ++P)
                Fast->CalcForcesRange(Ends[P], Ends[P + 1]);
            ReferenceCalcForcesSlice(*Plain, 0, 1);
            ASSERT_TRUE(SameBodies(*Plain, *Fast)) << Parts << " ranges, step " << Step;
            ASSERT_EQ(PartnerIndexes(*Plain), PartnerIndexes(*Fast)) << Parts << " ranges, step " << Step;
            Fast->ResolveContacts();
            ReferenceResolveContacts(*Plain);
            for (std::size_t P = 0; P + 1 < Ends.size(); ++P)
                Fast->MoveRange(Ends[P], Ends[P + 1], C.TimeStep);
            ReferenceMoveSlice(*Plain, 0, 1, C.TimeStep);
        }
        ASSERT_TRUE(SameBodies(*Plain, *Fast)) << Parts << " ranges";
    }
}

namespace {

// One way of running the force range First .. Last - 1 in pieces: strips of
// Rows rows, column chunks of Chunk columns on a grid from First, and in
// which order the strips' pieces run.
struct TPieceLayout {
    std::int32_t First;
    std::int32_t Last; // -1: the body count
    std::int32_t Rows;
    std::int32_t Chunk;
    // TwoPasses: strip by strip, each chunk's factors first, then its adds.
    enum TOrder { StripByStrip, Wavefront, TwoPasses, StripsReversed } Order;
};

// The pieces of one strip in its order: its rows against each other, then
// against the columns behind them chunk by chunk; Done is how far its
// columns have got.
struct TStripPieces {
    std::int32_t Start;
    std::int32_t End;
    std::int32_t Done;
};

// Runs the next piece of Strip on S; false once the strip is finished.
bool NextPiece(TGSystem& S, const TPieceLayout& L, std::int32_t Last, TStripPieces& Strip)
{
    if (Strip.Done < 0) {
        S.ForcePairTiles(Strip.Start, Strip.End, Strip.Start, Strip.End);
        Strip.Done = Strip.End;
        return true;
    }
    if (Strip.Done >= Last) {
        if (Strip.Done == Last) {
            S.ForcesOutside(Strip.Start, Strip.End, Last, S.GetCount(), false);
            S.StoreForces(Strip.Start, Strip.End);
            Strip.Done = Last + 1;
        }
        return false;
    }
    const std::int32_t To = std::min(L.First + ((Strip.Done - L.First) / L.Chunk + 1) * L.Chunk, Last);
    if (L.Order == TPieceLayout::TwoPasses) {
        std::vector<double> Factors(static_cast<std::size_t>(KernelFactorRoom(L.Rows, L.Chunk)), -1.0);
        std::vector<std::uint8_t> Touched(static_cast<std::size_t>(KernelTouchRoom(L.Rows, L.Chunk)), 7);
        S.ForcePairFactors(Strip.Start, Strip.End, Strip.Done, To, Factors.data(), Touched.data());
        S.ForcePairAdds(Strip.Start, Strip.End, Strip.Done, To, Factors.data(), Touched.data());
    } else {
        S.ForcePairTiles(Strip.Start, Strip.End, Strip.Done, To);
    }
    Strip.Done = To;
    return true;
}

// The force phase of the layout's range on the prepared S. The wavefront
// lets each strip run a piece once the strip before it has passed the
// piece's columns, round after round, as threads of a schedule may.
void ForcePieces(TGSystem& S, const TPieceLayout& L)
{
    const std::int32_t Last = L.Last < 0 ? S.GetCount() : L.Last;
    for (std::int32_t Start = L.First; Start < Last; Start += L.Chunk)
        S.ForcesOutside(Start, std::min(Start + L.Chunk, Last), 0, L.First, true);
    std::vector<TStripPieces> Strips;
    for (std::int32_t Start = L.First; Start < Last; Start += L.Rows)
        Strips.push_back({Start, std::min(Start + L.Rows, Last), -1});
    if (L.Order == TPieceLayout::StripsReversed)
        std::reverse(Strips.begin(), Strips.end());
    if (L.Order != TPieceLayout::Wavefront) {
        for (TStripPieces& Strip : Strips)
            while (NextPiece(S, L, Last, Strip)) { }
        return;
    }
    for (bool Any = true; Any;) {
        Any = false;
        for (std::size_t K = 0; K < Strips.size(); ++K) {
            TStripPieces& Strip = Strips[K];
            const std::int32_t Needs = Strip.Done < 0
                                           ? Strip.End
                                           : std::min(L.First + ((Strip.Done - L.First) / L.Chunk + 1) * L.Chunk, Last);
            if (K > 0 && Strips[K - 1].Done < std::min(Needs, Last))
                continue;
            Any = NextPiece(S, L, Last, Strip) || Any;
        }
    }
}

std::vector<TPieceLayout> PieceLayouts(std::int32_t Count)
{
    const std::int32_t Mid = Count / 2 / KernelRangeAlignment * KernelRangeAlignment;
    std::vector<TPieceLayout> List;
    for (const auto Order : {TPieceLayout::StripByStrip, TPieceLayout::Wavefront, TPieceLayout::TwoPasses}) {
        List.push_back({0, -1, 16, 32, Order});
        List.push_back({0, -1, 8, 64, Order});
        if (Mid > 0) {
            List.push_back({Mid, -1, 16, 64, Order});
            List.push_back({0, Mid, 8, 16, Order});
        }
    }
    return List;
}

} // namespace

// Each pair of a range once on several threads: the range in pieces, run
// strip by strip, as a wavefront (each strip's chunk after the strip before
// it has added to it) or with every chunk's factors computed before its adds,
// gives the force range's forces and merge
// partners bit for bit, for the whole list and for a process's part of it.
TEST_P(FastGravity, ForcePiecesInPartnerOrderMatchTheForceRange)
{
    const TScenario& C = GetParam().Scenario;
    auto Probe = C.Make();
    for (const TPieceLayout& L : PieceLayouts(Probe->GetCount())) {
        auto Pieces = C.Make();
        auto Range = C.Make();
        for (int Step = 0; Step < std::min(C.Steps, 4); ++Step) {
            const std::int32_t Last = L.Last < 0 ? Pieces->GetCount() : std::min(L.Last, Pieces->GetCount());
            if (Last <= L.First)
                break;
            Pieces->PrepareStep();
            Range->PrepareStep();
            if (Pieces->GetCount() < KernelLeastBodies) {
                // The force ranges of so few bodies run the plain loop.
                EXPECT_FALSE(Pieces->ForcePiecesRun(L.First, Last));
                break;
            }
            ASSERT_TRUE(Pieces->ForcePiecesRun(L.First, Last));
            ForcePieces(*Pieces, {L.First, Last, L.Rows, L.Chunk, L.Order});
            Range->CalcForcesRange(L.First, Last);
            const std::string Where = "from " + std::to_string(L.First) + " rows " + std::to_string(L.Rows) +
                                      " chunk " + std::to_string(L.Chunk) + " order " + std::to_string(L.Order) +
                                      ", step " + std::to_string(Step);
            ASSERT_TRUE(SameBodies(*Range, *Pieces)) << Where;
            ASSERT_EQ(PartnerIndexes(*Range), PartnerIndexes(*Pieces)) << Where;
            for (auto* S : {Pieces.get(), Range.get()}) {
                S->CalcForcesRange(0, S->GetCount());
                S->ResolveContacts();
                S->MoveRange(0, S->GetCount(), C.TimeStep);
            }
        }
    }
}

// The test above would see pieces added out of order: the same pieces with
// the strips run from the last one up give other forces.
TEST(ForcePieces, OutOfOrderGivesOtherBits)
{
    auto Pieces = BenchCube(401);
    auto Range = BenchCube(401);
    Pieces->PrepareStep();
    Range->PrepareStep();
    ForcePieces(*Pieces, {0, -1, 16, 32, TPieceLayout::StripsReversed});
    Range->CalcForcesRange(0, Range->GetCount());
    EXPECT_FALSE(SameBodies(*Range, *Pieces));
}

INSTANTIATE_TEST_SUITE_P(Units, FastGravity, ::testing::ValuesIn(Cases()), [](const auto& Info) {
    return Info.param.UnitName + "_x" + std::to_string(Info.param.Lanes) + "_" + DivisionName(Info.param.Division) +
           "_" + Info.param.Scenario.Label;
});

// The cases above must really run into contacts in the middle of a vector
// step, or the hand-over to the plain loop goes untested.
TEST(FastGravityScenarios, SpiralAndWindowCubeMergeDuringTheTest)
{
    for (const TScenario& C : Scenarios()) {
        if (C.Label != "spiral65" && C.Label != "windowCube100" && C.Label != "spiral150Fast" && C.Label != "crowd")
            continue;
        auto S = C.Make();
        const std::int32_t Before = S->GetCount();
        for (int Step = 0; Step < C.Steps; ++Step)
            S->CalcStep(C.TimeStep);
        EXPECT_LT(S->GetCount(), Before) << C.Label;
    }
}

TEST(FastGravitySwitch, ReferenceSwitchIsProcessWide)
{
    EXPECT_FALSE(GravityReference());
    SetGravityReference(true);
    EXPECT_TRUE(GravityReference());
    auto Plain = WindowSpiral(40);
    auto Switched = WindowSpiral(40);
    for (int Step = 0; Step < 50; ++Step) {
        ReferenceCalcStep(*Plain, 60.0);
        Switched->CalcStep(60.0);
    }
    SetGravityReference(false);
    EXPECT_TRUE(SameBodies(*Plain, *Switched));
}

// Slices of one step on several threads at once, with and without a copy
// prepared for the force ranges: the results are those of one thread.
TEST(FastGravityThreads, ConcurrentSlicesOnASharedCopy)
{
    for (bool Prepared : {true, false}) {
        auto Threaded = WindowSpiral(150);
        auto Single = WindowSpiral(150);
        for (int Step = 0; Step < 40; ++Step) {
            if (Prepared)
                Threaded->PrepareStep();
            std::vector<std::thread> Workers;
            for (std::int32_t K = 1; K < 3; ++K)
                Workers.emplace_back([&, K] { Threaded->CalcForcesSlice(K, 3); });
            Threaded->CalcForcesSlice(0, 3);
            for (std::thread& T : Workers)
                T.join();
            Threaded->ResolveContacts();
            Workers.clear();
            for (std::int32_t K = 1; K < 3; ++K)
                Workers.emplace_back([&, K] { Threaded->MoveSlice(K, 3, 60.0); });
            Threaded->MoveSlice(0, 3, 60.0);
            for (std::thread& T : Workers)
                T.join();

            ReferenceCalcForcesSlice(*Single, 0, 1);
            ReferenceResolveContacts(*Single);
            ReferenceMoveSlice(*Single, 0, 1, 60.0);
        }
        EXPECT_TRUE(SameBodies(*Single, *Threaded)) << (Prepared ? "shared copy" : "records");
    }
}

// A copy prepared for a list that has changed since (a body added) is not
// used: the force range runs the plain loop on the records.
TEST(FastGravityPrepared, StaleCopyIsIgnored)
{
    auto Fast = WindowCube(30);
    auto Plain = WindowCube(30);
    Fast->PrepareStep();
    Fast->AddObject(MakeBody("late", 1e27, 1e8, 5e9, 5e9));
    Plain->AddObject(MakeBody("late", 1e27, 1e8, 5e9, 5e9));
    Fast->CalcForcesRange(0, Fast->GetCount());
    ReferenceCalcForcesSlice(*Plain, 0, 1);
    EXPECT_TRUE(SameBodies(*Plain, *Fast));
    EXPECT_EQ(PartnerIndexes(*Plain), PartnerIndexes(*Fast));
}

// How the width and the form of division follow from the bare limit's rates
// (pairs/s at [wide][fused]) and from what is forced.
TEST(KernelChoice, FollowsTheMeasurementAndWhatIsForced)
{
    using enum TKernelDivision;
    const struct {
        const char* Label;
        double Rates[2][2];
        std::int32_t Lanes;
        TKernelDivision Division;
        bool Wide, Fused;
    } Cases[] = {
        // A wide divider (AMD Zen 5 here): eight lanes, the instructions.
        {"wide divider", {{7.4e8, 2.1e8}, {1.63e9, 3.9e8}}, 0, Measured, true, false},
        // A narrow one, the same speed per second at every width: the fused forms.
        {"narrow divider", {{3.3e8, 5.0e8}, {2.5e8, 9.0e8}}, 0, Measured, true, true},
        {"fused barely faster", {{3.3e8, 3.6e8}, {2.5e8, 2.6e8}}, 0, Measured, false, false},
        {"fused clearly faster", {{3.3e8, 4.0e8}, {2.5e8, 2.6e8}}, 0, Measured, false, true},
        {"wide barely faster", {{7.4e8, 0.0}, {9.0e8, 0.0}}, 0, Measured, false, false},
        {"no fused forms", {{3.3e8, 0.0}, {6.0e8, 0.0}}, 0, Measured, true, false},
        {"no wide unit", {{3.3e8, 5.0e8}, {0.0, 0.0}}, 0, Measured, false, true},
        {"width forced", {{7.4e8, 2.1e8}, {1.63e9, 3.9e8}}, 4, Measured, false, false},
        {"width forced, fused wins there", {{3.3e8, 5.0e8}, {2.5e8, 9.0e8}}, 4, Measured, false, true},
        {"form forced", {{7.4e8, 2.1e8}, {1.63e9, 3.9e8}}, 0, Fused, true, true},
        {"form forced, narrow best", {{3.3e8, 5.0e8}, {2.5e8, 5.5e8}}, 0, Fused, false, true},
        {"fused forced, none there", {{3.3e8, 0.0}, {6.0e8, 0.0}}, 0, Fused, false, false},
    };
    for (const auto& C : Cases) {
        const TKernelChoice Chosen = ChooseKernels(C.Rates, C.Lanes, C.Division);
        EXPECT_EQ(Chosen.Wide, C.Wide) << C.Label;
        EXPECT_EQ(Chosen.Fused, C.Fused) << C.Label;
    }
}

} // namespace
