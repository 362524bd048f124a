// Computes the conservation values on a thread of its own, so that the
// pair sum over many bodies never holds up a paint or a timer tick. The
// window hands over a copy of the bodies and later picks up the last
// finished result; while a copy is being worked on, new ones are refused.
#pragma once

#include "engine/Conservation.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

struct TConservationResult {
    TConservation Values;
    std::uint64_t Tag = 0; // what the caller handed in with the copy
};

class TConservationWorker {
public:
    // BeforeCompute runs on the worker thread before each sum (a test holds
    // it there to show that nobody waits for the worker).
    explicit TConservationWorker(std::function<void()> BeforeCompute = {});
    ~TConservationWorker();
    TConservationWorker(const TConservationWorker&) = delete;
    TConservationWorker& operator=(const TConservationWorker&) = delete;

    // False (and nothing taken) while the previous copy is still in work.
    bool Submit(TConservationInput Input, std::uint64_t Tag);
    bool Busy() const;
    std::optional<TConservationResult> Latest() const;
    // How many copies Submit has taken so far.
    std::uint64_t Taken() const;

private:
    void Work();

    const std::function<void()> BeforeCompute;
    mutable std::mutex Mutex;
    std::condition_variable Wake;
    std::optional<TConservationInput> Pending;
    std::uint64_t PendingTag = 0;
    std::uint64_t TakenCount = 0;
    bool Working = false;
    bool Stopping = false;
    std::atomic<bool> Cancel = false; // set once, at the end
    std::optional<TConservationResult> Finished;
    std::thread Thread;
};
