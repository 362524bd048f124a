/*
 * Hands one copy at a time through a single slot to a thread that sums it and keeps just the
 * latest result. One mutex guards the slot, the flags and the result, but is not held during the
 * sum.
 */
#include "simulator/ConservationWorker.h"

#include <utility>

// Work uses the other members at once, so Thread must stay the last one declared.
TConservationWorker::TConservationWorker(std::function<void()> BeforeCompute)
    : BeforeCompute(std::move(BeforeCompute))
    , Thread([this] { Work(); })
{
}

TConservationWorker::~TConservationWorker()
{
    {
        std::lock_guard Lock(Mutex);
        Stopping = true;
    }
    Cancel = true;
    Wake.notify_all();
    Thread.join();
}

bool TConservationWorker::Submit(TConservationInput Input, std::uint64_t Tag)
{
    {
        std::lock_guard Lock(Mutex);
        // Work empties the slot and sets Working under one lock, so no caller sees a false idle
        // moment between them.
        if (Working || Pending)
            return false;
        Pending = std::move(Input);
        PendingTag = Tag;
        ++TakenCount;
    }
    Wake.notify_all();
    return true;
}

bool TConservationWorker::Busy() const
{
    std::lock_guard Lock(Mutex);
    return Working || Pending.has_value();
}

std::uint64_t TConservationWorker::Taken() const
{
    std::lock_guard Lock(Mutex);
    return TakenCount;
}

std::optional<TConservationResult> TConservationWorker::Latest() const
{
    std::lock_guard Lock(Mutex);
    return Finished;
}

void TConservationWorker::Work()
{
    for (;;) {
        TConservationInput Input;
        std::uint64_t Tag = 0;
        {
            std::unique_lock Lock(Mutex);
            Wake.wait(Lock, [this] { return Stopping || Pending.has_value(); });
            // Checked before the slot: a copy still waiting at shutdown is dropped.
            if (Stopping)
                return;
            Input = std::move(*Pending);
            Pending.reset();
            Tag = PendingTag;
            Working = true;
        }
        if (BeforeCompute)
            BeforeCompute();
        TConservationResult Result{ComputeConservation(Input, &Cancel), Tag};
        std::lock_guard Lock(Mutex);
        Finished = Result;
        Working = false;
    }
}
