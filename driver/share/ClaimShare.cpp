#include "driver/share/ClaimShare.h"

#include "driver/PhasePlan.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <ctime>
#include <linux/futex.h>
#include <stdexcept>
#include <sys/syscall.h>
#include <unistd.h>

// The block: the header, a done word per slot, a read word per process (each
// on its own cache line, since each is written by others than its readers),
// then per slot the forces (x and y per body) and the merge partners (index,
// -1 for none) of every body. The words are plain integers reached through
// std::atomic_ref: nobody constructs the block's objects, it is zeroed
// memory shared by processes.
struct alignas(64) TClaimShare::THeader {
    // The evaluation being claimed, its count of ranges and its next range.
    std::uint64_t Claim;
    // The first evaluation that failed anywhere, 0 while none has.
    alignas(64) std::uint64_t Failed;
    // After a late range: evaluations still to be opened as one range, and
    // the length of the last such stretch (as the driver's, PhasePlan.h).
    std::uint32_t AloneLeft;
    std::uint32_t Stretch;
    alignas(64) std::uint32_t Event; // the futex: bumped by every publication
    std::uint32_t Sleepers;          // processes asleep on it or about to be
};

namespace {

using TWord = std::atomic_ref<std::uint64_t>;
using TEvent = std::atomic_ref<std::uint32_t>;
static_assert(TWord::is_always_lock_free && TEvent::is_always_lock_free,
              "the words are shared by processes: locks in one process's memory cannot guard them");

// A done word: the evaluation in the high bits, its ranges done in the low
// ones. A claim word: the evaluation, its count of ranges, the next range.
constexpr int CountBits = 24;
constexpr int RangeBits = 12;
constexpr std::uint64_t CountMask = (std::uint64_t{1} << CountBits) - 1;
constexpr std::uint64_t RangeMask = (std::uint64_t{1} << RangeBits) - 1;
constexpr std::uint64_t Word(std::uint64_t Evaluation, std::uint64_t Count)
{
    return Evaluation << CountBits | Count;
}
constexpr std::uint64_t EvaluationOf(std::uint64_t W)
{
    return W >> CountBits;
}
constexpr std::uint64_t CountOf(std::uint64_t W)
{
    return W & CountMask;
}
constexpr std::uint64_t ClaimWord(std::uint64_t Evaluation, std::uint64_t Ranges, std::uint64_t Next)
{
    return Word(Evaluation, Ranges << RangeBits | Next);
}
constexpr std::uint64_t RangesOf(std::uint64_t W)
{
    return CountOf(W) >> RangeBits;
}
constexpr std::uint64_t NextOf(std::uint64_t W)
{
    return W & RangeMask;
}

constexpr std::size_t Line = 64;
constexpr std::size_t Lines(std::size_t Bytes)
{
    return (Bytes + Line - 1) / Line * Line;
}

// A sleeper looks again after this even without a wake-up, in case a
// publication's wake-up crossed its falling asleep.
constexpr long SleepLimitNanoseconds = 20'000'000;

void CountDown(std::uint32_t& Counter)
{
    TEvent Left(Counter);
    std::uint32_t Seen = Left.load(std::memory_order_relaxed);
    while (Seen > 0 && !Left.compare_exchange_weak(Seen, Seen - 1, std::memory_order_relaxed)) { }
}

// Not FUTEX_PRIVATE: the word lies in memory that other processes map.
void Sleep(std::uint32_t* Address, std::uint32_t Seen)
{
    const timespec Limit = {0, SleepLimitNanoseconds};
    ::syscall(SYS_futex, Address, FUTEX_WAIT, Seen, &Limit, nullptr, 0);
}

// Tells the sleepers that a word changed; the system call only when
// somebody sleeps.
void Announce(std::uint32_t& EventWord, std::uint32_t& SleepersWord)
{
    TEvent(EventWord).fetch_add(1);
    if (TEvent(SleepersWord).load() != 0)
        ::syscall(SYS_futex, &EventWord, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

} // namespace

std::size_t TClaimShare::BlockBytes(int Processes, std::int32_t Bodies)
{
    const auto N = static_cast<std::size_t>(Bodies);
    return Lines(sizeof(THeader)) + (ResultSlots + static_cast<std::size_t>(Processes)) * Line +
           ResultSlots * (Lines(2 * N * sizeof(double)) + Lines(N * sizeof(std::int32_t)));
}

TClaimShare::TClaimShare(void* Block, int Index, int Processes, std::int32_t Bodies, int RangesPerProcess)
    : Block(static_cast<unsigned char*>(Block))
    , Index(Index)
    , Processes(Processes)
    , Capacity(Bodies)
    , RangesPerEvaluation(std::min(Processes * RangesPerProcess, static_cast<int>(RangeMask)))
{
}

TClaimShare::THeader& TClaimShare::Head() const
{
    return *reinterpret_cast<THeader*>(Block);
}

std::uint64_t& TClaimShare::Done(std::uint64_t E) const
{
    return *reinterpret_cast<std::uint64_t*>(Block + Lines(sizeof(THeader)) + E % ResultSlots * Line);
}

std::uint64_t& TClaimShare::Read(int Process) const
{
    return *reinterpret_cast<std::uint64_t*>(Block + Lines(sizeof(THeader)) +
                                             (ResultSlots + static_cast<std::size_t>(Process)) * Line);
}

double* TClaimShare::Forces(std::uint64_t E) const
{
    const auto N = static_cast<std::size_t>(Capacity);
    const std::size_t Slot = Lines(2 * N * sizeof(double)) + Lines(N * sizeof(std::int32_t));
    return reinterpret_cast<double*>(Block + Lines(sizeof(THeader)) +
                                     (ResultSlots + static_cast<std::size_t>(Processes)) * Line +
                                     E % ResultSlots * Slot);
}

std::int32_t* TClaimShare::Partners(std::uint64_t E) const
{
    const auto N = static_cast<std::size_t>(Capacity);
    return reinterpret_cast<std::int32_t*>(reinterpret_cast<unsigned char*>(Forces(E)) + Lines(2 * N * sizeof(double)));
}

TBodyRange TClaimShare::RangeOf(std::int32_t Claimed) const
{
    return {PhaseCut(Count, Ranges, Claimed), PhaseCut(Count, Ranges, Claimed + 1)};
}

bool TClaimShare::FailedSomewhere() const
{
    return TWord(Head().Failed).load(std::memory_order_acquire) != 0;
}

// Waits until Condition holds or a force phase failed anywhere: spins while
// spinning has paid lately (TSpinBudget), then sleeps on the event.
template <typename Ready>
void TClaimShare::Wait(Ready&& Condition)
{
    const auto Over = [&] { return Condition() || FailedSomewhere(); };
    if (Over())
        return;
    const auto Begin = std::chrono::steady_clock::now();
    if (!Spin.SpinUntil(Over, SpinBudgetFor(Processes))) {
        TEvent Sleepers(Head().Sleepers);
        TEvent Event(Head().Event);
        for (;;) {
            // Announced before the event is read: a publisher that bumps the
            // event after this read sees the sleeper and wakes it, one that
            // bumped it before has its results seen by the check below.
            Sleepers.fetch_add(1);
            const std::uint32_t Seen = Event.load();
            const bool Done = Over();
            if (!Done)
                Sleep(&Head().Event, Seen);
            Sleepers.fetch_sub(1);
            if (Done)
                break;
        }
    }
    Exchanging += std::chrono::steady_clock::now() - Begin;
}

// The next range of the current evaluation, or -1 when all are claimed. The
// first claim opens the evaluation and fixes its count of ranges for all. A
// process that is still at an earlier evaluation finds nothing: the others
// have moved on only because that one's ranges were all done.
std::int32_t TClaimShare::Claim()
{
    TWord Claims(Head().Claim);
    std::uint64_t Seen = Claims.load(std::memory_order_acquire);
    for (;;) {
        const std::uint64_t At = EvaluationOf(Seen);
        if (At > Evaluation)
            return -1;
        const bool Opening = At < Evaluation;
        const std::uint64_t Of = Opening ? OpeningRanges() : RangesOf(Seen);
        const std::uint64_t Next = Opening ? 0 : NextOf(Seen);
        if (Next >= Of) {
            Ranges = static_cast<std::int32_t>(Of);
            return -1;
        }
        if (Claims.compare_exchange_weak(Seen, ClaimWord(Evaluation, Of, Next + 1), std::memory_order_acq_rel,
                                         std::memory_order_acquire)) {
            Ranges = static_cast<std::int32_t>(Of);
            if (Opening && Of == 1)
                CountDown(Head().AloneLeft);
            return static_cast<std::int32_t>(Next);
        }
    }
}

std::uint64_t TClaimShare::OpeningRanges() const
{
    return TEvent(Head().AloneLeft).load(std::memory_order_relaxed) > 0
               ? 1
               : static_cast<std::uint64_t>(RangesPerEvaluation);
}

// A process that computed a range and then waited for another's longer than
// half its own time (plus the slack of a wake-up) waited for a process that
// the system did not run: the next evaluations are one range each, claimed
// by whoever comes first, for a stretch that doubles while the ranges stay
// late and halves while they are on time. Under load one process then
// evaluates each pair once while the others sleep, instead of all of them
// evaluating more pairs and waiting for each other; on a quiet machine the
// ranges are on time and stay shared.
void TClaimShare::NoteLateness(std::chrono::steady_clock::duration Own, std::chrono::steady_clock::duration Waited)
{
    TEvent Stretch(Head().Stretch);
    if (Waited <= Own / 2 + LateWorkerSlack) {
        Stretch.store(Stretch.load(std::memory_order_relaxed) / 2, std::memory_order_relaxed);
        return;
    }
    const auto Longer = static_cast<std::uint32_t>(std::clamp(
        static_cast<std::int32_t>(Stretch.load(std::memory_order_relaxed)) * 2, LateStretchFirst, LateStretchMost));
    Stretch.store(Longer, std::memory_order_relaxed);
    TEvent(Head().AloneLeft).store(Longer, std::memory_order_relaxed);
}

// One more range of the current evaluation done.
void TClaimShare::MarkDone()
{
    TWord Word_(Done(Evaluation));
    std::uint64_t Seen = Word_.load(std::memory_order_relaxed);
    while (!Word_.compare_exchange_weak(Seen,
                                        Word(Evaluation, EvaluationOf(Seen) == Evaluation ? CountOf(Seen) + 1 : 1),
                                        std::memory_order_release, std::memory_order_relaxed)) { }
    Announce(Head().Event, Head().Sleepers);
}

// The range computed here: its bodies' forces and partners into the slot.
void TClaimShare::Publish(const TGSystem& System)
{
    if (Current < 0)
        return;
    const TBodyRange Range = RangeOf(Current);
    const TBodyList& Objects = System.Objects;
    double* To = Forces(Evaluation);
    std::int32_t* Partner = Partners(Evaluation);
    for (std::int32_t I = Range.Start; I < Range.End; ++I) {
        const TMasseObjekt& B = *Objects[I];
        To[2 * static_cast<std::size_t>(I)] = B.ForceX;
        To[2 * static_cast<std::size_t>(I) + 1] = B.ForceY;
        Partner[I] = B.MergePartner ? Objects.IndexOf(B.MergePartner) : -1;
    }
    Current = -1;
    ++Computed;
    MarkDone();
    Published = std::chrono::steady_clock::now();
}

// The next range with bodies, or -1; empty ones (few bodies) are done as
// they are claimed.
std::int32_t TClaimShare::ClaimBodies()
{
    for (;;) {
        const std::int32_t Claimed = FailedSomewhere() ? -1 : Claim();
        if (Claimed < 0)
            return -1;
        const TBodyRange Range = RangeOf(Claimed);
        if (Range.Start < Range.End)
            return Claimed;
        MarkDone();
    }
}

TBodyRange TClaimShare::ForceRange(std::int32_t Bodies)
{
    ++Evaluation;
    Count = Bodies;
    Current = -1;
    Ranges = 0;
    ComputedBefore = Computed;
    if (Bodies > Capacity) {
        // Beyond the block: the step fails everywhere instead.
        Fail();
        return {};
    }
    // The slot is free once every process has read what it held before.
    const std::uint64_t Free = Evaluation > ResultSlots ? Evaluation - ResultSlots : 0;
    Wait([&] {
        for (int K = 0; K < Processes; ++K)
            if (TWord(Read(K)).load(std::memory_order_acquire) < Free)
                return false;
        return true;
    });
    Began = std::chrono::steady_clock::now();
    Current = ClaimBodies();
    return Current < 0 ? TBodyRange{} : RangeOf(Current);
}

TBodyRange TClaimShare::NextForceRange(const TGSystem& System)
{
    Publish(System);
    Current = ClaimBodies();
    return Current < 0 ? TBodyRange{} : RangeOf(Current);
}

void TClaimShare::Fail()
{
    TWord Failed(Head().Failed);
    std::uint64_t None = 0;
    Failed.compare_exchange_strong(None, Evaluation, std::memory_order_release, std::memory_order_relaxed);
    Announce(Head().Event, Head().Sleepers);
}

void TClaimShare::ShareContacts(TGSystem& System, std::exception_ptr Failure)
{
    if (Failure) {
        Shared = Here = true;
        Fail();
        std::rethrow_exception(Failure);
    }
    Publish(System);
    // Ranges is 0 when this process found the evaluation over before its
    // first claim: then every range is done.
    const std::uint64_t Complete = Word(Evaluation, static_cast<std::uint64_t>(Ranges));
    TWord DoneWord(Done(Evaluation));
    const auto Ready = [&] { return Ranges == 0 || DoneWord.load(std::memory_order_acquire) == Complete; };
    Wait(Ready);
    if (FailedSomewhere() || !Ready()) {
        Shared = true;
        throw std::runtime_error("another process failed");
    }
    if (Ranges > 1 && Computed > ComputedBefore)
        NoteLateness(Published - Began, std::chrono::steady_clock::now() - Published);

    TBodyList& Objects = System.Objects;
    const double* From = Forces(Evaluation);
    const std::int32_t* Partner = Partners(Evaluation);
    for (std::int32_t I = 0; I < Count; ++I) {
        TMasseObjekt& B = *Objects[I];
        B.ForceX = From[2 * static_cast<std::size_t>(I)];
        B.ForceY = From[2 * static_cast<std::size_t>(I) + 1];
        B.MergePartner = Partner[I] >= 0 ? Objects[Partner[I]] : nullptr;
    }
    Bytes += static_cast<std::uint64_t>(Count) * (2 * sizeof(double) + sizeof(std::int32_t));
    TWord(Read(Index)).store(Evaluation, std::memory_order_release);
    Announce(Head().Event, Head().Sleepers);
    Exchanged();
}

// Every process has every body's force and partner, and runs the same
// contact pass: each moves all survivors itself, and nothing is traded after.
TBodyRange TClaimShare::MoveRange(const TGSystem& System)
{
    return {0, System.GetCount()};
}

void TClaimShare::ShareForces(TGSystem& System, std::exception_ptr Failure)
{
    ShareContacts(System, Failure);
}
