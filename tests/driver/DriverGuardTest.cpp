// The guard that ends a command's driver: the command must not return while
// the driver's thread still runs, however long its last step takes. A step is
// made to last as long as the test wants by a global operator new that holds
// the first allocation made off the test's thread until the test lets it go.
#include <gtest/gtest.h>

#include "driver/DriverGuard.h"
#include "tests/common/MakeBody.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <new>
#include <thread>

// The replaced operators below pair malloc with free; GCC sees only the
// inlined halves at some call sites and would warn about a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::atomic<bool> HoldNextAllocation{false};
std::atomic<bool> Held{false};
std::atomic<bool> Released{false};
const std::thread::id TestThread = std::this_thread::get_id();
} // namespace

void* operator new(std::size_t Size)
{
    if (HoldNextAllocation.load(std::memory_order_relaxed) && std::this_thread::get_id() != TestThread &&
        HoldNextAllocation.exchange(false)) {
        Held = true;
        Held.notify_all();
        Released.wait(false);
    }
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

TEST(DriverGuard, ReturnsOnlyOnceTheDriverIsGone)
{
    // Two touching bodies whose merged name is too long for the short-string
    // buffer: the first step allocates.
    auto Start = std::make_unique<TGSystem>();
    Start->Objects.Add(MakeBody("a rather long body name", 1e20, 10.0, 0.0, 0.0));
    Start->Objects.Add(MakeBody("another long body name", 1e20, 10.0, 5.0, 0.0));
    Held = false;
    Released = false;
    HoldNextAllocation = true;
    TGSystemThread* Driver = new TGSystemThread(false, 0, std::move(Start));
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!Held && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(Held) << "the driver's step did not allocate";

    std::atomic<bool> Returned{false};
    std::atomic<std::int32_t> LiveOnReturn{-1};
    std::thread Command([&] {
        {
            TDriverGuard Guard(Driver);
        }
        LiveOnReturn = TGSystemThread::LiveCount();
        Returned = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(Returned) << "the guard gave up waiting for the step in progress";
    Released = true;
    Released.notify_all();
    Command.join();
    EXPECT_EQ(LiveOnReturn, 0);
}

TEST(DriverGuard, WaitsForItsOwnDriverOnly)
{
    // A driver that lives on beside the command's, as a window's driver does
    // beside a batch run in the same process.
    TGSystemThread* Other = new TGSystemThread(true, 0, std::make_unique<TGSystem>());
    auto Start = std::make_unique<TGSystem>();
    Start->Objects.Add(MakeBody("a", 1e20, 10.0, 0.0, 0.0));
    Start->Objects.Add(MakeBody("b", 1e20, 10.0, 1e6, 0.0));
    TGSystemThread* Own = new TGSystemThread(false, 2, std::move(Start));

    std::atomic<bool> Returned{false};
    std::atomic<std::int32_t> LiveOnReturn{-1};
    std::thread Command([&] {
        {
            TDriverGuard Guard(Own);
        }
        LiveOnReturn = TGSystemThread::LiveCount();
        Returned = true;
    });
    const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!Returned && std::chrono::steady_clock::now() < Deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(Returned) << "the guard waited for a driver that is not its own";
    Other->Terminate();
    Command.join();
    EXPECT_EQ(LiveOnReturn, 1);
    EXPECT_TRUE(TGSystemThread::WaitAllReleased(std::chrono::seconds(20)));
}
