// Helpers for the driver tests: building start systems, waiting with a
// deadline, and checking that a terminated driver has released everything.
#pragma once

#include <gtest/gtest.h>

#include "CalcThread.h"
#include "GSystemThread.h"
#include "TestBodies.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

// Sanitizer builds run many times slower; loops scale down with this.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
inline constexpr int SlowBuildDivisor = 10;
#else
inline constexpr int SlowBuildDivisor = 1;
#endif

// A lattice far enough apart that nothing touches for a long time.
inline std::unique_ptr<TGSystem> WideCube(std::uint16_t Count)
{
    auto System = std::make_unique<TGSystem>();
    System->CreateCube(Count, 149597870691.0, 1e25, 1e29, 1e8, 1e9);
    return System;
}

// A spiral whose discs overlap their neighbours: merges from the first step on.
inline std::unique_ptr<TGSystem> MergingSpiral(std::uint16_t Count)
{
    auto System = std::make_unique<TGSystem>();
    System->CreateSpiral(Count, 1e3, 1e9, 1e25, 1e29, 1e8, 3e9);
    return System;
}

inline std::unique_ptr<TGSystem> CopyOf(const TGSystem& Source)
{
    auto System = std::make_unique<TGSystem>();
    for (std::int32_t I = 0; I < Source.GetCount(); ++I)
        System->Objects.Add(CopyObject(*Source.GetObject(I)));
    return System;
}

// The phased step on one thread, slice after slice: what every thread count
// of the driver must give.
inline void PhasedSteps(TGSystem& System, int Steps, double TimeStep)
{
    for (int Step = 0; Step < Steps; ++Step) {
        System.CalcForcesSlice(0, 1);
        System.ResolveContacts();
        System.MoveSlice(0, 1, TimeStep);
    }
}

// Polls Condition until it holds or Timeout passes.
inline bool WaitFor(const std::function<bool()>& Condition, std::chrono::milliseconds Timeout = 20s)
{
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    while (!Condition()) {
        if (std::chrono::steady_clock::now() >= Deadline)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

// Terminates the driver and checks that it, its workers and its system are gone.
inline void TerminateAndCheckReleased(TGSystemThread* Driver)
{
    Driver->Terminate();
    EXPECT_TRUE(TGSystemThread::WaitAllReleased(20s)) << "the driver did not release itself";
    EXPECT_EQ(TGCalcThread::LiveCount(), 0) << "workers left behind";
}

// Ends the process when a test hangs, instead of letting CTest's timeout
// kill it without a word.
class TWatchdog {
public:
    explicit TWatchdog(std::chrono::seconds Limit)
        : Thread([this, Limit] {
              std::unique_lock Lock(Mutex);
              if (!Done.wait_for(Lock, Limit, [this] { return Finished; })) {
                  std::fprintf(stderr, "watchdog: the test hung for %lld s\n", static_cast<long long>(Limit.count()));
                  std::abort();
              }
          })
    {
    }
    ~TWatchdog()
    {
        {
            std::lock_guard Lock(Mutex);
            Finished = true;
        }
        Done.notify_all();
        Thread.join();
    }

private:
    std::mutex Mutex;
    std::condition_variable Done;
    bool Finished = false;
    std::thread Thread;
};
