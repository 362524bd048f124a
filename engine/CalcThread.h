// A worker thread: computes one interleaved slice of the bodies in the force
// phase and in the move phase of a shared step, whenever the driver
// (TGSystemThread) asks it to. It decides nothing by itself.
//
// Worker k of a step shared by n threads handles the bodies k, k + n, k + 2n,
// ...; the driver handles 0, n, 2n, ... and runs the contact pass alone in
// between. In the force phase a worker writes only the forces and merge
// partners of its own bodies and reads everyone's positions, masses and
// diameters; in the move phase it reads and writes only its own bodies. So no
// two threads write the same body within a phase and no lock is taken inside a
// step: the Busy flag (TPhaseFlag) is the only synchronisation.
//
// The driver names the phase when it starts one (instead of the worker simply
// alternating): a step that fails after its force phase is abandoned without a
// move phase, and the worker must not take the next force phase for a move.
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

class TGCalcThread {
public:
    // Starts the thread at once; it waits for its first phase. SystemRef and
    // StrideRef are the driver's own fields, followed at the start of every
    // phase; the driver changes them only while every worker is idle.
    // SpinRef is the driver's ceiling of the spin budget in nanoseconds (TSpinBudget).
    TGCalcThread(const std::unique_ptr<TGSystem>& SystemRef, std::int32_t FirstIndex, const std::int32_t& StrideRef,
                 const std::atomic<std::int64_t>& SpinRef);
    // Joins the thread: call it only after Terminate and a StartPhase.
    ~TGCalcThread();

    TGCalcThread(const TGCalcThread&) = delete;
    TGCalcThread& operator=(const TGCalcThread&) = delete;

    // Driver side. Start a phase only on an idle worker.
    void StartPhase(TCalcPhase Phase);
    bool IsBusy() const { return Busy.IsBusy(); }
    // Budget is the driver's own: each waiter adapts its own spinning.
    void WaitIdle(TSpinBudget& Budget)
    {
        Busy.WaitFinished(Budget, std::chrono::nanoseconds(SpinRef.load(std::memory_order_relaxed)));
    }
    void SetTimeStep(double Value) { TimeStep = Value; }
    // Takes effect when the worker next wakes: it leaves its loop without computing.
    void Terminate() { Terminated.store(true, std::memory_order_relaxed); }
    // The exception that ended the last phase, or null; read it once the worker is idle.
    std::exception_ptr TakeError() { return std::exchange(Error, nullptr); }

    std::int32_t GetFirstIndex() const { return FirstIndex; }

    // Workers whose thread has not been joined yet (tests use it to see that
    // none is left behind).
    static std::int32_t LiveCount() { return Live.load(); }

private:
    void Execute();

    // Written by the driver before StartPhase, read by the worker after it
    // sees Busy set: the flag orders them.
    const std::unique_ptr<TGSystem>& SystemRef;
    double TimeStep = 0.0;
    const std::int32_t FirstIndex;
    const std::int32_t& StrideRef;
    const std::atomic<std::int64_t>& SpinRef;
    TCalcPhase Phase = TCalcPhase::Forces;
    std::atomic<bool> Terminated{false};
    std::exception_ptr Error;

    TPhaseFlag Busy;
    std::thread Thread;

    static inline std::atomic<std::int32_t> Live{0};
};

// Test hook: the worker with this FirstIndex throws at the start of its next
// phase, as if the physics had failed there (0: none). Reset when it fires.
extern std::atomic<std::int32_t> CalcThreadFaultForTest;
