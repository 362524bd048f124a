// A worker thread: computes one range of the bodies in the force phase, in
// the move phase or in a work phase (a pass of the engine's own) of a shared
// step, whenever the driver (TGSystemThread)
// offers it one. It decides nothing by itself.
//
// The driver cuts the bodies into contiguous ranges (PlanPhase), keeps one
// for itself and runs the contact pass alone in between. In the force phase a
// range writes only the forces and merge partners of its own bodies and reads
// everyone's positions, masses and diameters; in the move phase it reads and
// writes only its own bodies. So no two threads write the same body within a
// phase and no lock is taken inside a step: the claim word of each worker
// (TPhaseFlag) is the only synchronisation.
//
// A range is computed by whoever claims it first: the worker, or the driver,
// which takes over the ranges of workers that are late or asleep
// (ComputeRange is the one computation for both). After a worker was late
// over a range it had claimed, the driver cuts phases fine for a while and
// every thread claims the next range in order (TRangeQueue) until none is
// left. Each offer carries the
// whole order by value (phase, range, time step, system), so a worker holds
// nothing of the driver's between phases.
#pragma once

#include "driver/DriverTestHooks.h"
#include "engine/ForceTree.h"
#include "engine/GSystem.h"
#include "engine/RangeRunner.h"
#include "driver/PhaseFlag.h"
#include "driver/PhasePlan.h"
#include "driver/RangeQueue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <thread>
#include <utility>

class TPairSchedule;

struct TCalcOrder {
    TCalcPhase Phase = TCalcPhase::Forces;
    std::int32_t Start = 0;
    std::int32_t End = 0;
    double TimeStep = 0.0;
    TGSystem* System = nullptr;
    std::int32_t Worker = 0; // whose range it is: 0 the driver's, k worker k's
    TDriverTestHooks* Hooks = nullptr;
    // Built for this force phase when it approximates the forces, else null.
    const TForceTree* Tree = nullptr;
    std::int32_t Thread = 0; // who computes it (the driver takes over ranges): 0 the driver, k worker k
    // Not null: the ranges of the phase are cut fine, and the order is to
    // claim and compute them until none is left (Start and End unused).
    TRangeQueue* Queue = nullptr;
    // The work of a work phase.
    const TRangeWork* Work = nullptr;
    // Not null: the exact force phase runs on a pair schedule, and the order
    // is to work on it until nothing is left to claim (Start and End unused).
    TPairSchedule* Pairs = nullptr;
};

// The range of an order: what a worker computes, and what the driver
// computes for its own range and for a range it took over.
void ComputeRange(const TCalcOrder& Order);
// The range of an order, or, for an order on a queue, every range the
// calling thread can still claim from it, or, for an order on a pair
// schedule, every item it can still claim there.
void ComputeOrder(const TCalcOrder& Order);

class TGCalcThread {
public:
    // Starts worker Number (1, 2, ...) at once; it waits for its first offer.
    // SpinCeiling is the most it spins before it sleeps (TSpinBudget).
    TGCalcThread(std::int32_t Number, std::chrono::nanoseconds SpinCeiling);
    // Joins the thread: call it only after Terminate.
    ~TGCalcThread();

    TGCalcThread(const TGCalcThread&) = delete;
    TGCalcThread& operator=(const TGCalcThread&) = delete;

    // Driver side. Offer an order under a phase number (TPhaseFlag::
    // NextGeneration) only when the worker's part of the previous phase is
    // not busy; wakes the worker if it sleeps.
    void Offer(const TCalcOrder& Value, std::uint32_t Generation);
    bool WorkerAsleep() const { return Busy.WorkerAsleep(); }
    // Takes the offered part over unless the worker has claimed it.
    bool Steal(std::uint32_t Generation) { return Busy.Steal(Generation); }
    bool IsBusy(std::uint32_t Generation) const { return Busy.IsBusy(Generation); }
    // Budget is the driver's own: each waiter adapts its own spinning.
    void WaitIdle(std::uint32_t Generation, TSpinBudget& Budget)
    {
        Busy.WaitFinished(Generation, Budget, SpinCeiling());
    }
    // Wakes the worker, which leaves its loop without computing; Generation
    // is a new one, as for Offer.
    void Terminate(std::uint32_t Generation);
    // The exception that ended the worker's last part, or null; read it once the worker is idle.
    std::exception_ptr TakeError() { return std::exchange(Error, nullptr); }
    void SetSpinCeiling(std::chrono::nanoseconds Value) { Spin.store(Value.count(), std::memory_order_relaxed); }

    // Parts this thread has computed (tests).
    std::int64_t PartsComputed() const { return Computed.load(std::memory_order_relaxed); }

    // Workers whose thread has not been joined yet (tests use it to see that
    // none is left behind).
    static std::int32_t LiveCount() { return Live.load(); }

private:
    void Execute();
    std::chrono::nanoseconds SpinCeiling() const
    {
        return std::chrono::nanoseconds(Spin.load(std::memory_order_relaxed));
    }

    const std::int32_t Number;
    std::atomic<std::int64_t> Spin;
    // Written by the driver before Offer, read by the worker after it has
    // claimed the phase: the claim orders them. The hooks are read before
    // the claim as well, so they travel on their own.
    TCalcOrder Order;
    std::atomic<TDriverTestHooks*> Hooks{nullptr};
    std::atomic<bool> Terminated{false};
    std::exception_ptr Error;
    std::atomic<std::int64_t> Computed{0};

    TPhaseFlag Busy;
    std::thread Thread;

    static inline std::atomic<std::int32_t> Live{0};
};
