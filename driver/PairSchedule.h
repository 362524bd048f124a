// The exact force phase of the phased step on several threads with each pair
// inside the phase's bodies evaluated once, and the bits of the force range
// (TGSystem::CalcForcesRange) that one thread computes over the same bodies.
//
// A body's force must receive its partners in index order, but a pair can be
// evaluated by any thread as long as its terms are added into both bodies'
// sums in their places. The bodies First .. Last - 1 are cut into strips of
// StripRows rows; strip s evaluates its rows against each other and then
// against every column behind them, in chunks of ChunkColumns columns on a
// grid common to all strips, adding each pair's terms to the row and to the
// column at once (TGSystem::ForcePairTiles). A column receives its rows in
// index order when strip s adds to a chunk only after strip s - 1 has; a row
// body has then received every earlier row before its own strip starts, and
// its own strip adds the later columns in order. So strip s waits, chunk by
// chunk, for strip s - 1's progress: a wavefront one chunk apart.
//
// The work items are claimed in order by whichever thread is free: first the
// start of every chunk's sums (the pulls of the bodies before First, or 0),
// then the strips, each finished with the pulls of the bodies from Last on and
// its records. An item waits only for items claimed before it, so some thread
// is always running the oldest unfinished one and the phase cannot stall.
// Who computes which item changes no bit.
#pragma once

#include "engine/GSystem.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>

class TPairSchedule {
public:
    // The strips' rows, and the chunks' columns at least and at most (a
    // chunk holds whole strips). A chunk's column sums move from one core's
    // cache to the next core's with every strip; tall strips share that cost
    // among more rows (64 rows measured faster than 16 at 1,600 and 6,400
    // bodies on six threads).
    static constexpr std::int32_t StripRows = 64;
    static constexpr std::int32_t LeastChunk = 64;
    static constexpr std::int32_t MostChunk = 256;

    // Before a phase, on the driver, while no thread works on the schedule:
    // the force phase of the bodies First .. Last - 1 of System for Threads
    // threads (System.ForcePiecesRun(First, Last) holds). Allocates only
    // when the bodies or the threads outgrow every earlier phase.
    void Begin(TGSystem& System, std::int32_t First, std::int32_t Last, std::int32_t Threads);
    // Any thread of the phase, Thread its number (0 the driver, k worker k):
    // claims items and computes them until none is left (or the phase is
    // abandoned); returns once the claimed ones are done. A thread whose
    // strip would wait for the strip before computes the chunk's factors
    // first (in its room, below Threads of Begin) and only then waits to add.
    void Work(std::int32_t Thread);

    // The chunk width for a phase of Span bodies on Threads threads: about
    // Span / (4 * Threads), a power of two between LeastChunk and MostChunk.
    // Wide chunks keep the tile loops long, narrow ones the wavefront short.
    static std::int32_t ChunkFor(std::int32_t Span, std::int32_t Threads);

    // A waiter spins this long, then yields its processor while it waits.
    static constexpr std::chrono::microseconds YieldAfter{20};

    // On the driver, before an exact force phase that could run on the
    // schedule: whether it should. After a stalled phase the schedule sits
    // out a stretch of phases (the ranges, which a lost processor holds up
    // only by its own range, run them), StretchFirst phases, twice as many
    // after each further stall up to StretchMost, half as many after each
    // phase without one: on a quiet machine it always runs, under a steady
    // load from other programs seldom.
    bool Wanted() noexcept;
    // On the driver, after a phase on the schedule that took it PhaseTime:
    // whether the phase stalled, and the stretch follows the answer. A
    // wavefront holds every later strip up behind a thread that lost its
    // processor; it stalled when some thread waited longer than a quarter of
    // PhaseTime plus StallSlack for the strip before its own, or the threads
    // together longer than a quarter of their time (many short preemptions
    // on a loaded machine); the short waits of a virtual machine's hiccups
    // cost a phase little.
    bool Finish(std::chrono::nanoseconds PhaseTime) noexcept;
    static constexpr std::chrono::microseconds StallSlack{100};
    static constexpr std::int32_t StretchFirst = 8;
    static constexpr std::int32_t StretchMost = 1024;

private:
    struct alignas(64) TMark {
        std::atomic<std::int32_t> Value{0};
    };

    void StartChunk(std::int32_t Chunk);
    // A thread's room for one chunk's factors (KernelPairFactors).
    struct TRoom {
        std::unique_ptr<double[]> Factors;
        std::unique_ptr<std::uint8_t[]> Touched;
    };

    void RunStrip(std::int32_t Strip, TRoom* Room);
    // Waits until Mark reaches Value; false when the phase was abandoned.
    bool WaitFor(const TMark& Mark, std::int32_t Value);

    TGSystem* System = nullptr;
    std::int32_t First = 0;
    std::int32_t Last = 0;
    std::int32_t Bodies = 0;
    std::int32_t Chunk = LeastChunk;
    std::int32_t Chunks = 0;
    std::int32_t Strips = 0;
    // Items claimed so far: Chunks chunk starts, then Strips strips.
    alignas(64) std::atomic<std::int32_t> Next{0};
    // Per strip: the column up to which it has added its pairs; per chunk:
    // 1 once its sums have started.
    std::unique_ptr<TMark[]> Progress;
    std::unique_ptr<TMark[]> Started;
    // The longest wait of the phase and all its waits together, in
    // nanoseconds, and the threads Begin planned for.
    std::atomic<std::int64_t> LongestWait{0};
    std::atomic<std::int64_t> TotalWait{0};
    std::int32_t Participants = 1;
    std::int32_t Room = 0; // marks of each array
    std::unique_ptr<TRoom[]> Rooms;
    std::int32_t Slots = 0; // rooms
    // The phases left to sit out, and the last stretch.
    std::int32_t PhasesOff = 0;
    std::int32_t Stretch = 0;
};
