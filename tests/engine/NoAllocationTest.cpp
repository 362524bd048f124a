// A step allocates nothing but the new name of a merged body, and a system
// releases all it holds. Counts every global allocation and release in this
// test program.
#include <gtest/gtest.h>

#include "engine/DiscGalaxy.h"
#include "engine/ForceTree.h"
#include "engine/GSystem.h"
#include "engine/GaussRadau15.h"
#include "engine/GravityKernels.h"
#include "engine/GravityReference.h"
#include "tests/common/MakeBody.h"
#include "tests/common/SingleThreadForces.h"
#include "engine/SymplecticIntegrator.h"
#include "engine/WisdomHolman.h"
#include "tests/common/TestScenes.h"
#include "engine/TrailRecorder.h"

#include <atomic>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>

namespace {
std::atomic<long> Allocations{0};
std::atomic<long> Releases{0};

void Release(void* P)
{
    if (P != nullptr)
        ++Releases;
    std::free(P);
}

void* Counted(std::size_t Size, std::size_t Alignment)
{
    ++Allocations;
    Size = Size ? Size : 1;
    void* P = Alignment <= alignof(std::max_align_t)
                  ? std::malloc(Size)
                  : std::aligned_alloc(Alignment, (Size + Alignment - 1) / Alignment * Alignment);
    if (P == nullptr)
        throw std::bad_alloc();
    return P;
}
} // namespace

void* operator new(std::size_t Size)
{
    return Counted(Size, 0);
}
void* operator new[](std::size_t Size)
{
    return Counted(Size, 0);
}
void* operator new(std::size_t Size, std::align_val_t Alignment)
{
    return Counted(Size, static_cast<std::size_t>(Alignment));
}
void* operator new[](std::size_t Size, std::align_val_t Alignment)
{
    return Counted(Size, static_cast<std::size_t>(Alignment));
}
void operator delete(void* P) noexcept
{
    Release(P);
}
void operator delete(void* P, std::size_t) noexcept
{
    Release(P);
}
void operator delete[](void* P) noexcept
{
    Release(P);
}
void operator delete[](void* P, std::size_t) noexcept
{
    Release(P);
}
void operator delete(void* P, std::align_val_t) noexcept
{
    Release(P);
}
void operator delete(void* P, std::size_t, std::align_val_t) noexcept
{
    Release(P);
}
void operator delete[](void* P, std::align_val_t) noexcept
{
    Release(P);
}
void operator delete[](void* P, std::size_t, std::align_val_t) noexcept
{
    Release(P);
}

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

// The single-thread step and the phased step (by slices, with and without
// the shared copy of the force phase, and by ranges).
void BothKindsOfStep(TGSystem& System)
{
    System.CalcStep(1.0);
    System.PrepareStep();
    System.CalcForcesRange(0, 48);
    System.CalcForcesRange(48, System.GetCount());
    System.ResolveContacts();
    System.MoveRange(0, 48, 1.0);
    System.MoveRange(48, System.GetCount(), 1.0);
    System.PrepareStep();
    for (int K = 0; K < 3; ++K)
        System.CalcForcesSlice(K, 3);
    System.ResolveContacts();
    for (int K = 0; K < 3; ++K)
        System.MoveSlice(K, 3, 1.0);
    for (int K = 0; K < 3; ++K)
        System.CalcForcesSlice(K, 3);
    System.ResolveContacts();
    for (int K = 0; K < 3; ++K)
        System.MoveSlice(K, 3, 1.0);
}

} // namespace

TEST(NoAllocation, StepsWithoutMergesAllocateNothing)
{
    // With either form of division (the fused one where the unit has it).
    for (const TKernelDivision Division : {TKernelDivision::Hardware, TKernelDivision::Fused}) {
        SetKernelDivision(Division);
        const auto Owned = WindowCube(200);
        TGSystem& System = *Owned;
        // The first step sizes the copies the vector code works on.
        BothKindsOfStep(System);
        const long Before = Allocations.load();
        for (int Step = 0; Step < 3; ++Step)
            BothKindsOfStep(System);
        EXPECT_EQ(System.GetCount(), 200);
        EXPECT_EQ(Allocations.load(), Before);
    }
    SetKernelDivision(TKernelDivision::Measured);
}

TEST(NoAllocation, CopiesGrowOnlyWithTheBodyCount)
{
    TGSystem System;
    CreateBenchCube(System, 100);
    BothKindsOfStep(System);
    // Fewer bodies: the copies are large enough.
    CreateBenchCube(System, 60);
    long Before = Allocations.load();
    BothKindsOfStep(System);
    EXPECT_EQ(Allocations.load(), Before);
    // Many more bodies: one step grows them, the next allocates nothing.
    CreateBenchCube(System, 1000);
    BothKindsOfStep(System);
    Before = Allocations.load();
    BothKindsOfStep(System);
    EXPECT_EQ(Allocations.load(), Before);
}

TEST(NoAllocation, ThePlainLoopsAllocateNothingEvenAtFirst)
{
    SetGravityReference(true);
    TGSystem System;
    CreateBenchCube(System, 50);
    const long Before = Allocations.load();
    BothKindsOfStep(System);
    SetGravityReference(false);
    EXPECT_EQ(Allocations.load(), Before) << "the switch must route around the copies";
    BothKindsOfStep(System);
    EXPECT_GT(Allocations.load(), Before) << "the vector code sizes its copies on its first step";
}

// The tree takes its memory on its first build and each walking thread its
// lists on its first group; then steps allocate nothing, while the bodies
// move and also with fewer bodies.
TEST(NoAllocation, TreeStepsAllocateOnlyAtFirst)
{
    TGSystem System;
    CreateDiscGalaxy(System, 3000);
    TForceTree Tree;
    auto Step = [&] {
        ASSERT_TRUE(Tree.Build(System.Objects, 0.5));
        Tree.ForcesRange(System.Objects, 0, 1000);
        Tree.ForcesRange(System.Objects, 1000, System.GetCount());
        System.ResolveContacts();
        System.MoveRange(0, System.GetCount(), 3e12);
    };
    Step();
    long Before = Allocations.load();
    for (int K = 0; K < 5; ++K)
        Step();
    EXPECT_EQ(Allocations.load(), Before);
    CreateBenchCube(System, 2000);
    Before = Allocations.load();
    Step();
    EXPECT_EQ(Allocations.load(), Before);
}

// Trails take their memory at the first sample; later samples, also after
// bodies have gone (as merges take them), allocate nothing.
TEST(NoAllocation, RecordingTrailsAllocatesOnlyAtTheFirstSample)
{
    const auto Owned = BenchCube(200);
    TGSystem& System = *Owned;
    TTrailRecorder Trails;
    Trails.SetRecording(true);
    System.CalcStep(1.0);
    Trails.Sample(System.Objects);
    const long Before = Allocations.load();
    for (int Step = 0; Step < 3 * TTrailRecorder::StepsWithoutScale; ++Step) {
        System.CalcStep(1.0);
        Trails.AfterStep(System.Objects, Step + 1.0);
    }
    for (std::int32_t Index : {150, 3, 0}) {
        const PMasseObjekt Gone = System.Objects[Index];
        System.Objects.Delete(Index);
        FreeObject(Gone);
    }
    Trails.Sample(System.Objects);
    EXPECT_EQ(Allocations.load(), Before);
    EXPECT_GE(Trails.Length(0), 3); // the first sample, the loop's, the last
}

TEST(Releasing, DestroyingASystemReleasesBothListsAndTheCopies)
{
    const long Before = Allocations.load() - Releases.load();
    {
        auto System = std::make_unique<TGSystem>();
        System->AddObject(MakeBody("A body with a long name", 1e29, 1e9));
        System->AddObject(MakeBody("B", 1e29, 1e9, 1e12));
        System->SaveBackup();
        System->AddObject(MakeBody("C", 1e29, 1e9, 2e12));
        System->CalcStep(1.0);
    }
    EXPECT_EQ(Allocations.load() - Releases.load(), Before);
}

// The methods size their arrays on their first step; after that a step
// allocates nothing, also when a body is edited (a fresh start) or when
// fewer bodies remain; nor does mapping a method's own state to the bodies.
TEST(NoAllocation, MethodsAllocateOnlyOnTheirFirstStep)
{
    TSymplecticIntegrator Leapfrog(TIntegratorKind::Leapfrog);
    TSymplecticIntegrator Yoshida(TIntegratorKind::Yoshida4);
    TGaussRadau15 Radau;
    TWisdomHolman WisdomHolman, OnDemand;
    OnDemand.SetOutputOnDemand(true);
    for (TIntegrator* Method :
         std::initializer_list<TIntegrator*>{&Leapfrog, &Yoshida, &Radau, &WisdomHolman, &OnDemand}) {
        const auto Owned = Method == &WisdomHolman || Method == &OnDemand ? PlanetarySystem(100) : WideCube(100);
        TGSystem& System = *Owned;
        TSingleThreadForces Forces(System);
        Method->Step(System, Forces, 1e5, Infinity, DefaultTolerance);
        const long Before = Allocations.load();
        for (int Step = 0; Step < 3; ++Step)
            Method->Step(System, Forces, 1e5, Infinity, DefaultTolerance);
        Method->Synchronise(System, Forces);
        System.Objects[7]->Mass *= 2.0;
        Method->Step(System, Forces, 1e5, Infinity, DefaultTolerance);
        const PMasseObjekt Gone = System.Objects[50];
        System.Objects.Delete(50);
        FreeObject(Gone);
        Method->Step(System, Forces, 1e5, Infinity, DefaultTolerance);
        EXPECT_EQ(Allocations.load(), Before);
    }
}
