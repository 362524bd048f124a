// The crew: the driver's workers, and who computes which range of a phase
// when. The one place that decides it: the stepper (Stepper.h) asks for a
// phase over some bodies, and the crew plans it (PlanPhase), offers the
// ranges to the workers worth waking, computes its own on the calling
// thread, takes over every offered range that no worker has claimed yet and
// waits for the claimed ones. An exact force phase cut coarse into several
// ranges runs on the pair schedule instead (PairSchedule.h): the offers are
// the same, but every thread claims the schedule's items until none is left,
// so that each pair is evaluated once, where the pair probe (PairProbe.h)
// measured it faster than the ranges. It judges lateness (after a late
// worker, or a stalled pair schedule, it cuts phases fine, or steps alone,
// for a stretch; LateWorkerRule.h) and runs the solo probe (SoloProbe.h),
// which a late worker or a crowded step calls soon. It does no arithmetic of
// its own: who computed which range never changes a bit of the result.
//
// Everything here belongs to the driver thread, except SetTestHooks.
#pragma once

#include "driver/CrewPolicy.h"
#include "driver/LateWorkerRule.h"
#include "driver/PairProbe.h"
#include "driver/PairSchedule.h"
#include "driver/PhaseFlag.h"
#include "driver/PhasePlan.h"
#include "driver/RangeQueue.h"
#include "driver/SoloProbe.h"
#include "driver/share/StepShare.h"
#include "engine/ForceTree.h"
#include "engine/GSystem.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <memory>
#include <thread>
#include <vector>

class TGCalcThread;
struct TCalcOrder;

class TCrew {
public:
    // The driver and Threads - 1 workers (none for 0 and 1). Throws
    // std::invalid_argument for a negative count, std::system_error when a
    // worker cannot be created (leaving none behind).
    explicit TCrew(std::int32_t Threads);
    // Ends the workers; every one must be idle (no phase in progress).
    ~TCrew();

    TCrew(const TCrew&) = delete;
    TCrew& operator=(const TCrew&) = delete;

    // Only while no phase runs. Throws as the constructor does, with the
    // count unchanged.
    void SetThreadCount(std::int32_t Value);
    std::int32_t ThreadCount() const noexcept { return Threads; }
    // Ends every worker now (the driver's end); the count stays.
    void EndWorkers() { EndWorkers(0); }

    // Before each step: whether the solo probe chooses for it (a step shared
    // with other processes keeps them waiting, so it is never probed; a crew
    // without workers has nothing to choose), and the late worker rule's
    // stretches count down. Only a probed step reads the clock: on a few
    // bodies a clock read costs as much as the step; only a long one the
    // driver's processor time as well.
    void BeginStep(bool Shared);
    // After a finished step that BeginStep began: the probe takes its wall
    // time (and the driver's processor time, where it asked).
    void EndStep();

    // One phase over Bodies (End < 0: all of them) of System: the force
    // phase from Tree when it is not null, else exactly; the move phase
    // with time step Dt. Returns the first error of any range, once every
    // range is done.
    std::exception_ptr RunPhase(TCalcPhase Phase, double Dt, TGSystem& System, TBodyRange Bodies,
                                const TForceTree* Tree, const TRangeWork* Work = nullptr);
    // Work over 0 .. Count - 1 of the step of System (a pass of the engine's
    // own, TRangeRunner), cut and shared as a move phase.
    std::exception_ptr RunWork(TGSystem& System, std::int32_t Count, const TRangeWork& Work)
    {
        return RunPhase(TCalcPhase::Work, 0.0, System, TBodyRange{0, Count}, nullptr, &Work);
    }

    // Any thread: the plans of the next phases follow Hooks (null: the
    // machine's). Hooks must outlive the crew or be replaced while it is idle.
    void SetTestHooks(TDriverTestHooks* Hooks);
    const TCrewPolicy& Policy() const noexcept { return *CurrentPolicy.load(std::memory_order_acquire); }

private:
    std::int32_t WorkingThreads(std::int32_t Count) const;
    void UsePairSchedule(TGSystem& System, const TPlanInput& Input, std::int32_t Ranges, TCalcOrder& Base);
    std::exception_ptr ComputeAndWait(const TCalcOrder& Base, std::int32_t Ranges);
    void EndWorkers(std::size_t Keep);
    void SizePlan();

    std::int32_t Threads = 0;
    // Asked once: the system call behind it costs as much as a small step.
    const std::int32_t Processors = static_cast<std::int32_t>(std::thread::hardware_concurrency());
    std::vector<std::unique_ptr<TGCalcThread>> Workers;
    // The ceiling of the driver's and the workers' spin budgets (SpinBudgetFor),
    // and the driver's own budget for waiting on its workers.
    std::chrono::nanoseconds SpinCeiling{0};
    TSpinBudget WaitBudget;
    // The number of the phase in progress or the last one (TPhaseFlag).
    std::uint32_t Generation = 0;
    // The phase's plan and what it knew of the workers: sized with the
    // thread count, so that a step allocates nothing.
    std::vector<TPlannedRange> Plan;
    std::vector<std::uint8_t> Asleep;
    // The phase cut fine, and the claims on it (CutFine, TRangeQueue).
    std::vector<TPlannedRange> Chunks;
    TRangeQueue Queue;
    // The exact force phase of a coarse plan on more than one thread, each
    // pair once (PairSchedule.h).
    TPairSchedule Pairs;
    // Whether the schedule or the ranges run such phases faster, for the
    // phase length and threads it measured; whether it times this phase.
    TPairProbe PairProbe;
    bool PairProbed = false;
    std::int32_t ProbedSpan = 0;
    std::int32_t ProbedRanges = 0;
    // After a late worker: the stretches cut fine or taken alone.
    TLateWorkerRule Lateness;
    // Whether the workers speed the steps up at all, and this step's answer.
    TSoloProbe SoloProbe;
    bool Probed = false;
    bool SoloStep = false;
    std::chrono::steady_clock::time_point StepBegan{};
    // The driver's processor time at the step's start, where the probe
    // asked for it (else negative).
    std::chrono::nanoseconds DriverBusyBegan{-1};

    THookPolicy Hooked;
    std::atomic<const TCrewPolicy*> CurrentPolicy{&MachinePolicy()};
};
