// A step allocates nothing but the new name of a merged body. Counts every
// global allocation in this test program while a step runs.
#include <gtest/gtest.h>

#include "GSystem.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
std::atomic<long> Allocations{0};
}

void* operator new(std::size_t Size)
{
    ++Allocations;
    if (void* P = std::malloc(Size ? Size : 1))
        return P;
    throw std::bad_alloc();
}
void operator delete(void* P) noexcept { std::free(P); }
void operator delete(void* P, std::size_t) noexcept { std::free(P); }

TEST(NoAllocation, StepsWithoutMergesAllocateNothing)
{
    TGSystem System;
    System.CreateCube(200, 1e9, 1e25, 1e29, 1e8, 1e9);
    const long Before = Allocations.load();
    for (int Step = 0; Step < 3; ++Step) {
        System.CalcStep(1.0);
        for (int K = 0; K < 3; ++K)
            System.CalcForcesSlice(K, 3);
        System.ResolveContacts();
        for (int K = 0; K < 3; ++K)
            System.MoveSlice(K, 3, 1.0);
    }
    EXPECT_EQ(System.GetCount(), 200);
    EXPECT_EQ(Allocations.load(), Before);
}
