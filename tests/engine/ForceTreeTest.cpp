// The tree's forces against the exact ones, its contacts against the
// all-pairs pass, the same bits on every vector unit, and the bodies it
// refuses.
#include "shared/BenchProtocol.h"
#include "engine/DiscGalaxy.h"
#include "engine/ForceKind.h"
#include "engine/ForceTree.h"
#include "engine/ForceTreeKernels.h"
#include "engine/GSystem.h"
#include "engine/RangeRunner.h"
#include "tests/common/MakeBody.h"
#include "shared/Scenes.h"
#include "tests/common/TestScenes.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>
#include <utility>
#include <vector>

namespace {

struct TForces {
    std::vector<double> X, Y;
    std::vector<std::int32_t> Partner;
};

TForces Take(const TGSystem& System)
{
    TForces F;
    for (std::int32_t I = 0; I < System.GetCount(); ++I) {
        const TMasseObjekt& B = *System.GetObject(I);
        F.X.push_back(B.ForceX);
        F.Y.push_back(B.ForceY);
        F.Partner.push_back(B.MergePartner ? System.Objects.IndexOf(B.MergePartner) : -1);
    }
    return F;
}

TForces Exact(TGSystem& System)
{
    System.PrepareStep();
    System.CalcForcesRange(0, System.GetCount());
    return Take(System);
}

TForces Tree(TGSystem& System, double Theta)
{
    TForceTree Tree;
    EXPECT_TRUE(Tree.Build(System.Objects, Theta, System.SofteningSquared()));
    Tree.ForcesRange(System.Objects, 0, System.GetCount());
    return Take(System);
}

// Relative errors of every body's force, sorted.
std::vector<double> Errors(const TForces& A, const TForces& Exact)
{
    std::vector<double> E;
    for (std::size_t I = 0; I < A.X.size(); ++I)
        E.push_back(std::hypot(A.X[I] - Exact.X[I], A.Y[I] - Exact.Y[I]) / std::hypot(Exact.X[I], Exact.Y[I]));
    std::sort(E.begin(), E.end());
    return E;
}

std::unique_ptr<TGSystem> Disc(std::int32_t Stars)
{
    auto System = std::make_unique<TGSystem>();
    CreateDiscGalaxy(*System, Stars);
    return System;
}

} // namespace

// The accuracy the default opening angle promises, on a lattice (whose
// forces nearly cancel inside) and on a self-gravitating disc; a wider angle
// is less accurate.
TEST(ForceTree, ForceErrorAgainstExactForces)
{
    const std::int32_t N = SlowBuild ? 1024 : 8192;
    for (auto* Make : {+[](std::int32_t N) { return BenchCube(static_cast<std::uint16_t>(N)); }, +Disc}) {
        auto System = Make(N);
        const TForces E = Exact(*System);
        const std::vector<double> Default = Errors(Tree(*System, DefaultTheta), E);
        EXPECT_LT(Default[Default.size() / 2], 1e-3);
        EXPECT_LT(Default[Default.size() * 99 / 100], 1e-2);
        EXPECT_GT(Default[Default.size() / 2], 0.0) << "a tree of this size approximates";
        const std::vector<double> Narrow = Errors(Tree(*System, 0.3), E);
        const std::vector<double> Wide = Errors(Tree(*System, 1.0), E);
        EXPECT_LT(Narrow[Narrow.size() / 2], Default[Default.size() / 2]);
        EXPECT_GT(Wide[Wide.size() / 2], Default[Default.size() / 2]);
    }
}

// A few bodies make a single leaf: every pull is the exact pair's, summed in
// another order, so the forces agree to rounding.
TEST(ForceTree, FewBodiesGetThePairForces)
{
    auto System = Crowd(12);
    const TForces E = Exact(*System);
    const TForces T = Tree(*System, 1.0);
    for (std::size_t I = 0; I < E.X.size(); ++I) {
        EXPECT_NEAR(T.X[I], E.X[I], 1e-12 * std::abs(E.X[I])) << I;
        EXPECT_NEAR(T.Y[I], E.Y[I], 1e-12 * std::abs(E.Y[I])) << I;
    }
}

namespace {

// Scenes for the contact search; they need not be physical.
std::unique_ptr<TGSystem> OnePoint()
{
    // More bodies on one key than a group holds, some on the very same
    // point, one with a diameter of NaN and one of infinity.
    auto System = std::make_unique<TGSystem>();
    for (int K = 0; K < 3 * TForceTree::GroupSize; ++K) {
        std::string Name = "P";
        Name += std::to_string(K);
        EXPECT_TRUE(System->AddObject(MakeBody(Name, 1e20, K % 7 == 0 ? 1e-9 : 1e-3, 1e10 + (K % 4) * 1e-6, 5e9)));
    }
    // AddObject refuses a NaN diameter; the contact rule must still hold for one.
    System->GetObject(5)->Diameter = std::numeric_limits<double>::quiet_NaN();
    System->AddObject(MakeBody("far", 1e20, 1.0, -1e12, 3e11));
    System->AddObject(MakeBody("huge", 1e20, std::numeric_limits<double>::infinity(), 4e11, -2e11));
    return System;
}

std::unique_ptr<TGSystem> TouchingLattice()
{
    // Discs exactly as wide as their spacing: neighbours a hair apart touch
    // or not by the last bit of the rounded distance.
    using namespace WindowDefaults;
    auto System = std::make_unique<TGSystem>();
    System->CreateCube(SlowBuild ? 900 : 4000, Spacing, MassMin, MassMax, Spacing * (1 - 1e-16), Spacing * (1 + 1e-15));
    return System;
}

struct TContactScene {
    const char* Name;
    std::unique_ptr<TGSystem> (*Make)();
    bool Touching; // has touching bodies
};

const TContactScene ContactScenes[] = {
    {"crowd", [] { return Crowd(SlowBuild ? 600 : 3000); }, true},
    {"merging spiral", [] { return MergingSpiral(SlowBuild ? 600 : 3000); }, true},
    {"window lattice", [] { return WindowCube(SlowBuild ? 600 : 3000); }, false},
    {"touching lattice", TouchingLattice, true},
    {"one point", OnePoint, true},
};

} // namespace

// Every body finds the highest-indexed body it touches, exactly as the
// all-pairs pass does, so the contact pass merges the same pairs in the same
// order.
TEST(ForceTree, ContactsAreThoseOfAllPairs)
{
    for (const TContactScene& Scene : ContactScenes) {
        auto System = Scene.Make();
        const TForces E = Exact(*System);
        // In two ranges, as threads would compute them.
        TForceTree Search;
        ASSERT_TRUE(Search.Build(System->Objects, DefaultTheta));
        const std::int32_t Count = System->GetCount();
        Search.ForcesRange(System->Objects, Count / 3, Count);
        Search.ForcesRange(System->Objects, 0, Count / 3);
        const TForces T = Take(*System);
        const auto Touching = std::count_if(E.Partner.begin(), E.Partner.end(), [](std::int32_t P) { return P >= 0; });
        EXPECT_EQ(Touching > 0, Scene.Touching) << Scene.Name;
        EXPECT_EQ(T.Partner, E.Partner) << Scene.Name;
        // Where the contact pass may start.
        const auto First = std::find_if(E.Partner.begin(), E.Partner.end(), [](std::int32_t P) { return P >= 0; });
        EXPECT_EQ(Search.FirstPartner(), First - E.Partner.begin()) << Scene.Name;
    }
}

// The touching pairs step by step while a crowd merges down.
TEST(ForceTree, MergesFollowTheAllPairsPassStepByStep)
{
    auto System = Crowd(SlowBuild ? 400 : 1500);
    const std::int32_t Start = System->GetCount();
    TForceTree Tree;
    for (int Step = 0; Step < 6; ++Step) {
        const TForces E = Exact(*System);
        ASSERT_TRUE(Tree.Build(System->Objects, DefaultTheta));
        Tree.ForcesRange(System->Objects, 0, System->GetCount());
        EXPECT_EQ(Take(*System).Partner, E.Partner) << "step " << Step;
        System->ResolveContacts();
        System->MoveRange(0, System->GetCount(), 200.0);
    }
    EXPECT_LT(System->GetCount(), Start * 9 / 10);
}

// The same bits on every vector unit of this machine: a lane per body, the
// list in one order.
TEST(ForceTree, SameBitsOnEveryVectorUnit)
{
    hwy::SetSupportedTargetsForTest(0);
    const std::int64_t Available = hwy::SupportedTargets();
    auto System = Disc(SlowBuild ? 500 : 3000);
    std::vector<TForces> Results;
    std::vector<std::string> Units;
    for (std::int64_t Bit = 1; Bit != 0 && Bit <= Available; Bit <<= 1) {
        if ((Available & Bit) == 0)
            continue;
        hwy::SetSupportedTargetsForTest(Bit);
        Results.push_back(Tree(*System, DefaultTheta));
        Units.push_back(TreeKernelTargetName());
    }
    hwy::SetSupportedTargetsForTest(0);
    ASSERT_GE(Results.size(), 2u) << "this machine offers one unit only";
    for (std::size_t U = 1; U < Results.size(); ++U) {
        EXPECT_EQ(std::memcmp(Results[U].X.data(), Results[0].X.data(), Results[0].X.size() * sizeof(double)), 0)
            << Units[U] << " against " << Units[0];
        EXPECT_EQ(std::memcmp(Results[U].Y.data(), Results[0].Y.data(), Results[0].Y.size() * sizeof(double)), 0)
            << Units[U] << " against " << Units[0];
    }
}

// What the tree cannot hold is left to the exact forces.
TEST(ForceTree, RefusesBodiesItCannotHold)
{
    constexpr double Nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double Inf = std::numeric_limits<double>::infinity();
    struct TCase {
        const char* What;
        void (*Spoil)(TMasseObjekt&);
    };
    const TCase Cases[] = {
        {"NaN position", [](TMasseObjekt& B) { B.PosX = Nan; }},
        {"infinite position", [](TMasseObjekt& B) { B.PosY = -Inf; }},
        {"negative mass", [](TMasseObjekt& B) { B.Mass = -1.0; }},
        {"NaN mass", [](TMasseObjekt& B) { B.Mass = Nan; }},
        {"box too wide to subtract in", [](TMasseObjekt& B) { B.PosX = 1.7e308; }},
    };
    for (const TCase& Case : Cases) {
        auto System = WindowCube(100);
        System->GetObject(0)->PosX = -1.7e308 * (std::string(Case.What) == "box too wide to subtract in");
        Case.Spoil(*System->GetObject(40));
        TForceTree Tree;
        EXPECT_FALSE(Tree.Build(System->Objects, DefaultTheta)) << Case.What;
        EXPECT_FALSE(Tree.Built());
    }
    auto Two = WindowCube(2);
    TForceTree Tree;
    EXPECT_FALSE(Tree.Build(Two->Objects, 0.0)) << "an angle of 0 opens every cell: exact forces are cheaper";
    EXPECT_TRUE(Tree.Build(Two->Objects, 1.0));
}

// With softening the tree's pulls and contacts are the softened ones: a
// single leaf gives the softened pair forces, a disc galaxy's forces are as
// accurate as without, and every body touches what the softened all-pairs
// pass says it touches (fewer bodies than unsoftened).
TEST(ForceTree, SofteningReachesEveryPullAndContact)
{
    {
        auto System = Crowd(12);
        const TMasseObjekt& A = *System->GetObject(0);
        const TMasseObjekt& B = *System->GetObject(1);
        System->SetSoftening(std::hypot(A.PosX - B.PosX, A.PosY - B.PosY));
        const TForces E = Exact(*System);
        const TForces T = Tree(*System, 1.0);
        System->SetSoftening(0.0);
        const TForces Plain = Exact(*System);
        for (std::size_t I = 0; I < E.X.size(); ++I) {
            EXPECT_NEAR(T.X[I], E.X[I], 1e-12 * std::abs(E.X[I])) << I;
            EXPECT_NEAR(T.Y[I], E.Y[I], 1e-12 * std::abs(E.Y[I])) << I;
        }
        EXPECT_NE(E.X, Plain.X) << "the softening should change the pulls";
    }
    {
        auto System = Disc(SlowBuild ? 1024 : 8192);
        System->SetSoftening(3e18); // a third of the mean spacing
        const std::vector<double> Default = Errors(Tree(*System, DefaultTheta), Exact(*System));
        EXPECT_LT(Default[Default.size() / 2], 1e-3);
        EXPECT_LT(Default[Default.size() * 99 / 100], 1e-2);
    }
    {
        auto System = Crowd(SlowBuild ? 600 : 3000);
        const TForces Plain = Exact(*System);
        const TMasseObjekt& A = *System->GetObject(0);
        System->SetSoftening(A.Diameter / 2.0);
        const TForces E = Exact(*System);
        const TForces T = Tree(*System, DefaultTheta);
        EXPECT_EQ(T.Partner, E.Partner);
        const auto Touching = [](const TForces& F) {
            return std::count_if(F.Partner.begin(), F.Partner.end(), [](std::int32_t P) { return P >= 0; });
        };
        EXPECT_GT(Touching(E), 0);
        EXPECT_LT(Touching(E), Touching(Plain));
    }
}

namespace {

// Runs a build's ranges cut at odd places, last range first, each on a
// thread of its own when Threads is set: what no cut of a crew does, so a
// tree that depends on who built what shows it.
class TOddPieces final : public TRangeRunner {
public:
    TOddPieces(std::int32_t Piece, bool Threads) : Piece(Piece), Threads(Threads) { }
    void RunRanges(std::int32_t Count, const TRangeWork& Work) override
    {
        std::vector<std::pair<std::int32_t, std::int32_t>> Ranges;
        for (std::int32_t Begin = 0, Step = 1; Begin < Count; Begin += Step, Step = Step * 3 % Piece + 1)
            Ranges.emplace_back(Begin, std::min(Count, Begin + Step));
        std::reverse(Ranges.begin(), Ranges.end());
        if (!Threads) {
            for (const auto& [Begin, End] : Ranges)
                Work.Run(Begin, End);
            return;
        }
        std::vector<std::thread> Running;
        for (const auto& [Begin, End] : Ranges)
            Running.emplace_back([&Work, Begin = Begin, End = End] { Work.Run(Begin, End); });
        for (std::thread& Each : Running)
            Each.join();
    }

private:
    std::int32_t Piece;
    bool Threads;
};

bool SameBits(const TForces& A, const TForces& B)
{
    return A.X.size() == B.X.size() && std::memcmp(A.X.data(), B.X.data(), A.X.size() * sizeof(double)) == 0 &&
           std::memcmp(A.Y.data(), B.Y.data(), A.Y.size() * sizeof(double)) == 0 && A.Partner == B.Partner;
}

} // namespace

// The build cut into ranges, run in any order and on any threads, makes the
// tree it makes in one range: the same cells, the same moments (so the same
// force bits) and the same contacts, on clustered bodies, on bodies sharing
// one key, and beyond the body counts where a subtree is a task of its own.
TEST(ForceTree, BuiltInPiecesEqualsBuiltAtOnce)
{
    struct TCase {
        const char* Name;
        std::unique_ptr<TGSystem> (*Make)();
    };
    const TCase Cases[] = {
        {"disc galaxy", [] { return Disc(SlowBuild ? 3000 : 40000); }},
        {"merging spiral", [] { return MergingSpiral(SlowBuild ? 600 : 5000); }},
        {"one point", OnePoint},
        {"few bodies", [] { return Crowd(40); }},
    };
    for (const TCase& Case : Cases) {
        auto System = Case.Make();
        TForceTree Once;
        ASSERT_TRUE(Once.Build(System->Objects, DefaultTheta));
        Once.ForcesRange(System->Objects, 0, System->GetCount());
        const TForces Reference = Take(*System);
        for (const std::int32_t Piece : {7, 613, 5000}) {
            for (const bool Threads : {false, true}) {
                TOddPieces Runner(Piece, Threads && Piece > 600);
                TForceTree Pieces;
                ASSERT_TRUE(Pieces.Build(System->Objects, DefaultTheta, 0.0, Runner));
                EXPECT_EQ(Pieces.CellCount(), Once.CellCount()) << Case.Name << ", pieces of " << Piece;
                Pieces.ForcesRange(System->Objects, 0, System->GetCount());
                EXPECT_TRUE(SameBits(Take(*System), Reference)) << Case.Name << ", pieces of " << Piece;
            }
        }
    }
}

namespace {

// Bodies of unequal masses stacked on a few points, so that a leaf sums
// bodies of one key: their order (the list's) decides the rounding. Most
// points hold a few bodies, one holds many (each way of the sort).
std::unique_ptr<TGSystem> Stacks()
{
    auto System = std::make_unique<TGSystem>();
    for (int K = 0; K < 700; ++K) {
        const int Point = K < 600 ? K % 30 : 0;
        const double Mass = 1e20 * (1.0 + (K * 37 % 101) / 7.0);
        std::string Name = "S";
        Name += std::to_string(K);
        System->AddObject(MakeBody(Name, Mass, 1.0, 1e11 * (Point % 6), 1e11 * (Point / 6)));
    }
    return System;
}

std::uint64_t Fingerprint(const TForces& F)
{
    std::uint64_t Hash = 14695981039346656037ull;
    const auto Mix = [&](const void* Data, std::size_t Size) {
        for (std::size_t I = 0; I < Size; ++I) {
            Hash ^= static_cast<const unsigned char*>(Data)[I];
            Hash *= 1099511628211ull;
        }
    };
    Mix(F.X.data(), F.X.size() * sizeof(double));
    Mix(F.Y.data(), F.Y.size() * sizeof(double));
    Mix(F.Partner.data(), F.Partner.size() * sizeof(std::int32_t));
    return Hash;
}

} // namespace

// The forces of fixed scenes keep their bits: the order of every sum of a
// cell's moments, and of bodies that share a key (the list's), is the
// tree's, whatever the build does to go faster.
TEST(ForceTree, ForcesKeepTheirBits)
{
    struct TCase {
        const char* Name;
        std::unique_ptr<TGSystem> (*Make)();
        std::uint64_t Expected;
    };
    const TCase Cases[] = {
        {"disc galaxy", [] { return Disc(3000); }, 10739523927518684770ull},
        {"stacks", Stacks, 6126324719909645523ull},
        {"merging spiral", [] { return MergingSpiral(2000); }, 9340661160088241629ull},
    };
    for (const TCase& Case : Cases) {
        auto System = Case.Make();
        EXPECT_EQ(Fingerprint(Tree(*System, DefaultTheta)), Case.Expected) << Case.Name;
    }
}
