#include "driver/Crew.h"

#include "driver/CalcThread.h"
#include "driver/Captured.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <stdexcept>

namespace {

TCalcOrder OrderFor(TCalcOrder Order, const TPlannedRange& Range)
{
    Order.Start = Range.Start;
    Order.End = Range.End;
    Order.Worker = Range.Worker;
    return Order;
}

// The processor time the calling thread has had (a system call, unlike the
// steady clock); -1 ns where the system cannot tell.
std::chrono::nanoseconds DriverProcessorTime() noexcept
{
    timespec Now{};
    if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now) != 0)
        return std::chrono::nanoseconds{-1};
    return std::chrono::seconds(Now.tv_sec) + std::chrono::nanoseconds(Now.tv_nsec);
}

} // namespace

TCrew::TCrew(std::int32_t Count) : Threads(Count)
{
    if (Count < 0)
        throw std::invalid_argument("the thread count must not be negative");
    SpinCeiling = SpinBudgetFor(WorkingThreads(Count));
    try {
        if (Count >= 2) {
            Workers.reserve(static_cast<std::size_t>(Count - 1));
            for (std::int32_t K = 1; K < Count; ++K)
                Workers.push_back(std::make_unique<TGCalcThread>(K, SpinCeiling));
        }
        SizePlan();
    } catch (...) {
        EndWorkers(0);
        throw;
    }
}

TCrew::~TCrew()
{
    EndWorkers(0);
}

// The threads that work in a phase: PlanPhase cuts no more ranges than there
// are processors, so the others never leave their sleep and do not count
// against spinning.
std::int32_t TCrew::WorkingThreads(std::int32_t Count) const
{
    return Processors > 0 && Count > Processors ? Processors : Count;
}

void TCrew::SetThreadCount(std::int32_t Value)
{
    if (Value < 0)
        throw std::invalid_argument("the thread count must not be negative");
    // Every worker waits for its next phase.
    const std::size_t OldSize = Workers.size();
    try {
        if (Value >= 2 && static_cast<std::size_t>(Value - 1) > OldSize) {
            Workers.reserve(static_cast<std::size_t>(Value - 1));
            Plan.reserve(static_cast<std::size_t>(Value));
            Asleep.reserve(static_cast<std::size_t>(Value - 1));
            for (std::int32_t K = static_cast<std::int32_t>(OldSize) + 1; K < Value; ++K)
                Workers.push_back(std::make_unique<TGCalcThread>(K, SpinCeiling));
        }
    } catch (...) {
        EndWorkers(OldSize);
        throw;
    }
    EndWorkers(Value >= 2 ? static_cast<std::size_t>(Value - 1) : 0);
    Threads = Value;
    SoloProbe.Forget();
    PairProbe.Forget();
    SpinCeiling = SpinBudgetFor(WorkingThreads(Value));
    for (const auto& Worker : Workers)
        Worker->SetSpinCeiling(SpinCeiling);
}

void TCrew::BeginStep(bool Shared)
{
    Probed = !Workers.empty() && !Shared && Policy().LetsProbe();
    SoloStep = Probed && SoloProbe.Alone();
    if (Probed) {
        DriverBusyBegan = SoloProbe.WantsProcessorTime() ? DriverProcessorTime() : std::chrono::nanoseconds{-1};
        StepBegan = std::chrono::steady_clock::now();
    }
    Lateness.BeginStep();
}

void TCrew::EndStep()
{
    if (!Probed)
        return;
    const std::chrono::nanoseconds Took = std::chrono::steady_clock::now() - StepBegan;
    const std::chrono::nanoseconds Busy = DriverBusyBegan.count() >= 0 ? DriverProcessorTime() - DriverBusyBegan
                                                                       : std::chrono::nanoseconds{-1};
    // A driver that shares its processor (with a worker, most likely, which
    // then holds up no phase) keeps the others waiting as a late worker
    // does: cut fine, the others take more of the ranges.
    if (SoloProbe.Record(Took, Busy))
        Lateness.Note(true, Lateness.CutsFine(), true);
}

void TCrew::SetTestHooks(TDriverTestHooks* Hooks)
{
    Hooked.SetHooks(Hooks);
    CurrentPolicy.store(Hooks != nullptr ? &Hooked : &MachinePolicy(), std::memory_order_release);
}

std::exception_ptr TCrew::RunPhase(TCalcPhase Phase, double Dt, TGSystem& System, TBodyRange Bodies,
                                   const TForceTree* Tree, const TRangeWork* Work)
{
    const TCrewPolicy& Rules = Policy();
    if (Workers.empty()) {
        // Nobody to share with: the plan would be the one range the driver
        // computes, and a few bodies' evaluation costs no more than planning it.
        TCalcOrder Whole{
            Phase, Bodies.Start, Bodies.End < 0 ? System.GetCount() : Bodies.End, Dt, &System, 0, Rules.RangeHooks(),
            Tree};
        Whole.Work = Work;
        return Captured([&] { ComputeOrder(Whole); });
    }
    const TPhaseForcing Forced = Rules.Forcing();
    TPlanInput Input;
    Input.Phase = Phase;
    Input.Bodies = System.GetCount();
    Input.First = Bodies.Start;
    Input.Last = Bodies.End;
    Input.Threads = Threads;
    Input.Processors = Processors;
    Input.WorkersSpin = SpinCeiling.count() != 0;
    Input.OfferEverything = Forced.OfferEverything;
    Input.SplitEverything = Forced.SplitEverything;
    if ((SoloStep || Lateness.StepsAlone(Probed)) && !Forced.Any())
        Input.Threads = 1;
    for (std::size_t I = 0; I < Workers.size(); ++I)
        Asleep[I] = Workers[I]->WorkerAsleep();
    const std::int32_t Ranges = PlanPhase(Input, Asleep, Plan);
    const bool Fine = Ranges > 1 && !Input.SplitEverything &&
                      ((Lateness.CutsFine() && !Input.OfferEverything) || Forced.CutFine);
    TCalcOrder Base{Phase, 0, 0, Dt, &System, 0, Rules.RangeHooks(), Tree};
    Base.Work = Work;
    if (Fine) {
        // The same threads as the plan offers, each told to claim from the
        // queue instead of computing its range.
        Queue.Count = CutFine(Input, Ranges, Chunks);
        Queue.Ranges = Chunks.data();
        Queue.Next.store(0, std::memory_order_relaxed);
        Base.Queue = &Queue;
    }
    PairProbed = false;
    if (!Fine && Ranges > 1 && Phase == TCalcPhase::Forces && Tree == nullptr)
        UsePairSchedule(System, Input, Ranges, Base);
    Generation = TPhaseFlag::NextGeneration(Generation);
    for (std::int32_t R = 0; R < Ranges; ++R) {
        const TPlannedRange& Range = Plan[static_cast<std::size_t>(R)];
        if (Range.Offered)
            Workers[static_cast<std::size_t>(Range.Worker - 1)]->Offer(OrderFor(Base, Range), Generation);
    }
    return ComputeAndWait(Base, Ranges);
}

// A coarse exact force phase on several threads: every pair inside the
// phase's bodies once, with the bits of the ranges (PairSchedule.h), where
// the ranges would run the vector kernels.
// Without test hooks the pair probe chooses between the schedule and the
// ranges (PairProbe.h), for about the same bodies on the same threads: a
// merge or two must not start it over, a phase an eighth longer or shorter
// does.
void TCrew::UsePairSchedule(TGSystem& System, const TPlanInput& Input, std::int32_t Ranges, TCalcOrder& Base)
{
    const std::int32_t Last = Input.Last < 0 ? Input.Bodies : Input.Last;
    if (!System.ForcePiecesRun(Input.First, Last))
        return;
    PairProbed = Policy().LetsProbe();
    const std::int32_t Span = Last - Input.First;
    if (PairProbed && (std::abs(Span - ProbedSpan) * 8 > ProbedSpan || Ranges != ProbedRanges)) {
        PairProbe.Forget();
        ProbedSpan = Span;
        ProbedRanges = Ranges;
    }
    if ((PairProbed && !PairProbe.Pairs()) || !Pairs.Wanted())
        return;
    Pairs.Begin(System, Input.First, Last, Ranges);
    Base.Pairs = &Pairs;
}

std::exception_ptr TCrew::ComputeAndWait(const TCalcOrder& Base, std::int32_t Ranges)
{
    std::exception_ptr Error;
    // The late worker rule compares the driver's own time with its wait; a
    // phase that offers nothing waits for nobody and reads no clock.
    bool Offered = false;
    for (std::int32_t R = 0; R < Ranges; ++R)
        Offered = Offered || Plan[static_cast<std::size_t>(R)].Offered;
    const auto Begin = Offered ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point{};
    const auto Compute = [&](const TPlannedRange& Range) {
        if (Error)
            return; // the step is abandoned anyway
        Error = Captured([&] { ComputeOrder(OrderFor(Base, Range)); });
    };
    // The driver's own ranges first (or, cut fine, every range it can still
    // claim), then every offered range that no worker has claimed, from the
    // last one down (woken workers tend to start in the order they were
    // woken); whatever happens, every claimed range is awaited before the
    // step goes on or is abandoned.
    if (Base.Queue != nullptr)
        Compute(Plan[0]);
    else
        for (std::int32_t R = 0; R < Ranges; ++R)
            if (!Plan[static_cast<std::size_t>(R)].Offered)
                Compute(Plan[static_cast<std::size_t>(R)]);
    for (std::int32_t R = Ranges; R-- > 0;) {
        TPlannedRange& Range = Plan[static_cast<std::size_t>(R)];
        if (!Range.Offered || !Workers[static_cast<std::size_t>(Range.Worker - 1)]->Steal(Generation))
            continue;
        Range.Offered = false;
        // On a queue the driver has claimed everything left already (on a
        // pair schedule too, but the order's hooks still run, as for a range).
        if (Base.Queue == nullptr)
            Compute(Range);
    }
    const auto OwnEnd = Offered ? std::chrono::steady_clock::now() : Begin;
    bool Waited = false;
    for (std::int32_t R = 0; R < Ranges; ++R) {
        const TPlannedRange& Range = Plan[static_cast<std::size_t>(R)];
        if (!Range.Offered)
            continue;
        TGCalcThread& Worker = *Workers[static_cast<std::size_t>(Range.Worker - 1)];
        Worker.WaitIdle(Generation, WaitBudget);
        Waited = true;
        if (std::exception_ptr WorkerError = Worker.TakeError(); WorkerError && !Error)
            Error = WorkerError;
    }
    // A worker preempted over the range it claimed holds every step up until
    // it gets a processor again, and on a loaded machine that happens again
    // and again (TLateWorkerRule); a stalled pair schedule was held up by
    // such a thread as well. Work phases are short (a tree's build takes six
    // in a row): a worker that wakes into one from its sleep looks late
    // without being so, and the stretch it would set off would cost the
    // force phases their workers.
    const bool Stalled = Base.Pairs != nullptr && Pairs.Finish(OwnEnd - Begin);
    const auto End = Offered ? std::chrono::steady_clock::now() : Begin;
    if (PairProbed && Offered)
        PairProbe.Record(Base.Pairs != nullptr, End - Begin);
    const bool Late = End - OwnEnd > (OwnEnd - Begin) / 2 + LateWorkerSlack || Stalled;
    if (Waited && Base.Phase != TCalcPhase::Work && Lateness.Note(Late, Base.Queue != nullptr, Probed))
        SoloProbe.Suspect();
    return Error;
}

void TCrew::EndWorkers(std::size_t Keep)
{
    // Only idle workers are ended (no range claimed): each wakes, sees the
    // request and leaves its loop without computing; the destructor joins it.
    for (std::size_t K = Keep; K < Workers.size(); ++K) {
        Generation = TPhaseFlag::NextGeneration(Generation);
        Workers[K]->Terminate(Generation);
    }
    while (Workers.size() > Keep)
        Workers.pop_back();
    SizePlan();
}

void TCrew::SizePlan()
{
    Plan.resize(Workers.size() + 1);
    Chunks.resize((Workers.size() + 1) * static_cast<std::size_t>(ChunksPerRange));
    Asleep.resize(Workers.size());
}
