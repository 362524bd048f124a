// Helpers for the driver tests: copying start systems, waiting with a
// deadline, checking that a terminated driver has released everything, and
// the table of thread counts that must all give one thread's bits.
// The scenes and the phased step come from TestScenes.h.
#pragma once

#include <gtest/gtest.h>

#include "driver/CalcThread.h"
#include "driver/GSystemThread.h"
#include "tests/common/SameBodies.h"
#include "tests/common/TestScenes.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <string>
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

// How a driver steps in a thread-count table: the method, the forces, the
// time step and the count of steps, and the hooks that drivers with workers
// follow (a driver alone has no worker to race; null for none).
struct TDriverRun {
    TIntegratorKind Method = TIntegratorKind::Euler;
    TForceKind Forces = TForceKind::Exact;
    double Theta = DefaultTheta;
    double Softening = 0.0;
    double TimeStep = 1.0;
    int Steps = 1;
    // The steps in batches of this many (0: one batch), each ending parked.
    int Batch = 0;
    TDriverTestHooks* Hooks = nullptr;
};

// Steps Start on a driver of Threads threads as Run asks and holds its
// bodies against Expected, bit for bit; the driver and its workers must be
// gone afterwards.
inline ::testing::AssertionResult DriverGives(const TGSystem& Expected, std::unique_ptr<TGSystem> Start,
                                              std::int32_t Threads, const TDriverRun& Run)
{
    auto* Driver = new TGSystemThread(true, Threads, std::move(Start));
    Driver->SetTestHooks(Threads > 1 ? Run.Hooks : nullptr);
    Driver->SetIntegrator(Run.Method);
    Driver->SetForces(Run.Forces);
    Driver->SetTheta(Run.Theta);
    Driver->SetSoftening(Run.Softening);
    Driver->SetTimeStep(Run.TimeStep);
    const int Batch = Run.Batch > 0 ? Run.Batch : std::max(Run.Steps, 1);
    for (int Done = 0; Done < Run.Steps && Driver->LastError().empty(); Done += Batch)
        Driver->RunSteps(static_cast<std::uint64_t>(std::min(Batch, Run.Steps - Done)));
    const std::string Error = Driver->LastError();
    ::testing::AssertionResult Result = SameBodies(*Driver->System(), Expected);
    Driver->Terminate();
    if (!TGSystemThread::WaitAllReleased(20s))
        return ::testing::AssertionFailure() << Threads << " threads: the driver did not release itself";
    if (TGCalcThread::LiveCount() != 0)
        return ::testing::AssertionFailure() << Threads << " threads: workers left behind";
    if (!Error.empty())
        return ::testing::AssertionFailure() << Threads << " threads: " << Error;
    if (!Result)
        return ::testing::AssertionFailure() << Threads << " threads: " << Result.message();
    return ::testing::AssertionSuccess();
}

// The same for every count of Threads, each from a new Make(): the bits of
// one thread (Expected) whatever the count. Names every count that differs.
inline ::testing::AssertionResult EveryThreadCountGives(const TGSystem& Expected,
                                                        const std::function<std::unique_ptr<TGSystem>()>& Make,
                                                        std::initializer_list<std::int32_t> Threads,
                                                        const TDriverRun& Run)
{
    std::string Differ;
    for (const std::int32_t Count : Threads)
        if (const ::testing::AssertionResult One = DriverGives(Expected, Make(), Count, Run); !One)
            Differ += std::string(One.message()) + "\n";
    if (Differ.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Differ;
}
