/*
 * Prepares the point a run sets out from, either a newly built system or the bodies and state of a
 * checkpoint. StartOfRun comes first and refuses a checkpoint that cannot be stepped on or that
 * contradicts an option typed by the user. SettleStart then brings options and state into
 * agreement: for a new run values flow from the options into the state, for a resumed one from the
 * state into the options. It must come second, because it overwrites the very options StartOfRun
 * compares. TakeStart finally hands the settled state to the driver.
 */
#include "tools/RunStart.h"

#include "engine/NumberText.h"
#include "files/PrintableText.h"
#include "tools/ChunkedRun.h"
#include "tools/RunOptions.h"

#include <cmath>
#include <stdexcept>
#include <string>

namespace {

// The numbers a run goes on with, as the command line would take them: a
// checkpoint's checksum only says nobody changed it by accident.
void CheckResumedNumbers(const TRunState& State, const TGSystem& System, const std::string& Refused)
{
    if (!std::isfinite(State.ElapsedTime))
        throw std::runtime_error(Refused + "its elapsed time is " + FormatGeneral(State.ElapsedTime) +
                                 " s, not a finite number");
    // An infinite one: the adaptive method chose its own (AskedTimeStep).
    const bool Chosen = std::isinf(State.TimeStep) && State.Method == TIntegratorKind::Ias15;
    // Negated so that NaN is refused with 0 and below; infinity passes only for Ias15.
    if (!(State.TimeStep > 0.0) || !(std::isfinite(State.TimeStep) || Chosen))
        throw std::runtime_error(Refused + "its time step is " + FormatGeneral(State.TimeStep) +
                                 " s, not a time above 0 s");
    // A step can be too small to change the sum: at 1e17 s neighbouring doubles lie 16 s apart, so
    // adding 1 s gives 1e17 again and the time would stand still. An infinite step passes, as the
    // elapsed time is known to be finite by now.
    if (State.ElapsedTime + State.TimeStep == State.ElapsedTime)
        throw std::runtime_error(Refused + "its time step of " + FormatGeneral(State.TimeStep) +
                                 " s no longer moves its time of " + FormatGeneral(State.ElapsedTime) + " s on");
    if (const std::optional<std::string> Body = FirstNonFinite(System))
        throw std::runtime_error(Refused + *Body + ", not a finite number");
    // NaN would slip through this comparison, but the check before it has already refused one. The
    // message counts bodies from 1.
    for (std::int32_t I = 0; I < System.GetCount(); ++I)
        if (const TMasseObjekt& B = *System.GetObject(I); B.Diameter < 0.0)
            throw std::runtime_error(Refused + "body " + std::to_string(I + 1) + " ('" + PrintableText(B.Name) +
                                     "') has a negative diameter, " + FormatGeneral(B.Diameter));
    // Euler's checkpoint is not held to a usable tolerance, just as StartOfRun does not compare
    // --tolerance for it.
    if (State.Method == TIntegratorKind::Euler)
        return;
    if (!(State.Tolerance > 0.0) || !std::isfinite(State.Tolerance))
        throw std::runtime_error(Refused + "its tolerance is " + FormatGeneral(State.Tolerance) +
                                 ", not a number above 0");
    // The adaptive method's state begins with the step it tries next.
    if (State.Method != TIntegratorKind::Ias15 || State.MethodState.empty())
        return;
    // The state is known not to be empty here, so the first element exists.
    const double Next = State.MethodState[0];
    if (!(Next > 0.0) || !std::isfinite(Next) || State.ElapsedTime + Next == State.ElapsedTime)
        throw std::runtime_error(Refused + "the next step of its method, " + FormatGeneral(Next) +
                                 " s, does not move its time of " + FormatGeneral(State.ElapsedTime) + " s on");
}

// The default method's two steps part ways at the first merge: a run goes
// on only with the step that wrote its checkpoint.
void CheckStepKind(const TRunOptions& Options, const TRunState& State, const std::string& Refused)
{
    // Unknown leaves nothing to compare, and other methods or tree forces are not held to one kind
    // of step.
    if (State.Step == TStepKind::Unknown || State.Method != TIntegratorKind::Euler || State.Forces != TForceKind::Exact)
        return;
    const TStepKind Here = StepKindOf(Options.Threads, Options.Mpi);
    if (Here == State.Step)
        return;
    // Equal and unknown kinds have returned, so the checkpoint's kind alone decides which advice
    // fits.
    if (State.Step == TStepKind::OneThread)
        throw std::runtime_error(Refused + "it was written by the one-thread step (--threads 0, the default), "
                                           "which merges bodies at other moments than the steps of --threads 1 or "
                                           "more and --mpi: resume it with --threads 0, without --mpi");
    throw std::runtime_error(Refused + "it was written by the phased step (--threads 1 or more, or --mpi), which "
                                       "merges bodies at other moments than the one-thread step of --threads 0: "
                                       "resume it with --threads 1 or more");
}

} // namespace

// Only 0 threads without sharing count as the one-thread step. 1 and 8 threads are both Phased, so
// a checkpoint written with one may go on with the other.
TStepKind StepKindOf(std::int32_t Threads, bool Shared)
{
    return Threads == 0 && !Shared ? TStepKind::OneThread : TStepKind::Phased;
}

TStartPoint StartOfRun(const TRunOptions& Options)
{
    if (!Options.Control.ResumePath) {
        TStartPoint Start{BuildStart(Options), {}};
        CheckGeneratedStart(Options, *Start.System);
        // Provisional: SettleStart replaces the whole state once the file's settings are known.
        Start.State.TimeStep = Options.TimeStep;
        return Start;
    }
    const std::string& Path = *Options.Control.ResumePath;
    TCheckpoint Checkpoint = ReadCheckpoint(Path);
    const TRunState& State = Checkpoint.State;
    const std::string Refused = "Cannot resume from checkpoint \"" + Path + "\": ";
    // The method goes on from its own state; no other method can.
    CheckResumedNumbers(State, *Checkpoint.System, Refused);
    const TIntegratorKind Written = State.Method;
    // From here on only an option that was really typed can contradict the checkpoint; where the
    // user said nothing, the checkpoint's value holds without a message.
    if (Options.IntegratorGiven && Options.Integrator != Written)
        throw std::runtime_error(Refused + "it goes on with the method it was written with, " +
                                 std::string(IntegratorName(Written)) + ", not " +
                                 std::string(IntegratorName(Options.Integrator)));
    if (Options.ToleranceGiven && Written != TIntegratorKind::Euler && State.Tolerance != Options.Tolerance)
        throw std::runtime_error(Refused + "it goes on with the tolerance it was written with, " +
                                 FormatGeneral(State.Tolerance) + ", not " + FormatGeneral(Options.Tolerance));
    if (Options.ForcesGiven && Options.Forces != State.Forces)
        throw std::runtime_error(Refused + "it goes on with the forces it was written with, " +
                                 std::string(ForceName(State.Forces)) + ", not " +
                                 std::string(ForceName(Options.Forces)));
    // With exact forces in the checkpoint a different --theta is let through.
    if (Options.ThetaGiven && State.Forces == TForceKind::Tree && Options.Theta != State.Theta)
        throw std::runtime_error(Refused + "it goes on with the theta it was written with, " +
                                 FormatGeneral(State.Theta) + ", not " + FormatGeneral(Options.Theta));
    if (Options.MaxStepGiven && Options.MaxStep != State.MaxStep)
        throw std::runtime_error(Refused + "it goes on with the largest step it was written with, " +
                                 (State.MaxStep > 0.0 ? FormatGeneral(State.MaxStep) + " s" : std::string("none")) +
                                 ", not " + FormatGeneral(Options.MaxStep) + " s");
    if (Options.SofteningGiven && Options.Softening != State.Softening)
        throw std::runtime_error(Refused + "it goes on with the softening it was written with, " +
                                 FormatGeneral(State.Softening) + " m, not " + FormatGeneral(Options.Softening) + " m");
    // A checkpoint whose method chose its own steps holds infinity, which no --dt can equal, so
    // any --dt is refused there.
    if (Options.TimeStepGiven && Options.TimeStep != State.TimeStep)
        throw std::runtime_error(Refused + "it goes on with the time step it was written with, " +
                                 (std::isinf(State.TimeStep) ? std::string("none (its method chooses its steps)")
                                                             : FormatGeneral(State.TimeStep) + " s") +
                                 ", not " + FormatGeneral(Options.TimeStep) + " s");
    CheckStepKind(Options, State, Refused);
    // --steps counts from the start of the whole run, not from the checkpoint: at step 600,
    // --steps 1000 leaves 400 to do and --steps 500 is refused. Without --steps the default of 0
    // refuses every checkpoint past step 0.
    if (State.Steps > Options.Steps)
        throw std::runtime_error(Refused + "it is at step " + std::to_string(State.Steps) + ", past --steps " +
                                 std::to_string(Options.Steps));
    // Only System is moved out of Checkpoint; State refers to another part of it and is still
    // whole when it is copied.
    return {std::move(Checkpoint.System), State};
}

void SettleStart(TRunOptions& Options, TStartPoint& Start)
{
    if (!Options.Control.ResumePath) {
        // Has to come before NewRunState, which copies the options as they stand.
        TakeFileSettings(Options, Start.System->Settings);
        Start.State = NewRunState(Options);
    } else {
        // Later readers of Options, such as the closing report in RunCommand, then name what
        // really runs and not the defaults.
        Options.Integrator = Start.State.Method;
        Options.Forces = Start.State.Forces;
        Options.Theta = Start.State.Theta;
        Options.Softening = Start.State.Softening;
        Options.MaxStep = Start.State.MaxStep;
        // A step the method chose stays its own choice.
        Options.TimeStepGiven = std::isfinite(Start.State.TimeStep);
        // If the step is infinite, TimeStep keeps its old value, which AskedTimeStep ignores:
        // CheckResumedNumbers let infinity through only for Ias15.
        if (Options.TimeStepGiven)
            Options.TimeStep = Start.State.TimeStep;
    }
    // Done once the final value is known on either path, and while Start still owns the system,
    // before RunCommand moves it into the driver.
    Start.System->SetSoftening(Options.Softening);
}

// Fields not set here, such as the step count and the elapsed time, keep the values a new
// TRunState has.
TRunState NewRunState(const TRunOptions& Options)
{
    TRunState State;
    State.TimeStep = AskedTimeStep(Options);
    State.Method = Options.Integrator;
    State.Tolerance = Options.Tolerance;
    State.Forces = Options.Forces;
    State.Theta = Options.Theta;
    State.Softening = Options.Softening;
    State.MaxStep = Options.MaxStep;
    return State;
}

void TakeStart(TGSystemThread& Driver, const TRunControl& Control, const TRunState& State)
{
    try {
        Driver.TakeRunState(State);
    } catch (const std::invalid_argument& Error) {
        // A new run has no checkpoint to blame, so its exception goes on unchanged; for a resumed
        // one the text gains the file's name and the type becomes runtime_error.
        if (!Control.ResumePath)
            throw;
        throw std::runtime_error("Cannot resume from checkpoint \"" + *Control.ResumePath + "\": " + Error.what());
    }
}
