#include "driver/GSystemThread.h"

#include "driver/CalcThread.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

namespace {

// Runs Action and hands back what it threw, so that a failed phase stops the
// step without unwinding the driver's loop.
template <typename Fn>
std::exception_ptr Captured(Fn&& Action)
{
    try {
        Action();
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

TCalcOrder OrderFor(TCalcOrder Order, const TPlannedRange& Range)
{
    Order.Start = Range.Start;
    Order.End = Range.End;
    Order.Worker = Range.Worker;
    return Order;
}

} // namespace

// The threads that work in a phase: PlanPhase cuts no more ranges than there
// are processors, so the others never leave their sleep and do not count
// against spinning.
std::int32_t TGSystemThread::WorkingThreads(std::int32_t Count) const
{
    return Processors > 0 && Count > Processors ? Processors : Count;
}

TGSystemThread::TGSystemThread(bool CreateSuspended, std::int32_t Count, std::unique_ptr<TGSystem> StartSystem)
    : ThreadCount(Count), SystemOwner(std::move(StartSystem))
{
    if (Count < 0)
        throw std::invalid_argument("the thread count must not be negative");
    if (!SystemOwner)
        SystemOwner = std::make_unique<TGSystem>();
    SystemOwner->SaveBackup();
    Started = !CreateSuspended;
    SpinCeiling = SpinBudgetFor(WorkingThreads(Count));
    ++Live;
    try {
        if (Count >= 2) {
            Workers.reserve(static_cast<std::size_t>(Count - 1));
            for (std::int32_t K = 1; K < Count; ++K)
                Workers.push_back(std::make_unique<TGCalcThread>(K, SpinCeiling));
        }
        SizePlan();
        PublishBodies();
        // Detached: the thread deletes this object when its loop has returned.
        std::thread(&TGSystemThread::ThreadMain, this).detach();
    } catch (...) {
        EndWorkers(0);
        --Live;
        throw;
    }
}

TGSystemThread::~TGSystemThread() = default;

void TGSystemThread::ThreadMain()
{
    {
        std::unique_lock Lock(Mutex);
        Changed.wait(Lock, [this] { return Started || Terminated.load(); });
    }
    Execute();
    {
        // Taking the mutex also waits until Terminate, which set the flag
        // under it, has let go of this object.
        std::lock_guard Lock(Mutex);
        LoopEnded = true;
        Paused = false;
    }
    // Every worker is idle here: the loop only ends between steps.
    EndWorkers(0);
    SystemOwner.reset();
    const std::shared_ptr<TReleaseLatch> Latch = Released;
    delete this;
    --Live;
    Latch->Open();
}

void TGSystemThread::Execute()
{
    while (!Terminated.load(std::memory_order_acquire)) {
        if (AtTimeLimit()) {
            WaitForTimeLimit();
            ParkIfRequested();
            continue;
        }
        // Hand-over: a window announced in LockSystem gets StepLock before
        // the next step.
        for (std::uint32_t Waiting; (Waiting = StepLockWaiters.load(std::memory_order_acquire)) != 0;)
            StepLockWaiters.wait(Waiting, std::memory_order_acquire);
        std::exception_ptr Error;
        {
            std::lock_guard Lock(StepLock);
            if (Terminated.load(std::memory_order_acquire))
                break;
            ApplyTrailRequest();
            Error = Step();
        }
        if (Error) {
            std::lock_guard Lock(Mutex);
            Failure = Error;
            StepBudget.store(0, std::memory_order_relaxed);
            PauseAtLimit = false;
            PauseRequested.store(true);
        } else if (!GivenUp && StepBudget.load(std::memory_order_relaxed) != 0 &&
                   StepBudget.fetch_sub(1, std::memory_order_relaxed) == 1) {
            std::lock_guard Lock(Mutex);
            PauseRequested.store(true);
        }
        ParkIfRequested();
    }
}

std::exception_ptr TGSystemThread::Step()
{
    const double Requested = RequestedTimeStep.load(std::memory_order_relaxed);
    const TIntegratorKind Next = RequestedMethod.load(std::memory_order_relaxed);
    const double Elapsed = ElapsedTime.load(std::memory_order_relaxed);
    // What a forward step may cover before the time limit (the loop steps
    // only below it).
    const double Limit = TimeLimit.load(std::memory_order_relaxed);
    const double Room = Requested > 0.0 && Limit < std::numeric_limits<double>::infinity()
                            ? Limit - Elapsed
                            : std::numeric_limits<double>::infinity();
    double Dt = Requested;
    TreeStep = RequestedForces.load(std::memory_order_relaxed) == TForceKind::Tree;
    TreeTheta = Theta.load(std::memory_order_relaxed);
    if (TreeStep && Share != nullptr)
        return std::make_exception_ptr(std::runtime_error("only exact forces can be shared with other processes"));
    // Probed only on its own: test hooks ask for schedules of their own, and
    // a step shared with other processes keeps them waiting.
    const bool Probed = ThreadCount > 0 && Share == nullptr && Hooks.load(std::memory_order_relaxed) == nullptr;
    SoloStep = Probed && SoloProbe.Alone();
    const auto Begin = std::chrono::steady_clock::now();
    std::exception_ptr Error;
    if (FineStepsLeft > 0)
        --FineStepsLeft;
    if (AloneStepsLeft > 0)
        --AloneStepsLeft;
    GivenUp = false;
    // Only the default step alone can be given up and taken again: the
    // methods move bodies between their force evaluations, and the other
    // processes of a shared step wait for this one.
    SystemOwner->SetAbandonFlag(Next == TIntegratorKind::Euler && Share == nullptr ? &AbandonStep : nullptr);
    if (Next == TIntegratorKind::Euler) {
        Method = Next;
        if (Dt >= Room)
            Dt = Room;
        TimeStep.store(Dt, std::memory_order_relaxed);
        if (Share == nullptr && ThreadCount == 0 && !TreeStep) {
            Error = Captured([&] { SystemOwner->CalcStep(Dt); });
            GivenUp = !Error && SystemOwner->CalcStepAbandoned();
        } else {
            Error = PhasedStep(Dt);
        }
        if (GivenUp) {
            if (TDriverTestHooks* Test = Hooks.load(std::memory_order_acquire))
                Test->StepsAbandoned.fetch_add(1, std::memory_order_relaxed);
            return nullptr;
        }
        if (!Error)
            Evaluations.fetch_add(1, std::memory_order_relaxed);
    } else {
        Error = MethodStep(Next, Requested, Room, Dt);
        if (!Error)
            TimeStep.store(Dt, std::memory_order_relaxed);
    }
    if (!Error) {
        // A step that ends on the limit ends exactly there, whatever the
        // rounding of Limit - Elapsed + Elapsed.
        ElapsedTime.store(Dt >= Room ? Limit : Elapsed + Dt, std::memory_order_relaxed);
        Steps.fetch_add(1, std::memory_order_relaxed);
        if (SystemOwner->MergeLog != nullptr)
            SystemOwner->MergeLog->Stamp(ElapsedTime.load(std::memory_order_relaxed));
        Error = Captured(
            [&] { TrailRecorder.AfterStep(SystemOwner->Objects, ElapsedTime.load(std::memory_order_relaxed)); });
    }
    if (!Error) {
        const auto End = std::chrono::steady_clock::now();
        if (Probed)
            SoloProbe.Record(End - Begin);
        // Often enough for any picture, seldom enough that small systems'
        // steps do not pay for copies nobody looks at.
        if (End - LastPublished >= (TrailRecorder.Recording() ? TrailsPublishInterval : PublishInterval))
            Error = Captured([&] { PublishBodies(); });
        else
            Unpublished = true;
    }
    return Error;
}

void TGSystemThread::PublishBodies()
{
    Republish();
    LastPublished = std::chrono::steady_clock::now();
    Unpublished = false;
}

void TGSystemThread::Republish()
{
    TPublishedBodies& Copy = Publisher->Fill();
    Copy.Take(*SystemOwner);
    if (TrailRecorder.Recording())
        TrailRecorder.TakeCopy(SystemOwner->Objects, Copy.Trails);
    else
        Copy.Trails = TTrailCopy{}; // switched off, the trails hold no memory, here neither
    Copy.ElapsedTime = ElapsedTime.load(std::memory_order_relaxed);
    Copy.TimeStep = TimeStep.load(std::memory_order_relaxed);
    Copy.Steps = Steps.load(std::memory_order_relaxed);
    Publisher->Publish();
}

// One step of a method, then the contact pass on what its last evaluation
// found. A method that was not the last one's starts afresh.
std::exception_ptr TGSystemThread::MethodStep(TIntegratorKind Next, double Requested, double Room, double& Taken)
{
    TIntegrator& Integrator = IntegratorFor(Next);
    if (Next != Method) {
        Integrator.Restart();
        Method = Next;
    }
    const double Accuracy = Tolerance.load(std::memory_order_relaxed);
    std::exception_ptr Error = Captured([&] {
        Taken = Integrator.Step(*SystemOwner, *this, Requested, Room, Accuracy);
        SystemOwner->ResolveContacts();
    });
    if (Error)
        Integrator.Restart();
    return Error;
}

TIntegrator& TGSystemThread::IntegratorFor(TIntegratorKind Kind)
{
    return const_cast<TIntegrator&>(std::as_const(*this).IntegratorFor(Kind));
}

const TIntegrator& TGSystemThread::IntegratorFor(TIntegratorKind Kind) const
{
    switch (Kind) {
    case TIntegratorKind::Leapfrog: return Leapfrog;
    case TIntegratorKind::Yoshida4: return Yoshida;
    default: return Radau;
    }
}

// The force phase of the phased step alone, over every body; with a step
// share over this process's own, and then every body's force from its owner.
void TGSystemThread::EvaluateForces()
{
    constexpr TBodyRange Everything{0, -1};
    std::exception_ptr Error = ForcePhase(0.0, Share ? Share->ForceRange(SystemOwner->GetCount()) : Everything);
    if (Share != nullptr)
        Error = Captured([&] { Share->ShareForces(*SystemOwner, Error); });
    if (Error)
        std::rethrow_exception(Error);
    Evaluations.fetch_add(1, std::memory_order_relaxed);
}

bool TGSystemThread::AtTimeLimit() const
{
    return ElapsedTime.load(std::memory_order_relaxed) >= TimeLimit.load(std::memory_order_relaxed);
}

// At the time limit: a RunUntil is answered by parking; otherwise the driver
// waits, without a step, until the limit moves on or a pause or the end is
// asked for.
void TGSystemThread::WaitForTimeLimit()
{
    std::unique_lock Lock(Mutex);
    // A batch run ends here, whatever it still wanted.
    if (PauseAtLimit || StepBudget.load(std::memory_order_relaxed) != 0) {
        PauseAtLimit = false;
        StepBudget.store(0, std::memory_order_relaxed);
        PauseRequested.store(true);
        return;
    }
    Changed.wait(Lock, [this] { return PauseRequested.load() || Terminated.load() || !AtTimeLimit(); });
}

// The phased step. What the force ranges read is gathered once, before any
// range starts; the ranges of all threads then share it. With a step share
// the phases cover this process's own bodies, and the share's exchanges
// follow them; the share is told the outcome of the force phase even when it
// failed, so that no other process waits for this one in vain.
std::exception_ptr TGSystemThread::PhasedStep(double Dt)
{
    constexpr TBodyRange Everything{0, -1};
    std::exception_ptr Error = ForcePhase(Dt, Share ? Share->ForceRange(SystemOwner->GetCount()) : Everything);
    // A pause during the force phase: no body has changed but for its forces
    // and merge partners, which the next force phase sets afresh, so the
    // step is given up and taken again after Run, to the same bits. The
    // partners of ranges that were complete go, so that none outlives a
    // body a window removes meanwhile.
    if (!Error && Share == nullptr && AbandonStep.load(std::memory_order_relaxed)) {
        for (std::int32_t I = 0; I < SystemOwner->GetCount(); ++I)
            SystemOwner->Objects[I]->MergePartner = nullptr;
        GivenUp = true;
        return nullptr;
    }
    if (Share != nullptr)
        Error = Captured([&] { Share->ShareContacts(*SystemOwner, Error); });
    if (!Error)
        Error = Captured([&] { SystemOwner->ResolveContacts(); });
    if (!Error)
        Error = RunPhase(TCalcPhase::Move, Dt, Share ? Share->MoveRange(*SystemOwner) : Everything);
    if (!Error && Share != nullptr)
        Error = Captured([&] { Share->ShareMoves(*SystemOwner); });
    return Error;
}

// The forces of every body (of Bodies with a step share): from the tree when
// the step asks for it and the tree can hold the bodies, else exactly. What
// the ranges read is prepared on the driver before any range starts.
std::exception_ptr TGSystemThread::ForcePhase(double Dt, TBodyRange Bodies)
{
    bool Built = false;
    std::exception_ptr Error = Captured([&] {
        Built = TreeStep && Tree.Build(SystemOwner->Objects, TreeTheta);
        if (!Built)
            SystemOwner->PrepareStep();
    });
    if (Error)
        return Error;
    Error = RunPhase(TCalcPhase::Forces, Dt, Bodies, Built ? &Tree : nullptr);
    // A share whose processes claim ranges as they go hands out more until
    // none is left; what the first range read serves them all.
    while (!Error && Share != nullptr) {
        TBodyRange More;
        Error = Captured([&] { More = Share->NextForceRange(*SystemOwner); });
        if (Error || More.Start >= More.End)
            break;
        Error = RunPhase(TCalcPhase::Forces, Dt, More, nullptr);
    }
    return Error;
}

std::exception_ptr TGSystemThread::RunPhase(TCalcPhase Phase, double Dt, TBodyRange Bodies, const TForceTree* PhaseTree)
{
    TDriverTestHooks* Test = Hooks.load(std::memory_order_acquire);
    TPlanInput Input;
    Input.Phase = Phase;
    Input.Bodies = SystemOwner->GetCount();
    Input.First = Bodies.Start;
    Input.Last = Bodies.End;
    Input.Threads = ThreadCount;
    Input.Processors = Processors;
    Input.WorkersSpin = SpinCeiling.count() != 0;
    Input.OfferEverything = Test != nullptr && Test->OfferEverything.load(std::memory_order_relaxed);
    Input.SplitEverything = Test != nullptr && Test->FailWorker.load(std::memory_order_relaxed) != 0;
    const bool FineForced = Test != nullptr && Test->CutFine.load(std::memory_order_relaxed);
    const bool Forced = Input.OfferEverything || Input.SplitEverything || FineForced;
    if ((AloneStepsLeft > 0 || SoloStep) && !Forced)
        Input.Threads = 1;
    for (std::size_t I = 0; I < Workers.size(); ++I)
        Asleep[I] = Workers[I]->WorkerAsleep();
    const std::int32_t Ranges = PlanPhase(Input, Asleep, Plan);
    const bool Fine = Ranges > 1 && !Input.SplitEverything &&
                      ((FineStepsLeft > 0 && !Input.OfferEverything) || FineForced);
    TCalcOrder Base{Phase, 0, 0, Dt, SystemOwner.get(), 0, Test, PhaseTree};
    if (Fine) {
        // The same threads as the plan offers, each told to claim from the
        // queue instead of computing its range.
        Queue.Count = CutFine(Input, Ranges, Chunks);
        Queue.Ranges = Chunks.data();
        Queue.Next.store(0, std::memory_order_relaxed);
        Base.Queue = &Queue;
    }
    Generation = TPhaseFlag::NextGeneration(Generation);
    for (std::int32_t R = 0; R < Ranges; ++R) {
        const TPlannedRange& Range = Plan[static_cast<std::size_t>(R)];
        if (Range.Offered)
            Workers[static_cast<std::size_t>(Range.Worker - 1)]->Offer(OrderFor(Base, Range), Generation);
    }
    return ComputeAndWait(Base, Ranges);
}

std::exception_ptr TGSystemThread::ComputeAndWait(const TCalcOrder& Base, std::int32_t Ranges)
{
    std::exception_ptr Error;
    const auto Begin = std::chrono::steady_clock::now();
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
        // On a queue the driver has claimed everything left already.
        if (Base.Queue == nullptr)
            Compute(Range);
    }
    const auto OwnEnd = std::chrono::steady_clock::now();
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
    if (Waited)
        NoteLateness(std::chrono::steady_clock::now() - OwnEnd > (OwnEnd - Begin) / 2 + LateWorkerSlack,
                     Base.Queue != nullptr);
    return Error;
}

// A worker preempted over the range it claimed holds every step up until it
// gets a processor again, and on a loaded machine that happens again and
// again: the driver then cuts phases fine for a stretch, and if a worker is
// late even over one short range, it steps alone for a stretch; the
// stretches grow while the workers stay late (PhasePlan.h).
void TGSystemThread::NoteLateness(bool Late, bool Fine)
{
    if (!Late) {
        LateStretch /= 2;
        return;
    }
    LateStretch = std::clamp(LateStretch * 2, LateStretchFirst, LateStretchMost);
    // The rest of this step, then the stretch.
    (Fine ? AloneStepsLeft : FineStepsLeft) = LateStretch + 1;
}

void TGSystemThread::ParkIfRequested()
{
    if (!PauseRequested.load(std::memory_order_acquire))
        return;
    // A parked driver's copy shows its bodies. StepLock before the mutex: a
    // window may ask for LastError while it holds StepLock.
    if (Unpublished) {
        std::lock_guard Lock(StepLock);
        // Out of memory leaves the older copy; the next park tries again.
        Captured([&] { PublishBodies(); });
    }
    std::unique_lock Lock(Mutex);
    if (!PauseRequested.load() || Terminated.load())
        return;
    Paused = true;
    Changed.notify_all();
    Changed.wait(Lock, [this] { return !PauseRequested.load() || Terminated.load(); });
    Paused = false;
}

void TGSystemThread::WaitUntilParked(std::unique_lock<std::mutex>& Lock)
{
    if (!Started || LoopEnded)
        return;
    // A driver waiting at its time limit waits on the same condition.
    Changed.notify_all();
    Changed.wait(Lock, [this] { return Paused || LoopEnded; });
}

void TGSystemThread::Resume()
{
    std::lock_guard Lock(Mutex);
    PauseRequested.store(false);
    AbandonStep.store(false, std::memory_order_relaxed);
    Changed.notify_all();
}

void TGSystemThread::EndWorkers(std::size_t Keep)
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

void TGSystemThread::SizePlan()
{
    Plan.resize(Workers.size() + 1);
    Chunks.resize((Workers.size() + 1) * static_cast<std::size_t>(ChunksPerRange));
    Asleep.resize(Workers.size());
}

void TGSystemThread::Run()
{
    std::lock_guard Lock(Mutex);
    PauseRequested.store(false);
    AbandonStep.store(false, std::memory_order_relaxed);
    Started = true;
    Failure = nullptr;
    Changed.notify_all();
}

void TGSystemThread::Pause(bool Restore, bool ResetTime)
{
    {
        std::unique_lock Lock(Mutex);
        PauseRequested.store(true);
        AbandonStep.store(true, std::memory_order_relaxed);
        WaitUntilParked(Lock);
    }
    if (Restore)
        SystemOwner->RestoreBackup();
    if (ResetTime)
        ElapsedTime.store(0.0);
}

void TGSystemThread::PauseAfterStep()
{
    std::unique_lock Lock(Mutex);
    PauseRequested.store(true);
    WaitUntilParked(Lock);
}

void TGSystemThread::SetThreadCount(std::int32_t Value)
{
    if (Value < 0)
        throw std::invalid_argument("the thread count must not be negative");
    bool WasRequested = false;
    {
        std::unique_lock Lock(Mutex);
        WasRequested = PauseRequested.load();
        PauseRequested.store(true);
        AbandonStep.store(true, std::memory_order_relaxed);
        WaitUntilParked(Lock);
    }
    // The driver is parked (or its loop is not running), so every worker
    // waits for its next phase.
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
        if (!WasRequested)
            Resume();
        throw;
    }
    EndWorkers(Value >= 2 ? static_cast<std::size_t>(Value - 1) : 0);
    ThreadCount = Value;
    SoloProbe.Forget();
    SpinCeiling = SpinBudgetFor(WorkingThreads(Value));
    for (const auto& Worker : Workers)
        Worker->SetSpinCeiling(SpinCeiling);
    // Not Run: a driver that was never started stays so.
    if (!WasRequested)
        Resume();
}

std::int32_t TGSystemThread::GetThreadCount() const
{
    return ThreadCount;
}

void TGSystemThread::SetTimeStep(double Value)
{
    RequestedTimeStep.store(Value);
}

double TGSystemThread::GetTimeStep() const
{
    return TimeStep.load();
}

double TGSystemThread::GetRequestedTimeStep() const
{
    return RequestedTimeStep.load();
}

double TGSystemThread::GetElapsedTime() const
{
    return ElapsedTime.load();
}

void TGSystemThread::SetElapsedTime(double Seconds)
{
    ElapsedTime.store(Seconds);
}

TGSystem* TGSystemThread::System() const
{
    return SystemOwner.get();
}

void TGSystemThread::LockSystem()
{
    StepLockWaiters.fetch_add(1, std::memory_order_acq_rel);
    StepLock.lock();
    StepLockWaiters.fetch_sub(1, std::memory_order_acq_rel);
    StepLockWaiters.notify_all();
    // The window that holds the lock sees the recorder as it last asked for.
    if (ApplyTrailRequest())
        Captured([&] { Republish(); });
}

void TGSystemThread::SetTrailRecording(bool On)
{
    TrailRequest.store(On ? 1 : 0, std::memory_order_relaxed);
    // A running step keeps the lock for as long as it takes; it switches
    // the recorder itself before the next one.
    if (!StepLock.try_lock())
        return;
    std::lock_guard Lock(StepLock, std::adopt_lock);
    if (ApplyTrailRequest())
        Republish();
}

bool TGSystemThread::ApplyTrailRequest()
{
    if (TrailRequest.load(std::memory_order_relaxed) < 0)
        return false;
    const std::int8_t Request = TrailRequest.exchange(-1, std::memory_order_relaxed);
    if (Request < 0 || TrailRecorder.Recording() == (Request == 1))
        return false;
    TrailRecorder.SetRecording(Request == 1);
    return true;
}

void TGSystemThread::UnlockSystem()
{
    StepLock.unlock();
}

void TGSystemThread::Terminate()
{
    // Under the mutex, so that the driver cannot free itself before this
    // call has let go of the mutex and the condition variable.
    std::lock_guard Lock(Mutex);
    Terminated.store(true);
    // A step still in its force phase is given up: nobody waits for its
    // result, and a huge system's step would hold the process for seconds.
    AbandonStep.store(true, std::memory_order_relaxed);
    Changed.notify_all();
}

std::string TGSystemThread::LastError() const
{
    std::exception_ptr Error;
    {
        std::lock_guard Lock(Mutex);
        Error = Failure;
    }
    if (!Error)
        return {};
    try {
        std::rethrow_exception(Error);
    } catch (const std::exception& E) {
        return E.what();
    } catch (...) {
        return "unknown error in a calculation step";
    }
}

void TGSystemThread::RunSteps(std::uint64_t Count)
{
    std::unique_lock Lock(Mutex);
    PauseRequested.store(true);
    WaitUntilParked(Lock);
    if (Count == 0 || LoopEnded)
        return;
    StepBudget.store(Count, std::memory_order_relaxed);
    PauseRequested.store(false);
    AbandonStep.store(false, std::memory_order_relaxed);
    Started = true;
    Failure = nullptr;
    Changed.notify_all();
    Changed.wait(Lock, [this] { return (Paused && StepBudget.load(std::memory_order_relaxed) == 0) || LoopEnded; });
}

void TGSystemThread::RunUntil(double Time)
{
    std::unique_lock Lock(Mutex);
    PauseRequested.store(true);
    WaitUntilParked(Lock);
    if (LoopEnded)
        return;
    TimeLimit.store(Time);
    PauseAtLimit = true;
    PauseRequested.store(false);
    AbandonStep.store(false, std::memory_order_relaxed);
    Started = true;
    Failure = nullptr;
    Changed.notify_all();
    Changed.wait(Lock, [this] { return (Paused && !PauseAtLimit) || LoopEnded; });
    PauseAtLimit = false;
    TimeLimit.store(std::numeric_limits<double>::infinity());
}

void TGSystemThread::SetIntegrator(TIntegratorKind Value)
{
    RequestedMethod.store(Value);
}

TIntegratorKind TGSystemThread::GetIntegrator() const
{
    return RequestedMethod.load();
}

void TGSystemThread::SetTolerance(double Value)
{
    Tolerance.store(Value);
}

double TGSystemThread::GetTolerance() const
{
    return Tolerance.load();
}

std::vector<double> TGSystemThread::IntegratorState() const
{
    const TIntegratorKind Current = RequestedMethod.load();
    if (Current == TIntegratorKind::Euler)
        return {};
    std::vector<double> State{Tolerance.load()};
    // A method chosen but not stepped with yet starts afresh anyway.
    if (Current == Method) {
        const std::vector<double> Own = IntegratorFor(Current).SavedState(SystemOwner->Objects);
        State.insert(State.end(), Own.begin(), Own.end());
    }
    return State;
}

void TGSystemThread::ResumeIntegrator(TIntegratorKind Next, std::span<const double> State)
{
    if (Next == TIntegratorKind::Euler) {
        if (!State.empty())
            throw std::invalid_argument("the default step carries no state from one step to the next");
    } else {
        if (State.empty())
            throw std::invalid_argument("the method's state lacks its tolerance");
        IntegratorFor(Next).Resume(SystemOwner->Objects, State.subspan(1));
        Tolerance.store(State[0]);
    }
    RequestedMethod.store(Next);
    Method = Next;
}

void TGSystemThread::SetForces(TForceKind Kind)
{
    RequestedForces.store(Kind);
}

TForceKind TGSystemThread::GetForces() const
{
    return RequestedForces.load();
}

void TGSystemThread::SetTheta(double Value)
{
    if (ValidTheta(Value))
        Theta.store(Value);
}

double TGSystemThread::GetTheta() const
{
    return Theta.load();
}

std::uint64_t TGSystemThread::GetStepCount() const
{
    return Steps.load();
}

std::uint64_t TGSystemThread::GetForceEvaluations() const
{
    return Evaluations.load();
}

void TGSystemThread::SetTimeLimit(double Time)
{
    std::lock_guard Lock(Mutex);
    TimeLimit.store(Time);
    Changed.notify_all();
}

double TGSystemThread::GetTimeLimit() const
{
    return TimeLimit.load();
}

void TGSystemThread::SetTestHooks(TDriverTestHooks* Value)
{
    Hooks.store(Value, std::memory_order_release);
}

void TGSystemThread::SetStepShare(TStepShare* Value)
{
    // The mutex orders this before the driver's next pass through its park
    // point or start gate, after which it reads the pointer.
    std::lock_guard Lock(Mutex);
    Share = Value;
}

bool TGSystemThread::WaitAllReleased(std::chrono::milliseconds Timeout)
{
    const auto Deadline = std::chrono::steady_clock::now() + Timeout;
    while (Live.load() != 0) {
        if (std::chrono::steady_clock::now() >= Deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}
