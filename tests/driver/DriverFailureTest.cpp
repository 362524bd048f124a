// A step that throws, in a worker or in the driver, hangs nothing: the driver
// parks with the bodies as they are and reports the error, and every control
// call still works. Out-of-memory is made real by a global operator new that
// fails on request (only off the test's own thread); it also counts the
// allocations of the other threads.
#include "driver/share/ClaimShare.h"
#include "tests/driver/DriverTestSupport.h"

#include <atomic>
#include <cstdlib>
#include <new>

// The replaced operators below pair malloc with free; GCC sees only the
// inlined halves at some call sites and would warn about a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> FailNextAllocation{false};
std::thread::id TestThread = std::this_thread::get_id();
std::atomic<long> OtherThreadsAllocations{0};
} // namespace

void* operator new(std::size_t Size)
{
    if (std::this_thread::get_id() != TestThread)
        OtherThreadsAllocations.fetch_add(1, std::memory_order_relaxed);
    if (FailNextAllocation.load(std::memory_order_relaxed) && std::this_thread::get_id() != TestThread &&
        FailNextAllocation.exchange(false))
        throw std::bad_alloc();
    if (void* P = std::malloc(Size ? Size : 1))
        return P;
    throw std::bad_alloc();
}
void operator delete(void* P) noexcept
{
    std::free(P);
}
void operator delete(void* P, std::size_t) noexcept
{
    std::free(P);
}

namespace {

struct DriverFailure : ::testing::Test {
    TWatchdog Watchdog{120s};
    TDriverTestHooks Hooks;
    void TearDown() override
    {
        FailNextAllocation = false;
        EXPECT_EQ(TGSystemThread::LiveCount(), 0);
        EXPECT_EQ(TGCalcThread::LiveCount(), 0);
    }
};

// Two touching bodies whose merged name is too long for the short-string
// buffer, so that merging them allocates.
std::unique_ptr<TGSystem> TouchingPair()
{
    auto System = std::make_unique<TGSystem>();
    System->AddObject(MakeBody("a rather long body name", 1e20, 10.0, 0.0, 0.0));
    System->AddObject(MakeBody("another long body name", 1e20, 10.0, 5.0, 0.0));
    return System;
}

} // namespace

TEST_F(DriverFailure, WorkerFailureParksTheDriverWithTheBodiesBeforeTheStep)
{
    auto* Driver = new TGSystemThread(true, 3, WideCube(20));
    Driver->SetTestHooks(&Hooks);
    Driver->RunSteps(2);
    auto Before = CopyOf(*Driver->System());
    Hooks.FailWorker = 2;
    Driver->RunSteps(5);
    EXPECT_EQ(Driver->LastError(), "injected failure in worker 2");
    EXPECT_EQ(Driver->GetElapsedTime(), 2.0); // the failed step did not count
    for (std::int32_t I = 0; I < Before->GetCount(); ++I)
        EXPECT_TRUE(SameBits(Driver->System()->GetObject(I)->PosX, Before->GetObject(I)->PosX));
    // Parked: nothing moves until Run.
    std::this_thread::sleep_for(10ms);
    EXPECT_EQ(Driver->GetElapsedTime(), 2.0);
    // Every control call still works, and Run tries again.
    Driver->Pause(false, false);
    Driver->SetThreadCount(5);
    Driver->Run();
    EXPECT_TRUE(WaitFor([&] { return Driver->GetElapsedTime() >= 5.0; }));
    EXPECT_EQ(Driver->LastError(), "");
    TerminateAndCheckReleased(Driver);
}

TEST_F(DriverFailure, OutOfMemoryWhileNamingAMergedBody)
{
    for (const std::int32_t Threads : {0, 1, 3}) {
        auto* Driver = new TGSystemThread(true, Threads, TouchingPair());
        FailNextAllocation = true;
        Driver->RunSteps(1);
        EXPECT_EQ(Driver->LastError(), std::bad_alloc().what()) << Threads << " threads";
        EXPECT_EQ(Driver->System()->GetCount(), 2); // the merge did not happen
        EXPECT_EQ(Driver->GetElapsedTime(), 0.0);
        // Tried again, the merge goes through.
        Driver->RunSteps(1);
        EXPECT_EQ(Driver->LastError(), "");
        EXPECT_EQ(Driver->System()->GetCount(), 1);
        EXPECT_EQ(Driver->System()->GetObject(0)->Name, "another long body name#a rather long body name");
        TerminateAndCheckReleased(Driver);
    }
}

TEST_F(DriverFailure, TerminateAfterAFailureReleasesEverything)
{
    auto* Driver = new TGSystemThread(true, 4, WideCube(12));
    Driver->SetTestHooks(&Hooks);
    Hooks.FailWorker = 3;
    Driver->Run();
    ASSERT_TRUE(WaitFor([&] { return !Driver->LastError().empty(); }));
    TerminateAndCheckReleased(Driver);
}

// Processes that share steps through claimed ranges allocate nothing in a
// step after the first, neither in the share nor in the driver's loop over
// the ranges it claims.
TEST_F(DriverFailure, SharedStepsAllocateNothingAfterTheFirst)
{
    const auto Start = WideCube(600);
    struct alignas(64) TLine {
        unsigned char Bytes[64];
    };
    std::vector<TLine> Block(TClaimShare::BlockBytes(2, Start->GetCount()) / sizeof(TLine) + 1);
    std::vector<std::unique_ptr<TClaimShare>> Shares;
    std::vector<TGSystemThread*> Drivers;
    for (int K = 0; K < 2; ++K) {
        Shares.push_back(std::make_unique<TClaimShare>(Block.data(), K, 2, Start->GetCount(), 2));
        Drivers.push_back(new TGSystemThread(true, 2, CopyOf(*Start)));
        Drivers.back()->SetTimeStep(1000.0);
        Drivers.back()->SetStepShare(Shares.back().get());
    }
    const auto Steps = [&](std::uint64_t Count) {
        std::thread Other([&] { Drivers[1]->RunSteps(Count); });
        Drivers[0]->RunSteps(Count);
        Other.join();
    };
    Steps(2);
    const long Before = OtherThreadsAllocations.load();
    Steps(20);
    EXPECT_EQ(OtherThreadsAllocations.load() - Before, 0);
    for (TGSystemThread* Driver : Drivers) {
        EXPECT_EQ(Driver->LastError(), "");
        Driver->Terminate();
    }
    EXPECT_TRUE(TGSystemThread::WaitAllReleased(20s));
}
