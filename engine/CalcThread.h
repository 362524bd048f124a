// A worker thread: computes one interleaved slice of the bodies in the force
// phase and in the move phase of a shared step, whenever the driver
// (TGSystemThread) offers it one. It decides nothing by itself.
//
// Worker k of a step shared by n threads handles the bodies k, k + n, k + 2n,
// ...; the driver handles 0, n, 2n, ... and runs the contact pass alone in
// between. In the force phase a slice writes only the forces and merge
// partners of its own bodies and reads everyone's positions, masses and
// diameters; in the move phase it reads and writes only its own bodies. So no
// two threads write the same body within a phase and no lock is taken inside a
// step: the claim word of each slice (TPhaseFlag) is the only synchronisation.
//
// A slice is computed by whoever claims it first: the worker, or the driver,
// which takes over the slices of workers that are late or asleep
// (ComputeSlice is the one computation for both). The driver names the phase
// when it offers one (instead of the worker simply alternating): phases may
// be skipped, and a step that fails after its force phase is abandoned
// without a move phase.
#pragma once

#include "GSystem.h"
#include "PhaseFlag.h"

#include <atomic>
#include <cstdint>
#include <exception>
#include <memory>
#include <thread>
#include <utility>

enum class TCalcPhase : std::uint8_t { Forces, Move };

// Slice Start of Phase with the given stride: what a worker computes, and
// what the driver computes for a slice it took over.
void ComputeSlice(TGSystem& System, TCalcPhase Phase, std::int32_t Start, std::int32_t Stride, double TimeStep);

class TGCalcThread {
public:
    // Starts the thread at once; it waits for its first offer. SystemRef and
    // StrideRef are the driver's own fields, followed in every phase it
    // claims; the driver changes them only while no slice is claimed.
    // SpinRef is the driver's ceiling of the spin budget in nanoseconds (TSpinBudget).
    TGCalcThread(const std::unique_ptr<TGSystem>& SystemRef, std::int32_t FirstIndex, const std::int32_t& StrideRef,
                 const std::atomic<std::int64_t>& SpinRef);
    // Joins the thread: call it only after Terminate.
    ~TGCalcThread();

    TGCalcThread(const TGCalcThread&) = delete;
    TGCalcThread& operator=(const TGCalcThread&) = delete;

    // Driver side. Offer a phase (a generation from TPhaseFlag::NextGeneration)
    // only when the worker's slice of the previous one is not busy; wakes the
    // worker if it sleeps.
    void Offer(TCalcPhase Phase, double TimeStep, std::uint32_t Generation);
    bool WorkerAsleep() const { return Busy.WorkerAsleep(); }
    // Takes the slice of an offered phase over unless the worker has claimed it.
    bool Steal(std::uint32_t Generation) { return Busy.Steal(Generation); }
    bool IsBusy(std::uint32_t Generation) const { return Busy.IsBusy(Generation); }
    // Budget is the driver's own: each waiter adapts its own spinning.
    void WaitIdle(std::uint32_t Generation, TSpinBudget& Budget)
    {
        Busy.WaitFinished(Generation, Budget, std::chrono::nanoseconds(SpinRef.load(std::memory_order_relaxed)));
    }
    // Wakes the worker, which leaves its loop without computing; Generation
    // is a new one, as for Offer.
    void Terminate(std::uint32_t Generation);
    // The exception that ended the worker's last slice, or null; read it once the worker is idle.
    std::exception_ptr TakeError() { return std::exchange(Error, nullptr); }

    std::int32_t GetFirstIndex() const { return FirstIndex; }
    // Slices this thread has computed (tests).
    std::int64_t SlicesComputed() const { return Computed.load(std::memory_order_relaxed); }

    // Workers whose thread has not been joined yet (tests use it to see that
    // none is left behind).
    static std::int32_t LiveCount() { return Live.load(); }

private:
    void Execute();

    // Written by the driver before Offer, read by the worker after it has
    // claimed the phase: the claim orders them.
    const std::unique_ptr<TGSystem>& SystemRef;
    double TimeStep = 0.0;
    const std::int32_t FirstIndex;
    const std::int32_t& StrideRef;
    const std::atomic<std::int64_t>& SpinRef;
    TCalcPhase Phase = TCalcPhase::Forces;
    std::atomic<bool> Terminated{false};
    std::exception_ptr Error;
    std::atomic<std::int64_t> Computed{0};

    TPhaseFlag Busy;
    std::thread Thread;

    static inline std::atomic<std::int32_t> Live{0};
};

// Test hook: slice k (the slice of worker k) throws at the start of its next
// computation, by whichever thread, as if the physics had failed there (0:
// none). Reset when it fires.
extern std::atomic<std::int32_t> CalcThreadFaultForTest;
// Test hook: the worker with this FirstIndex, woken by an offer, holds back
// before claiming it: it sets the hook to -1 and waits until it is 0 again.
extern std::atomic<std::int32_t> CalcThreadHoldForTest;
// Test hook: the driver offers every slice to its worker and wakes it,
// however small the slice.
extern std::atomic<bool> CalcThreadOfferEverySliceForTest;
