#include "driver/PairSchedule.h"

#include "driver/PhaseFlag.h"
#include "engine/GravityKernels.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <utility>

void TPairSchedule::Begin(TGSystem& Of, std::int32_t From, std::int32_t To, std::int32_t Threads)
{
    System = &Of;
    First = From;
    Last = To;
    Bodies = Of.GetCount();
    const std::int32_t Span = Last - First;
    Chunk = ChunkFor(Span, Threads);
    Chunks = (Span + Chunk - 1) / Chunk;
    Strips = (Span + StripRows - 1) / StripRows;
    // Sized for every body of the system, not for this phase's span: the
    // ranges that shared steps claim vary in length from step to step, and
    // a step must not allocate for a longer one.
    if (const std::int32_t MostStrips = (Bodies + StripRows - 1) / StripRows; MostStrips > Room) {
        Room = MostStrips;
        Progress = std::make_unique<TMark[]>(static_cast<std::size_t>(Room));
        Started = std::make_unique<TMark[]>(static_cast<std::size_t>(Room));
    }
    if (Threads > Slots) {
        Rooms = std::make_unique<TRoom[]>(static_cast<std::size_t>(Threads));
        for (std::int32_t T = 0; T < Threads; ++T) {
            Rooms[T].Factors = std::make_unique<double[]>(
                static_cast<std::size_t>(KernelFactorRoom(StripRows, MostChunk)));
            Rooms[T].Touched = std::make_unique<std::uint8_t[]>(
                static_cast<std::size_t>(KernelTouchRoom(StripRows, MostChunk)));
        }
        Slots = Threads;
    }
    for (std::int32_t S = 0; S < Strips; ++S)
        Progress[S].Value.store(0, std::memory_order_relaxed);
    for (std::int32_t K = 0; K < Chunks; ++K)
        Started[K].Value.store(0, std::memory_order_relaxed);
    // The offer of the phase to the workers publishes all of this.
    Next.store(0, std::memory_order_relaxed);
    LongestWait.store(0, std::memory_order_relaxed);
    TotalWait.store(0, std::memory_order_relaxed);
    Participants = std::max(Threads, 1);
}

std::int32_t TPairSchedule::ChunkFor(std::int32_t Span, std::int32_t Threads)
{
    const std::int32_t Want = Span / (4 * std::max(Threads, 1));
    std::int32_t Width = LeastChunk;
    while (Width * 2 <= std::min(Want, MostChunk))
        Width *= 2;
    return Width;
}

bool TPairSchedule::Wanted() noexcept
{
    if (PhasesOff == 0)
        return true;
    --PhasesOff;
    return false;
}

bool TPairSchedule::Finish(std::chrono::nanoseconds PhaseTime) noexcept
{
    const std::chrono::nanoseconds Longest{LongestWait.load(std::memory_order_relaxed)};
    const std::chrono::nanoseconds Total{TotalWait.load(std::memory_order_relaxed)};
    if (Longest <= PhaseTime / 4 + StallSlack && Total <= PhaseTime * Participants / 4 + StallSlack) {
        Stretch /= 2;
        return false;
    }
    Stretch = std::clamp(Stretch * 2, StretchFirst, StretchMost);
    PhasesOff = Stretch;
    return true;
}

void TPairSchedule::Work(std::int32_t Thread)
{
    TRoom* Room = Thread >= 0 && Thread < Slots ? &Rooms[static_cast<std::size_t>(Thread)] : nullptr;
    for (;;) {
        const std::int32_t Item = Next.fetch_add(1, std::memory_order_relaxed);
        if (Item >= Chunks + Strips || System->ForcesAbandoned())
            return;
        if (Item < Chunks)
            StartChunk(Item);
        else
            RunStrip(Item - Chunks, Room);
    }
}

// The first partners of every body of the chunk: those before First.
void TPairSchedule::StartChunk(std::int32_t K)
{
    const std::int32_t Start = First + K * Chunk;
    System->ForcesOutside(Start, std::min(Start + Chunk, Last), 0, First, true);
    Started[K].Value.store(1, std::memory_order_release);
}

void TPairSchedule::RunStrip(std::int32_t S, TRoom* Room)
{
    const std::int32_t Start = First + S * StripRows;
    const std::int32_t End = std::min(Start + StripRows, Last);
    // Every column this strip adds to has had the strips before it added
    // (and, for strip 0, its sums started): the rows' own sums too.
    const auto MarkFor = [&](std::int32_t Column, std::int32_t ChunkIndex) -> std::pair<const TMark*, std::int32_t> {
        return S > 0 ? std::pair{&Progress[S - 1], Column} : std::pair{&Started[ChunkIndex], 1};
    };
    const auto Ready = [&](std::int32_t Column, std::int32_t ChunkIndex) {
        const auto [Mark, Value] = MarkFor(Column, ChunkIndex);
        return WaitFor(*Mark, Value);
    };
    if (!Ready(End, (Start - First) / Chunk))
        return;
    System->ForcePairTiles(Start, End, Start, End);
    for (std::int32_t From = End; From < Last;) {
        const std::int32_t ChunkIndex = (From - First) / Chunk;
        const std::int32_t To = std::min(First + (ChunkIndex + 1) * Chunk, Last);
        const auto [Mark, Value] = MarkFor(To, ChunkIndex);
        if (Mark->Value.load(std::memory_order_acquire) >= Value) {
            System->ForcePairTiles(Start, End, From, To);
        } else if (Room != nullptr) {
            // The strip before is not through these columns yet: the
            // divider's work on them goes ahead meanwhile, only the adds wait.
            System->ForcePairFactors(Start, End, From, To, Room->Factors.get(), Room->Touched.get());
            if (!WaitFor(*Mark, Value))
                return;
            System->ForcePairAdds(Start, End, From, To, Room->Factors.get(), Room->Touched.get());
        } else {
            if (!WaitFor(*Mark, Value))
                return;
            System->ForcePairTiles(Start, End, From, To);
        }
        Progress[S].Value.store(To, std::memory_order_release);
        From = To;
    }
    Progress[S].Value.store(Last, std::memory_order_release);
    System->ForcesOutside(Start, End, Last, Bodies, false);
    if (!System->ForcesAbandoned())
        System->StoreForces(Start, End);
}

bool TPairSchedule::WaitFor(const TMark& Mark, std::int32_t Value)
{
    // The strip before is at most a chunk's time (a few microseconds) ahead
    // of this one; a thread that is much later has lost its processor, and
    // then this one yields its own rather than keep it from that thread
    // (spinning on, it measured three times slower on a loaded machine).
    const auto Reached = [&] { return Mark.Value.load(std::memory_order_acquire) >= Value; };
    if (Reached())
        return true;
    const auto Began = std::chrono::steady_clock::now();
    const auto Deadline = Began + YieldAfter;
    bool Yielding = false;
    while (!Reached()) {
        if (System->ForcesAbandoned())
            return false;
        if (Yielding) {
            std::this_thread::yield();
            continue;
        }
        for (int I = 0; I < 64; ++I)
            CpuRelax();
        Yielding = std::chrono::steady_clock::now() >= Deadline;
    }
    const std::int64_t Waited = (std::chrono::steady_clock::now() - Began).count();
    TotalWait.fetch_add(Waited, std::memory_order_relaxed);
    std::int64_t Longest = LongestWait.load(std::memory_order_relaxed);
    while (Waited > Longest && !LongestWait.compare_exchange_weak(Longest, Waited, std::memory_order_relaxed)) { }
    return true;
}
