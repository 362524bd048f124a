// A step allocates nothing but the new name of a merged body. Counts every
// global allocation in this test program while a step runs.
#include <gtest/gtest.h>

#include "GSystem.h"
#include "GravityReference.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> Allocations{0};

void* Counted(std::size_t Size, std::size_t Alignment)
{
    ++Allocations;
    Size = Size ? Size : 1;
    void* P = Alignment <= alignof(std::max_align_t) ? std::malloc(Size)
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
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }
void operator delete[](void* P) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t) noexcept { std::free(P); }
void operator delete(void* P, std::align_val_t) noexcept { std::free(P); }
void operator delete(void* P, std::size_t, std::align_val_t) noexcept { std::free(P); }
void operator delete[](void* P, std::align_val_t) noexcept { std::free(P); }
void operator delete[](void* P, std::size_t, std::align_val_t) noexcept { std::free(P); }

namespace {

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
    TGSystem System;
    System.CreateCube(200, 1e9, 1e25, 1e29, 1e8, 1e9);
    // The first step sizes the copies the vector code works on.
    BothKindsOfStep(System);
    const long Before = Allocations.load();
    for (int Step = 0; Step < 3; ++Step)
        BothKindsOfStep(System);
    EXPECT_EQ(System.GetCount(), 200);
    EXPECT_EQ(Allocations.load(), Before);
}

TEST(NoAllocation, CopiesGrowOnlyWithTheBodyCount)
{
    TGSystem System;
    System.CreateCube(100, 149597870691.0, 1e29, 1e29, 1e9, 1e9);
    BothKindsOfStep(System);
    // Fewer bodies: the copies are large enough.
    System.CreateCube(60, 149597870691.0, 1e29, 1e29, 1e9, 1e9);
    long Before = Allocations.load();
    BothKindsOfStep(System);
    EXPECT_EQ(Allocations.load(), Before);
    // Many more bodies: one step grows them, the next allocates nothing.
    System.CreateCube(1000, 149597870691.0, 1e29, 1e29, 1e9, 1e9);
    BothKindsOfStep(System);
    Before = Allocations.load();
    BothKindsOfStep(System);
    EXPECT_EQ(Allocations.load(), Before);
}

TEST(NoAllocation, ThePlainLoopsAllocateNothingEvenAtFirst)
{
    SetGravityReference(true);
    TGSystem System;
    System.CreateCube(50, 149597870691.0, 1e29, 1e29, 1e9, 1e9);
    const long Before = Allocations.load();
    BothKindsOfStep(System);
    SetGravityReference(false);
    EXPECT_EQ(Allocations.load(), Before) << "the switch must route around the copies";
    BothKindsOfStep(System);
    EXPECT_GT(Allocations.load(), Before) << "the vector code sizes its copies on its first step";
}
