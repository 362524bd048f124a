// What the driver offers in one phase of the phased step: the bodies cut into
// contiguous ranges, one for the driver and one for each worker that is worth
// waking. A pure function of the phase, the body count and what the driver
// knows of its workers, so that it can be checked case by case.
//
// A force range evaluates the pairs inside it once and the pairs leaving it
// from its own side, so the fewer ranges the less work: a phase is cut into
// no more ranges than there are processors, and into fewer when a range is
// not worth a worker's wake-up. Cuts fall on multiples of
// KernelRangeAlignment. Who computes which range never changes a bit of the
// result. An exact force phase cut coarse into several ranges runs on the
// pair schedule (PairSchedule.h), each pair once; its ranges then say which
// threads take part.
#pragma once

#include <chrono>
#include <cstdint>
#include <span>

// Work: a pass of the engine's own over the bodies (the tree's build, a
// method's kicks and drifts), planned as a move phase.
enum class TCalcPhase : std::uint8_t { Forces, Move, Work };

struct TPlanInput {
    TCalcPhase Phase = TCalcPhase::Forces;
    std::int32_t Bodies = 0;
    // The bodies to cut, First .. Last - 1 (Last < 0: up to Bodies). A process
    // that shares the step with others owns only a part of the list; First
    // is then a multiple of KernelRangeAlignment, so the cuts are as well.
    std::int32_t First = 0;
    std::int32_t Last = -1;
    std::int32_t Threads = 1;     // the driver and Threads - 1 workers
    std::int32_t Processors = 1;  // processors of the machine (0: unknown)
    bool WorkersSpin = false;     // workers spin between phases (a processor each)
    bool OfferEverything = false; // tests: one range per thread, every worker offered its range
    bool SplitEverything = false; // tests: one range per thread, offered as usual
};

struct TPlannedRange {
    std::int32_t Start = 0;
    std::int32_t End = 0;
    std::int32_t Worker = 0; // 0: the driver's own range; k: worker k's
    bool Offered = false;    // offered to worker k; otherwise the driver computes it
};

// Fills Ranges (room for Threads entries) in body order, range 0 first, and
// returns how many. WorkerAsleep[k - 1] tells whether worker k sleeps.
std::int32_t PlanPhase(const TPlanInput& Input, std::span<const std::uint8_t> WorkerAsleep,
                       std::span<TPlannedRange> Ranges);

// Where the cut between part Part - 1 and part Part of Bodies bodies cut into
// Parts falls: evenly, rounded down to a multiple of KernelRangeAlignment
// (Bodies itself for Part >= Parts).
std::int32_t PhaseCut(std::int32_t Bodies, std::int32_t Parts, std::int32_t Part);

// What a range must be worth before a worker is offered it: an awake one
// picks a phase up within a microsecond, a sleeping one costs a kernel
// wake-up and the switch to the woken thread.
inline constexpr std::int64_t OfferThreshold = 4096;
inline constexpr std::int64_t WakeThreshold = 32768;

// The phase of Input cut fine, for a phase that PlanPhase cut into Ranges
// ranges: Ranges * ChunksPerRange ranges, evenly and on the same multiples
// (so the bits stay those of any cut), empty ones left out. Fills Chunks
// (room for Ranges * ChunksPerRange entries) in body order and returns how
// many; Worker and Offered are left alone. Claimed in order by whichever
// thread is free, the ranges keep a late thread from holding the phase up
// by more than one of them; each cut costs the pairs across it once more.
std::int32_t CutFine(const TPlanInput& Input, std::int32_t Ranges, std::span<TPlannedRange> Chunks);

// A worker was late when the driver, done with its own ranges, waited for
// it longer than half its own time plus LateWorkerSlack: the system had taken
// its processor (another program wants it too). After a late coarse phase
// the driver cuts phases fine (CutFine) for a stretch of steps; after a late
// fine one, where the worker held up the phase by a single short range, it
// calls the solo probe, or where none judges the step, steps alone (one
// range, each pair once) for a stretch (TLateWorkerRule). A stretch is
// LateStretchFirst steps, twice as long after each further late phase up to
// LateStretchMost, half as long after each phase on time; then the coarse
// cut is tried again. On a quiet machine the coarse cut evaluates fewer
// pairs twice; under load the fine one keeps every running thread busy.
inline constexpr std::int32_t ChunksPerRange = 4;
inline constexpr std::chrono::microseconds LateWorkerSlack{100};
inline constexpr std::int32_t LateStretchFirst = 8;
inline constexpr std::int32_t LateStretchMost = 1024;
