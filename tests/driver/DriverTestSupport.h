// Helpers for the driver tests: copying start systems, waiting with a
// deadline, and checking that a terminated driver has released everything.
// The scenes and the phased step come from TestScenes.h.
#pragma once

#include <gtest/gtest.h>

#include "driver/CalcThread.h"
#include "driver/GSystemThread.h"
#include "tests/common/SameBodies.h"
#include "tests/common/TestScenes.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace std::chrono_literals;

inline std::unique_ptr<TGSystem> CopyOf(const TGSystem& Source)
{
    auto System = std::make_unique<TGSystem>();
    for (std::int32_t I = 0; I < Source.GetCount(); ++I)
        System->Objects.Add(CopyObject(*Source.GetObject(I)));
    return System;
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
