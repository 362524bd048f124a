// Switches that tests set on one driver (TGSystemThread::SetTestHooks) to
// make its phases fail, stall or spread in ways that real systems rarely
// produce. Programs never set them. The crew's plans read them only through
// its policy (THookPolicy, CrewPolicy.h); a range reads them from its order.
#pragma once

#include <atomic>
#include <cstdint>

struct TDriverTestHooks {
    // The part of worker k (k >= 1) throws at the start of its next
    // computation, by whichever thread, as if the physics had failed there;
    // reset to 0 when it fires. While it is set, every phase is cut into one
    // part per thread, so that worker k has a part even when the driver would
    // keep the whole phase to itself.
    std::atomic<std::int32_t> FailWorker{0};
    // Worker k, woken by an offer, holds back before claiming it: it sets
    // this to -1 and waits until it is 0 again.
    std::atomic<std::int32_t> HoldWorker{0};
    // Every phase is cut into one part per thread and every worker is offered
    // its part (and woken), however small.
    std::atomic<bool> OfferEverything{false};
    // Every phase that is shared at all (with OfferEverything: every phase)
    // is cut fine and its ranges claimed in order (TRangeQueue), as after a
    // late worker.
    std::atomic<bool> CutFine{false};
    // Worker k, about to compute a force range, sleeps SlowMilliseconds first, as if
    // another program had taken its processor; reset to 0 when it fires.
    std::atomic<std::int32_t> SlowWorker{0};
    std::atomic<std::int32_t> SlowMilliseconds{0};
    // Force ranges computed, by any thread and by the workers.
    std::atomic<std::int64_t> ForceRanges{0};
    std::atomic<std::int64_t> WorkerForceRanges{0};
    // Steps given up for a pause.
    std::atomic<std::int64_t> StepsAbandoned{0};
};
