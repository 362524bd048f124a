#include "driver/GSystemThread.h"

#include "driver/Captured.h"

#include <chrono>
#include <stdexcept>
#include <thread>
#include <utility>

TGSystemThread::TGSystemThread(bool CreateSuspended, std::int32_t Count, std::unique_ptr<TGSystem> StartSystem)
    : SystemOwner(StartSystem ? std::move(StartSystem) : std::make_unique<TGSystem>())
    , Crew(Count)
    , Stepper(*SystemOwner, Crew, AbandonStep)
{
    SystemOwner->SaveBackup();
    Started = !CreateSuspended;
    ++Live;
    try {
        PublishBodies();
        // Detached: the thread deletes this object when its loop has returned.
        std::thread(&TGSystemThread::ThreadMain, this).detach();
    } catch (...) {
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
    Crew.EndWorkers();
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
            // A window's picks and edits meet the bodies while it waits.
            SynchroniseUnderLock();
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
            Fail(Error);
        } else if (!Stepper.GivenUp() && StepBudget.load(std::memory_order_relaxed) != 0 &&
                   StepBudget.fetch_sub(1, std::memory_order_relaxed) == 1) {
            std::lock_guard Lock(Mutex);
            PauseRequested.store(true);
        }
        ParkIfRequested();
    }
}

void TGSystemThread::Fail(std::exception_ptr Error)
{
    std::lock_guard Lock(Mutex);
    Failure = std::move(Error);
    StepBudget.store(0, std::memory_order_relaxed);
    PauseAtLimit = false;
    PauseRequested.store(true);
}

void TGSystemThread::SynchroniseUnderLock()
{
    std::exception_ptr Error;
    {
        std::lock_guard Lock(StepLock);
        Error = Stepper.Synchronise();
    }
    if (Error)
        Fail(Error);
}

std::exception_ptr TGSystemThread::Step()
{
    TStepOrder Order;
    Order.TimeStep = RequestedTimeStep.load(std::memory_order_relaxed);
    Order.Method = RequestedMethod.load(std::memory_order_relaxed);
    Order.Tolerance = Tolerance.load(std::memory_order_relaxed);
    Order.Forces = RequestedForces.load(std::memory_order_relaxed);
    Order.Theta = Theta.load(std::memory_order_relaxed);
    Order.Softening = RequestedSoftening.load(std::memory_order_relaxed);
    Order.MaxStep = MaxStep.load(std::memory_order_relaxed);
    const double Elapsed = ElapsedTime.load(std::memory_order_relaxed);
    // What a forward step may cover before the time limit (the loop steps
    // only below it).
    const double Limit = TimeLimit.load(std::memory_order_relaxed);
    if (Order.TimeStep > 0.0 && Limit < std::numeric_limits<double>::infinity())
        Order.Room = Limit - Elapsed;
    double Dt = 0.0;
    std::exception_ptr Error = Stepper.Step(Order, Dt);
    if (Stepper.GivenUp())
        return nullptr;
    if (!Error) {
        // A step that ends on the limit ends exactly there, whatever the
        // rounding of Limit - Elapsed + Elapsed.
        ElapsedTime.store(Dt >= Order.Room ? Limit : Elapsed + Dt, std::memory_order_relaxed);
        // Only the driver writes it while it runs (others while it is
        // parked): no locked read-modify-write.
        Steps.store(Steps.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        if (SystemOwner->MergeLog != nullptr)
            SystemOwner->MergeLog->Stamp(ElapsedTime.load(std::memory_order_relaxed));
    }
    // Often enough for any picture, seldom enough that small systems' steps
    // do not pay for copies nobody looks at. Without a copy to fill nothing
    // is timed: the park point fills none either.
    // A shared step's processes synchronise together, at the park point
    // only, so its copy waits for that.
    const bool Shared = Stepper.Shared();
    const bool Publish = !Error && Publishing && !Shared &&
                         std::chrono::steady_clock::now() - LastPublished >=
                             (TrailRecorder.Recording() ? TrailsPublishInterval : PublishInterval);
    if (!Error) {
        // Whatever reads the bodies now reads them after the step: a
        // trail's sample, the copy, a window waiting for StepLock.
        const double Now = ElapsedTime.load(std::memory_order_relaxed);
        if (!Shared && (Publish || TrailRecorder.Due(SystemOwner->Objects, Now) ||
                        StepLockWaiters.load(std::memory_order_acquire) != 0))
            Error = Stepper.Synchronise();
        if (!Error)
            Error = Captured([&] { TrailRecorder.AfterStep(SystemOwner->Objects, Now); });
    }
    if (!Error) {
        Crew.EndStep();
        if (Publish)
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

void TGSystemThread::SetPublishing(bool On)
{
    Publishing = On;
    if (On)
        Republish();
    else
        Publisher->Withdraw();
}

void TGSystemThread::Republish()
{
    if (!Publishing)
        return;
    TPublishedBodies& Copy = Publisher->Fill();
    Copy.Take(*SystemOwner);
    if (TrailRecorder.Recording())
        TrailRecorder.TakeCopy(SystemOwner->Objects, Copy.Trails);
    else
        Copy.Trails = TTrailCopy{}; // switched off, the trails hold no memory, here neither
    Copy.Run.Steps = Steps.load(std::memory_order_relaxed);
    Copy.Run.ElapsedTime = ElapsedTime.load(std::memory_order_relaxed);
    Copy.Run.TimeStep = RequestedTimeStep.load(std::memory_order_relaxed);
    Copy.Run.Method = RequestedMethod.load(std::memory_order_relaxed);
    Copy.Run.Tolerance = Tolerance.load(std::memory_order_relaxed);
    Copy.Run.Forces = RequestedForces.load(std::memory_order_relaxed);
    Copy.Run.Theta = Theta.load(std::memory_order_relaxed);
    Copy.Run.Softening = RequestedSoftening.load(std::memory_order_relaxed);
    Copy.Run.MaxStep = MaxStep.load(std::memory_order_relaxed);
    Copy.TimeStep = Stepper.TimeStep();
    Publisher->Publish();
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

void TGSystemThread::ParkIfRequested()
{
    if (!PauseRequested.load(std::memory_order_acquire))
        return;
    // A parked driver's bodies are those after its last step, and so is its
    // copy. StepLock before the mutex: a window may ask for LastError while
    // it holds StepLock.
    {
        std::lock_guard Lock(StepLock);
        if (std::exception_ptr Error = Stepper.Synchronise())
            Fail(Error);
        // Out of memory leaves the older copy; the next park tries again.
        if (Unpublished && Publishing)
            Captured([&] { PublishBodies(); });
    }
    std::unique_lock Lock(Mutex);
    if (!PauseRequested.load() || Terminated.load())
        return;
    Paused = true;
    Changed.notify_all();
    // A script that steps once at a time asks for the next step within
    // microseconds: spinning a little before sleeping saves a wake-up on each
    // side. The budget is short and shrinks while parks end asleep, so a
    // driver parked for long leaves its processor at once.
    Lock.unlock();
    ParkSpin.SpinUntil([this] { return !PauseRequested.load(std::memory_order_acquire) || Terminated.load(); },
                       HandshakeSpinCeiling);
    Lock.lock();
    Changed.wait(Lock, [this] { return !PauseRequested.load() || Terminated.load(); });
    Paused = false;
}

// RunSteps' side of the same handshake: a short step is over before a
// sleep would have begun. Only a hint; the wait under the mutex decides.
void TGSystemThread::AwaitSteps(std::unique_lock<std::mutex>& Lock)
{
    Changed.notify_all();
    const auto Done = [this] {
        return Paused.load(std::memory_order_acquire) && StepBudget.load(std::memory_order_acquire) == 0;
    };
    Lock.unlock();
    TSpinBudget Budget;
    Budget.SpinUntil(Done, HandshakeSpinCeiling);
    Lock.lock();
    Changed.wait(Lock, [&] { return Done() || LoopEnded; });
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
    try {
        Crew.SetThreadCount(Value);
    } catch (...) {
        if (!WasRequested)
            Resume();
        throw;
    }
    // Not Run: a driver that was never started stays so.
    if (!WasRequested)
        Resume();
}

std::int32_t TGSystemThread::GetThreadCount() const
{
    return Crew.ThreadCount();
}

void TGSystemThread::SetTimeStep(double Value)
{
    RequestedTimeStep.store(Value);
}

double TGSystemThread::GetTimeStep() const
{
    return Stepper.TimeStep();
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
    // The driver brings the bodies up to date for a window it sees waiting;
    // one that came too late for that does it here, between two steps (not
    // in a step shared with other processes, which synchronise together). A
    // failure leaves the method's own state in the records, which the
    // driver's next synchronisation maps.
    if (!Stepper.Shared() && !Stepper.Synchronised())
        Stepper.Synchronise();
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
    AwaitSteps(Lock);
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

TRunState TGSystemThread::RunState() const
{
    TRunState State;
    State.Steps = Steps.load();
    State.ElapsedTime = ElapsedTime.load();
    State.TimeStep = RequestedTimeStep.load();
    State.Method = RequestedMethod.load();
    State.Tolerance = Tolerance.load();
    State.MethodState = Stepper.MethodState(State.Method);
    State.Forces = RequestedForces.load();
    State.Theta = Theta.load();
    State.Softening = RequestedSoftening.load();
    State.MaxStep = MaxStep.load();
    return State;
}

void TGSystemThread::TakeRunState(const TRunState& State)
{
    Stepper.ResumeMethod(State.Method, State.MethodState);
    Steps.store(State.Steps);
    ElapsedTime.store(State.ElapsedTime);
    RequestedTimeStep.store(State.TimeStep);
    RequestedMethod.store(State.Method);
    Tolerance.store(State.Tolerance);
    RequestedForces.store(State.Forces);
    SetTheta(State.Theta);
    SetSoftening(State.Softening);
    SetMaxStep(State.MaxStep);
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

void TGSystemThread::SetSoftening(double Epsilon)
{
    if (ValidSoftening(Epsilon))
        RequestedSoftening.store(Epsilon);
}

double TGSystemThread::GetSoftening() const
{
    return RequestedSoftening.load();
}

void TGSystemThread::SetMaxStep(double Value)
{
    if (Value >= 0.0)
        MaxStep.store(Value);
}

double TGSystemThread::GetMaxStep() const
{
    return MaxStep.load();
}

std::uint64_t TGSystemThread::GetStepCount() const
{
    return Steps.load();
}

std::uint64_t TGSystemThread::GetForceEvaluations() const
{
    return Stepper.ForceEvaluations();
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
    Crew.SetTestHooks(Value);
}

void TGSystemThread::SetStepShare(TStepShare* Value)
{
    // The mutex orders this before the driver's next pass through its park
    // point or start gate, after which it reads the pointer.
    std::lock_guard Lock(Mutex);
    Stepper.SetShare(Value);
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
