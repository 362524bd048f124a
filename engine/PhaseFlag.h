// The Busy flag of one worker: the driver starts a phase with one store, the
// worker reports its end with one store, and each side waits for the other by
// spinning on the flag.
//
// Spinning keeps a phase cheap (no kernel call while both sides are awake),
// but a thread that spins for long holds a processor: while the driver is
// parked, and when there are more threads than processors (the spinner then
// sits on the core that the thread it waits for needs). So a waiter spins for
// a budget (TSpinBudget: up to SpinBudget, next to nothing when the step has
// more threads than the machine has processors) and then sleeps in the kernel (C++20
// atomic wait). It says so in the flag word itself, and the other side makes
// the wake-up call only when it finds a sleeper there: a busy simulation
// makes no kernel calls at all.
//
//   Idle --Start--> Busy --Finish--> Idle
//   Idle  -> IdleAsleep   the worker sleeps until the next Start
//   Busy  -> BusyAsleep   the driver sleeps until Finish
//
// Every change is an atomic exchange or compare-exchange on the one word, so
// a sleeper mark and the store it races with are always seen in one order
// and no wake-up is lost.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <thread>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

// Tells the processor that this is a spin-wait loop (saves power and frees
// the sibling hyper-thread).
inline void CpuRelax() noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    _mm_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// How long a waiter spins at most before it sleeps when every thread has a
// processor of its own: long against the hand-over of a phase between awake
// threads (well below a microsecond), short against a pause or a scheduler
// time slice.
inline constexpr std::chrono::nanoseconds SpinBudget = std::chrono::microseconds(75);

// The ceiling of the spin budget for a step shared by Threads threads: with
// more threads than processors a spinner mostly keeps the thread it waits for
// off the processor, so it sleeps almost at once.
inline std::chrono::nanoseconds SpinBudgetFor(std::int32_t Threads) noexcept
{
    const unsigned Processors = std::thread::hardware_concurrency();
    if (Processors != 0 && static_cast<unsigned>(Threads) > Processors)
        return std::chrono::nanoseconds(0);
    return SpinBudget;
}

// One waiter's spin budget, following how its waits have ended lately: halved
// after a wait that had to sleep, doubled after one that ended while
// spinning. When other programs load the processors, spinning stops paying
// and the waiter soon sleeps almost at once; when they are gone, it spins again.
class TSpinBudget {
public:
    // Spins until Done() is true or the budget (at most Ceiling) has passed,
    // polling a few dozen times at least; returns Done().
    template <typename Predicate>
    bool SpinUntil(Predicate Done, std::chrono::nanoseconds Ceiling) noexcept
    {
        const std::chrono::nanoseconds Budget = std::min(Current, Ceiling);
        const auto Deadline = std::chrono::steady_clock::now() + Budget;
        for (;;) {
            for (int I = 0; I < 32; ++I) {
                if (Done()) {
                    Current = std::min(std::max(Budget * 2, Floor), SpinBudget);
                    return true;
                }
                CpuRelax();
            }
            if (std::chrono::steady_clock::now() >= Deadline)
                break;
        }
        Current = std::max(Budget / 2, Floor);
        return Done();
    }

private:
    static constexpr std::chrono::nanoseconds Floor = std::chrono::microseconds(2);
    std::chrono::nanoseconds Current = SpinBudget;
};

// One cache line of its own, so that the driver polling one worker's flag
// does not slow down the neighbour's.
class alignas(64) TPhaseFlag {
public:
    // Driver: start a phase. Everything the driver wrote before is visible to
    // the worker once it sees the flag set.
    void Start() noexcept
    {
        if (Word.exchange(Busy, std::memory_order_acq_rel) == IdleAsleep)
            Word.notify_one();
    }

    // Worker: the phase is done; publishes the worker's writes.
    void Finish() noexcept
    {
        if (Word.exchange(Idle, std::memory_order_acq_rel) == BusyAsleep)
            Word.notify_one();
    }

    bool IsBusy() const noexcept { return IsBusyValue(Word.load(std::memory_order_acquire)); }

    // Worker: returns once a phase has been started.
    void WaitStarted(TSpinBudget& Budget, std::chrono::nanoseconds Ceiling) noexcept
    {
        if (Budget.SpinUntil([this] { return IsBusy(); }, Ceiling))
            return;
        std::uint32_t Expected = Idle;
        if (!Word.compare_exchange_strong(Expected, IdleAsleep, std::memory_order_acq_rel,
                                          std::memory_order_acquire))
            return; // started while we gave up spinning
        while (Word.load(std::memory_order_acquire) == IdleAsleep)
            Word.wait(IdleAsleep, std::memory_order_acquire);
    }

    // Driver: returns once the phase in progress is done.
    void WaitFinished(TSpinBudget& Budget, std::chrono::nanoseconds Ceiling) noexcept
    {
        if (Budget.SpinUntil([this] { return !IsBusy(); }, Ceiling))
            return;
        std::uint32_t Expected = Busy;
        if (!Word.compare_exchange_strong(Expected, BusyAsleep, std::memory_order_acq_rel,
                                          std::memory_order_acquire))
            return; // finished (and perhaps already asleep for the next phase)
        while (Word.load(std::memory_order_acquire) == BusyAsleep)
            Word.wait(BusyAsleep, std::memory_order_acquire);
    }

private:
    static constexpr std::uint32_t Idle = 0;
    static constexpr std::uint32_t Busy = 1;
    static constexpr std::uint32_t IdleAsleep = 2;
    static constexpr std::uint32_t BusyAsleep = 3;

    static bool IsBusyValue(std::uint32_t Value) noexcept { return Value == Busy || Value == BusyAsleep; }

    std::atomic<std::uint32_t> Word{Idle};
};

static_assert(alignof(TPhaseFlag) == 64 && sizeof(TPhaseFlag) == 64, "a phase flag fills one cache line");
