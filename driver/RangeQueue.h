// The ranges of one phase cut fine, for the driver and its workers to claim
// in body order, each with one atomic increment. A thread that finishes early
// simply claims the next range, so a thread that the system preempts holds up
// the phase by the one range it is computing, not by its whole share.
// Who computes which range changes no bit of the result (PhasePlan.h).
#pragma once

#include "driver/PhasePlan.h"

#include <atomic>
#include <cstdint>

struct alignas(64) TRangeQueue {
    // The next range to claim; claims past Count find nothing left.
    std::atomic<std::int32_t> Next{0};
    // Written by the driver before it offers the phase, read after a claim.
    std::int32_t Count = 0;
    const TPlannedRange* Ranges = nullptr;

    // The index of a range for the caller, or -1 when none is left.
    std::int32_t Claim() noexcept
    {
        const std::int32_t Index = Next.fetch_add(1, std::memory_order_relaxed);
        return Index < Count ? Index : -1;
    }
};
