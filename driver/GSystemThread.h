// The driver: a background thread that steps one TGSystem back to back.
//
// One step, for thread count n:
//   n = 0   CalcStep on the driver alone (each pair once, touching pairs
//           merged at once).
//   n >= 1  a force phase, ResolveContacts on the driver alone, a move
//           phase. For each phase the driver first chooses (PlanPhase) how
//           to cut the bodies into contiguous ranges and which of its n - 1
//           workers (TGCalcThread) to offer one: no more ranges than there
//           are processors, and a worker only when its range is worth a
//           wake-up (a sleeping one) or the hand-over (an awake one). Then it
//           offers the ranges, computes its own, takes over every offered
//           range that no worker has claimed yet and waits for the claimed
//           ones. Offering, claiming and finishing are single atomic stores
//           on the workers' claim words (TPhaseFlag); waiting is a spin, and
//           no lock is taken inside a step. So small systems step as fast
//           with many threads as with one (the driver computes all bodies as
//           one range, each pair once), and a step never waits for a worker
//           that is late or asleep. A worker that the system preempts over a
//           range it has claimed does hold the step up; after such a step
//           the driver cuts phases fine for a while (CutFine), and every
//           thread claims the next range in order until none is left, so
//           whoever is running does the work; a worker late even over one
//           short range leaves the driver to step alone for a while. Who
//           computed which range never changes a bit of the result.
// With a step share (SetStepShare, several processes stepping one system)
// the step is always the phased one, cut over the share's own bodies only
// (over each range the share hands out, for a share whose processes claim
// ranges as they go), with the share's exchanges after the force and the
// move phase.
// With another method than the default (SetIntegrator) a step is one step of
// that method (TIntegrator): each of its force evaluations is the force phase
// alone, cut into ranges as above (the driver alone for thread count 0),
// the method's own arithmetic runs on the driver, and the contact pass
// follows the step. A method cannot be shared with other processes.
// With approximate forces (SetForces) every force phase, of the default
// step and of every method, walks a tree (TForceTree) built on the driver
// alone before the phase; the contact pass still merges exactly the touching
// pairs. The default step is then the phased one for thread count 0 too, so
// all thread counts give the same bits. Bodies the tree cannot hold are
// stepped with exact forces. Approximate forces cannot be shared with other
// processes.
// The driver is three parts: this class keeps the thread's life, the pause,
// batches and the time limit, the step lock and publishing; the stepper
// (TStepper) chooses and takes each step; the crew (TCrew) decides who
// computes which range of a phase when.
// Then the elapsed time grows by the step's time step, the trail recorder
// takes its sample if one is due, StepLock is released and the driver parks
// if a pause was requested.
// A method that steps from a state of its own (the Wisdom-Holman method)
// leaves that state in the records between steps and maps it to the bodies
// only where something reads them (TStepper::Synchronise): before a trail's
// sample and a published copy, for a window waiting for StepLock (LockSystem
// maps it itself if it came too late for the driver), before the driver
// waits at its time limit and when it parks, so a parked driver's bodies,
// and those a window locks, are always the bodies after the last step. With
// a step share only the park point and the time limit map (the processes
// map together), and copies wait for the park point.
//
// Locking contract (every public member is for the window thread, one thread):
// - StepLock is held by the driver for the whole of every step. A window
//   draws and fills its tables from Published(), which never waits; it
//   touches the bodies themselves (picks, edits, adds a body) only under
//   LockSystem ... UnlockSystem, or while the driver is parked or not yet
//   started, and then calls Republish. Body pointers borrowed under the lock
//   are valid only until it is released.
// - StepLock is handed over: LockSystem announces itself in a waiter count
//   before it blocks, and the driver, between two steps, does not take the
//   lock again while anybody is announced. A window therefore waits at most
//   for the step in progress, never for a run of steps.
// - Replacing the whole system (loading a file, a generator, RestoreBackup)
//   needs the driver parked: call Pause first; it returns once the driver has
//   finished its step and parked (or at once when the loop is not running).
// - Do not call Pause, SetThreadCount, RunSteps or RunUntil while holding StepLock: the
//   driver can only park after a step, and it needs the lock for that step.
// - Pause, Run, SetThreadCount and Terminate share one mutex and condition
//   variable with the driver's park point; a Run that meets a driver about to
//   park leaves it running.
// - The time values are atomics: a getter sees the old or the new value.
// - Terminate hands the driver over to itself: it ends its workers, frees the
//   system and deletes itself once its loop has returned. The caller must not
//   touch the object again (nor hold StepLock when calling it).
//
// A step that throws (in the driver or in a worker) is abandoned: the error is
// kept for LastError and the driver parks with the bodies as they are (an
// abandoned step does not count towards the elapsed time). Run clears the
// error and tries again from there; Pause, SetThreadCount and Terminate work
// as usual.
#pragma once

#include "driver/Crew.h"
#include "driver/DriverTestHooks.h"
#include "driver/PhaseFlag.h"
#include "driver/PublishedBodies.h"
#include "driver/ReleaseLatch.h"
#include "driver/Stepper.h"
#include "driver/share/StepShare.h"
#include "engine/ForceKind.h"
#include "engine/GSystem.h"
#include "engine/IntegratorKind.h"
#include "engine/RunState.h"
#include "engine/TrailRecorder.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TGCalcThread;
struct TCalcOrder;

class TGSystemThread final {
public:
    // Steps StartSystem, which the caller has built or read (the programs
    // read the default scenario, LoadDefaultScenario): saves its backup and
    // starts the thread, running or waiting for the first Run. A null system
    // is an empty one. Throws, leaving no thread behind, for a negative count
    // or when a worker cannot be created.
    TGSystemThread(bool CreateSuspended, std::int32_t ThreadCount, std::unique_ptr<TGSystem> StartSystem);

    TGSystemThread(const TGSystemThread&) = delete;
    TGSystemThread& operator=(const TGSystemThread&) = delete;

    // Lets a parked driver continue; the first Run starts a driver created suspended.
    void Run();
    // Asks for a pause and returns once the driver is parked; then restores
    // the backup and zeroes the elapsed time as asked. The driver stays parked.
    // A step of the default method that is still in its force phase is given
    // up at once (it counts for nothing and is taken again after Run, with
    // the same result); one past it, or a step of another method, is finished.
    void Pause(bool Restore, bool ResetTime);
    // A pause that always lets the step in progress finish: the end of a
    // measurement of steps per second, which counts every step begun in it.
    void PauseAfterStep();
    // 0: the single-thread step; n >= 1: steps shared by the driver and n - 1
    // workers. Leaves the driver running or parked (or not started) as it was.
    // Throws std::invalid_argument for a negative count, and std::system_error
    // (with the count unchanged) when a worker thread cannot be created.
    void SetThreadCount(std::int32_t Value);
    std::int32_t GetThreadCount() const;
    // Takes effect at the start of the next step.
    void SetTimeStep(double Value);
    // The time step of the step in progress, or of the last one; 0.0 before
    // the first. With the adaptive method, the step it took last.
    double GetTimeStep() const;
    // The step last asked for by SetTimeStep (1.0 until then): what the
    // steps are taken with, before a time limit shortens one.
    double GetRequestedTimeStep() const;
    double GetElapsedTime() const;
    // For a person's undo and redo, which bring back the time of the bodies
    // they restore; only while the driver is parked.
    void SetElapsedTime(double Seconds);

    // The method of the steps from the next one on (Euler, the default, is
    // the single-thread or phased step above). The adaptive method takes the
    // time step as its first and largest step, and Tolerance (> 0) as its
    // accuracy. Both may be set at any time, like the time step.
    void SetIntegrator(TIntegratorKind Method);
    TIntegratorKind GetIntegrator() const;
    void SetTolerance(double Value);
    double GetTolerance() const;
    // The adaptive method's largest step apart from its first: 0 (the
    // default) makes the time step both, a positive one caps the steps
    // there instead. Set at any time, like the time step; a negative value
    // is ignored.
    void SetMaxStep(double Value);
    double GetMaxStep() const;
    // Where the run stands besides its bodies (RunState.h): the steps, the
    // simulated time, the time step asked for, the method with its
    // tolerance and what it carries into its next step (nothing for a
    // method chosen but not stepped with yet), the largest step, the forces,
    // theta and the softening. What a
    // checkpoint needs to go on exactly. Only while the driver is parked (or
    // not started).
    TRunState RunState() const;
    // Takes such a state back for the bodies it belongs to: the next step
    // goes on from it. Only while the driver is parked (or not started).
    // Throws std::invalid_argument, changing nothing, for a method state
    // that does not fit the bodies; a theta that is not ValidTheta is
    // ignored.
    void TakeRunState(const TRunState& State);

    // Exact (the default) or approximate forces from the next step on, and
    // the tree's opening angle (ValidTheta; others are ignored). Both may be
    // set at any time, like the time step.
    void SetForces(TForceKind Kind);
    TForceKind GetForces() const;
    void SetTheta(double Value);
    double GetTheta() const;
    // The softening length of every force from the next step on
    // (TGSystem::SetSoftening; ValidSoftening, others are ignored); a change
    // starts the method afresh. 0 by default.
    void SetSoftening(double Epsilon);
    double GetSoftening() const;

    // Steps completed and force evaluations made since creation (an
    // evaluation: the forces of every body once).
    std::uint64_t GetStepCount() const;
    std::uint64_t GetForceEvaluations() const;

    // The simulated time the driver steps up to and no further: the last
    // step before it is shortened to land on it, and then the driver waits,
    // running, until the limit moves on (pacing by simulated time per second)
    // or it is paused; a RunSteps ends there. Infinity, the default, for
    // none. Only forward steps are held back.
    void SetTimeLimit(double Time);
    double GetTimeLimit() const;
    TGSystem* System() const;
    void LockSystem();
    void UnlockSystem();
    // The bodies as the last finished step left them, for the picture and
    // the table: never waits for a step, and the copy never changes (keep it
    // as long as needed). Copied at the end of a step when PublishInterval
    // (a millisecond; TrailsPublishInterval, 16 ms, while the trails are
    // recorded) has passed since the last copy, and whenever the driver
    // parks, so a parked driver's copy is its bodies. Any thread may call it.
    std::shared_ptr<const TPublishedBodies> Published() const { return Publisher->Latest(); }
    // Copies the bodies now, after a window changed them: call it under
    // LockSystem or while the driver is parked (or not started).
    void Republish();
    // Whether the driver publishes copies at all (from the start). Off, for
    // a driver whose bodies nothing draws (kelvara-cli), Published() is null
    // and the copies' memory is given back (a copy of every body, twice):
    // call it like Republish. On again, the bodies are copied at once.
    void SetPublishing(bool On);
    // The bodies' recent paths, sampled after each step; under StepLock only.
    // Published() carries a copy of them while they are recorded.
    TTrailRecorder& Trails() { return TrailRecorder; }
    // Switches the recording of the trails without waiting for the step in
    // progress: at once (and republished) when no step holds StepLock, else
    // before the next step or under the next LockSystem, whichever is first.
    // Not while holding StepLock.
    void SetTrailRecording(bool On);
    // Requests the end of the loop, giving up a default step still in its
    // force phase as Pause does; the driver then releases itself. The
    // caller must not use the pointer afterwards.
    void Terminate();
    // The message of the error that stopped stepping, or empty.
    std::string LastError() const;

    // For batch runs: lets the driver take exactly Count more steps and
    // returns once it has parked after them (or after a failed step). Starts a
    // driver created suspended. Count 0 only parks the driver.
    void RunSteps(std::uint64_t Count);
    // For batch runs: lets the driver step until the elapsed time reaches
    // Time and returns once it has parked there (or after a failed step).
    // Starts a driver created suspended; leaves no time limit behind.
    void RunUntil(double Time);

    // Opens once this driver has released itself (its workers joined, its
    // system freed). Take it before Terminate, which ends the right to touch
    // the driver; it stays valid after.
    std::shared_ptr<const TReleaseLatch> ReleasedLatch() const { return Released; }
    // Waits until every driver of this process has released itself, or until
    // Timeout has passed; returns whether none is left. For programs that end
    // right after their window's driver, and for tests.
    static bool WaitAllReleased(std::chrono::milliseconds Timeout);
    // Tests only: how many drivers have not released themselves yet.
    static std::int32_t LiveCount() { return Live.load(); }

    // Tests only: the switches this driver follows from its next phase on
    // (null, the default, for none). Hooks must outlive the driver or be
    // replaced while it is parked.
    void SetTestHooks(TDriverTestHooks* Hooks);

    // Shares every step with other processes (TStepShare), or, with null,
    // steps alone again. A shared step is always the phased step, with the
    // driver alone for thread count 0. Set it before the driver starts or
    // while it is parked; it must outlive the steps it is used in.
    void SetStepShare(TStepShare* Share);

private:
    ~TGSystemThread();

    void ThreadMain();
    void Execute();
    std::exception_ptr Step();
    // Keeps a failure for LastError and parks.
    void Fail(std::exception_ptr Error);
    // Stepper.Synchronise under StepLock; a failure parks.
    void SynchroniseUnderLock();
    bool AtTimeLimit() const;
    void WaitForTimeLimit();
    void ParkIfRequested();
    void PublishBodies();
    // Under StepLock: carries out the last SetTrailRecording not yet done;
    // returns whether it changed anything.
    bool ApplyTrailRequest();
    void WaitUntilParked(std::unique_lock<std::mutex>& Lock);
    void AwaitSteps(std::unique_lock<std::mutex>& Lock);
    void Resume();

    // Requested time step, elapsed simulated time (seconds); the effective
    // time step is the stepper's.
    std::atomic<double> RequestedTimeStep{1.0};
    std::atomic<double> ElapsedTime{0.0};

    // The pause handshake: written under Mutex. PauseRequested and Terminated
    // are atomics as well so that the loop can look at them between steps
    // without taking the mutex.
    mutable std::mutex Mutex;
    std::condition_variable Changed;
    std::atomic<bool> PauseRequested{false};
    std::atomic<bool> Terminated{false};
    // Set by Pause and SetThreadCount with PauseRequested, cleared with it:
    // the force phase in progress is given up (TGSystem::SetAbandonFlag).
    std::atomic<bool> AbandonStep{false};
    // Paused is also read without the mutex, by a caller spinning for the
    // end of its steps (AwaitSteps).
    std::atomic<bool> Paused{false};
    // The spin of the park handshake, on both sides (PhaseFlag.h): none on
    // a single processor, where it would hold up the other side.
    const std::chrono::nanoseconds HandshakeSpinCeiling = SpinBudgetFor(2);
    TSpinBudget ParkSpin; // the driver's own
    bool Started = false; // the loop has been let through its start gate
    bool LoopEnded = false;
    std::exception_ptr Failure;
    // Steps left in a RunSteps; the driver requests its own pause at zero.
    std::atomic<std::uint64_t> StepBudget{0};
    std::atomic<double> TimeLimit{std::numeric_limits<double>::infinity()};
    // A RunUntil waits: at the time limit the driver requests its own pause.
    bool PauseAtLimit = false;

    // How the steps are to be taken from the next one on.
    std::atomic<TIntegratorKind> RequestedMethod{TIntegratorKind::Euler};
    std::atomic<double> Tolerance{DefaultTolerance};
    std::atomic<TForceKind> RequestedForces{TForceKind::Exact};
    std::atomic<double> Theta{DefaultTheta};
    std::atomic<double> RequestedSoftening{0.0};
    std::atomic<double> MaxStep{0.0};
    std::atomic<std::uint64_t> Steps{0};

    std::unique_ptr<TGSystem> SystemOwner;
    // The workers and the stepper; the thread count and the step share
    // change only while the driver is parked (or not started).
    TCrew Crew;
    TStepper Stepper;

    TTrailRecorder TrailRecorder;
    // The last SetTrailRecording not yet carried out: 1 on, 0 off, -1 none.
    std::atomic<std::int8_t> TrailRequest{-1};

    std::mutex StepLock;
    std::atomic<std::uint32_t> StepLockWaiters{0};

    const std::shared_ptr<TReleaseLatch> Released = std::make_shared<TReleaseLatch>();

    // Published copies; filled under StepLock (or while no step can run).
    const std::shared_ptr<TBodyPublisher> Publisher = std::make_shared<TBodyPublisher>();
    bool Publishing = true; // changed like the copies, under StepLock or parked
    std::chrono::steady_clock::time_point LastPublished{};
    bool Unpublished = false; // a step has finished since the last copy (driver's own)

    static inline std::atomic<std::int32_t> Live{0};
};
