// The claim word of one worker: who computes the worker's part of
// the phase in progress, and who sleeps waiting for the other side.
//
// The driver offers a phase to a worker with one store of a new phase number
// (a generation) in state Open. Whoever gets there first claims the part
// with one compare-exchange on that word: the worker (Open -> Taken, then
// Done when it has finished), or the driver once its own part is done
// (Open -> Done: stolen, it computes the part itself). A part is thus
// computed exactly once per phase, and since its computation is the same
// whoever does it, the results do not depend on who did.
//
// A worker waits for the state Open, never for a number it has not seen: a
// phase number comes round again after 2^29 - 1 phases, and a worker offered
// nothing for exactly that long must still see its next offer. A worker that
// wakes late finds its part stolen (the word is Done again, or Open with a
// later number, which it then claims: the order it reads after claiming is
// always the one of the offer it claimed).
//
// The driver need not offer a phase at all: for a part too small to pay for
// a kernel wake-up it leaves the word alone and computes the part itself, so
// a sleeping worker sleeps on (TGSystemThread decides).
//
// Spinning keeps a phase cheap (no kernel call while both sides are awake),
// but a thread that spins for long holds a processor: while the driver is
// parked, and when there are more threads than processors (the spinner then
// sits on the core that the thread it waits for needs). So a waiter spins for
// a budget (TSpinBudget: up to SpinBudget, next to nothing when the step has
// more threads than the machine has processors) and then sleeps in the kernel
// (C++20 atomic wait). It says so with the Sleeper bit of the word, and the
// other side makes the wake-up call only when it finds that bit: a busy
// simulation makes no kernel calls at all. The bit belongs to the worker in
// state Done (it waits for an offer) and to the driver in state Taken (it
// waits for the worker's end); an offer clears it.
//
//   gen g Done  --Offer(h)-->  h Open --Claim--> h Taken --Finish--> h Done
//                              h Open --Steal--> h Done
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
// The same between the short phases of a tree's step (TGCalcThread): a
// dozen in a row, each as long as a worker's wake-up, so that a worker asleep
// in each would make each wait for its wake-up; the force phase's ranges
// take up to a millisecond longer on one thread than on another.
inline constexpr std::chrono::nanoseconds BurstSpinBudget = std::chrono::microseconds(1000);

// The ceiling of the spin budget for a step shared by Threads threads: with
// more threads than processors a spinner mostly keeps the thread it waits for
// off the processor, so it sleeps almost at once.
inline std::chrono::nanoseconds SpinBudgetFor(std::int32_t Threads) noexcept
{
    static const unsigned Processors = std::thread::hardware_concurrency();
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
    // Most: the longest budget it grows to.
    explicit TSpinBudget(std::chrono::nanoseconds Most = SpinBudget) noexcept : Most(Most), Current(Most) { }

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
                    Current = std::min(std::max(Budget * 2, Floor), Most);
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
    std::chrono::nanoseconds Most;
    std::chrono::nanoseconds Current;
};

// One cache line of its own, so that the driver polling one worker's word
// does not slow down the neighbour's.
class alignas(64) TPhaseFlag {
public:
    // The next phase number after Generation; never 0, the number of a word
    // that has not been offered anything yet.
    static std::uint32_t NextGeneration(std::uint32_t Generation) noexcept
    {
        const std::uint32_t Next = (Generation + 1) & GenerationMask;
        return Next == 0 ? 1 : Next;
    }
    static constexpr std::uint32_t LastGeneration() noexcept { return GenerationMask; }

    // Driver: offers phase Generation (a new number). Everything the driver
    // wrote before is visible to the worker once it has claimed the part.
    // Wakes the worker if it sleeps.
    void Offer(std::uint32_t Generation) noexcept
    {
        if (Word.exchange(Make(Generation, Open), std::memory_order_acq_rel) & Sleeper)
            Word.notify_one();
    }

    // Driver: whether the worker sleeps waiting for an offer (a hint: it may
    // fall asleep right after).
    bool WorkerAsleep() const noexcept
    {
        const std::uint32_t Value = Word.load(std::memory_order_relaxed);
        return (Value & Sleeper) != 0 && StateOf(Value) == Done;
    }

    // Driver or worker: claims the part of phase Generation if nobody has;
    // the driver's claim (Steal) marks it done at once.
    bool Claim(std::uint32_t Generation) noexcept { return Move(Generation, Taken); }
    bool Steal(std::uint32_t Generation) noexcept { return Move(Generation, Done); }

    // Worker: the part it claimed is done; publishes the worker's writes.
    void Finish(std::uint32_t Generation) noexcept
    {
        if (Word.exchange(Make(Generation, Done), std::memory_order_acq_rel) & Sleeper)
            Word.notify_one();
    }

    // Worker: waits until a phase is offered and not yet claimed, and
    // returns its number (for Claim).
    std::uint32_t WaitOffered(TSpinBudget& Budget, std::chrono::nanoseconds Ceiling) noexcept
    {
        const std::uint32_t Value = Await([](std::uint32_t V) { return StateOf(V) == Open; }, Done, Budget, Ceiling);
        return GenerationOf(Value);
    }

    // Driver: returns once the worker has finished the part of phase
    // Generation; call it when the part could not be stolen.
    void WaitFinished(std::uint32_t Generation, TSpinBudget& Budget, std::chrono::nanoseconds Ceiling) noexcept
    {
        const std::uint32_t Finished = Make(Generation, Done);
        Await([Finished](std::uint32_t V) { return (V & ~Sleeper) == Finished; }, Taken, Budget, Ceiling);
    }

    // Whether the part of phase Generation is claimed and not yet finished.
    bool IsBusy(std::uint32_t Generation) const noexcept
    {
        const std::uint32_t Value = Word.load(std::memory_order_acquire);
        return GenerationOf(Value) == Generation && StateOf(Value) == Taken;
    }

private:
    // Bits 0-1 the state, bit 2 the sleeper mark, the rest the generation.
    static constexpr std::uint32_t Open = 0;
    static constexpr std::uint32_t Taken = 1;
    static constexpr std::uint32_t Done = 2;
    static constexpr std::uint32_t StateMask = 3;
    static constexpr std::uint32_t Sleeper = 4;
    static constexpr int GenerationShift = 3;
    static constexpr std::uint32_t GenerationMask = ~std::uint32_t{0} >> GenerationShift;

    static constexpr std::uint32_t Make(std::uint32_t Generation, std::uint32_t State) noexcept
    {
        return (Generation << GenerationShift) | State;
    }
    static constexpr std::uint32_t GenerationOf(std::uint32_t Value) noexcept { return Value >> GenerationShift; }
    static constexpr std::uint32_t StateOf(std::uint32_t Value) noexcept { return Value & StateMask; }

    bool Move(std::uint32_t Generation, std::uint32_t State) noexcept
    {
        std::uint32_t Expected = Make(Generation, Open);
        return Word.compare_exchange_strong(Expected, Make(Generation, State), std::memory_order_acq_rel,
                                            std::memory_order_relaxed);
    }

    // Spins until Ready(word), then sleeps whenever the word is in SleepState,
    // the state in which the other side will find the sleeper mark and wake
    // this thread; in any other state nobody would wake it, so it yields.
    // Returns the word that was ready.
    template <typename Predicate>
    std::uint32_t Await(Predicate Ready, std::uint32_t SleepState, TSpinBudget& Budget,
                        std::chrono::nanoseconds Ceiling) noexcept
    {
        std::uint32_t Value = Word.load(std::memory_order_acquire);
        if (Budget.SpinUntil([&] { return Ready(Value = Word.load(std::memory_order_acquire)); }, Ceiling))
            return Value;
        for (Value = Word.load(std::memory_order_acquire); !Ready(Value);
             Value = Word.load(std::memory_order_acquire)) {
            if (StateOf(Value) != SleepState) {
                std::this_thread::yield();
                continue;
            }
            if ((Value & Sleeper) == 0 && !Word.compare_exchange_weak(Value, Value | Sleeper, std::memory_order_acq_rel,
                                                                      std::memory_order_acquire))
                continue;
            Word.wait(Value | Sleeper, std::memory_order_acquire);
        }
        return Value;
    }

    std::atomic<std::uint32_t> Word{Make(0, Done)};
};

static_assert(alignof(TPhaseFlag) == 64 && sizeof(TPhaseFlag) == 64, "a phase flag fills one cache line");
