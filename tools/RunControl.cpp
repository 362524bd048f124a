#include "tools/RunControl.h"

#include "engine/NumberText.h"
#include "files/PrintableText.h"
#include "tools/ChunkedRun.h"
#include "tools/RunOptions.h"

#include <cmath>
#include <limits>
#include <stdexcept>

bool TakeRunControlOption(const std::string& Arg, TCliArgs& Args, TRunControl& Control)
{
    if (Arg == "--checkpoint") {
        Control.CheckpointPath = Args.TakeText(Arg);
    } else if (Arg == "--every") {
        Control.EverySeconds = Args.TakeNumber(Arg);
        if (!(Control.EverySeconds > 0.0))
            throw TUsageError("--every needs a number of seconds above 0");
    } else if (Arg == "--every-steps") {
        Control.EverySteps = Args.TakeCount(Arg, std::numeric_limits<std::int64_t>::max());
        if (Control.EverySteps == 0)
            throw TUsageError("--every-steps needs a step count of at least 1");
    } else if (Arg == "--resume") {
        Control.ResumePath = Args.TakeText(Arg);
    } else if (Arg == "--progress" || Arg == "--quiet") {
        const TProgressMode Mode = Arg == "--progress" ? TProgressMode::On : TProgressMode::Off;
        if (Control.Progress != TProgressMode::Auto && Control.Progress != Mode)
            throw TUsageError("give only one of --progress and --quiet");
        Control.Progress = Mode;
    } else {
        return false;
    }
    return true;
}

void CheckRunControl(const TRunControl& Control)
{
    if ((Control.EverySeconds > 0.0 || Control.EverySteps > 0) && !Control.CheckpointPath)
        throw TUsageError("--every and --every-steps need --checkpoint FILE");
}

namespace {

// The numbers a run goes on with, as the command line would take them: a
// checkpoint's checksum only says nobody changed it by accident.
void CheckResumedNumbers(const TRunState& State, const TGSystem& System, const std::string& Refused)
{
    if (!std::isfinite(State.ElapsedTime))
        throw std::runtime_error(Refused + "its elapsed time is " + FormatGeneral(State.ElapsedTime) +
                                 " s, not a finite number");
    if (!(State.TimeStep > 0.0) || !std::isfinite(State.TimeStep))
        throw std::runtime_error(Refused + "its time step is " + FormatGeneral(State.TimeStep) +
                                 " s, not a time above 0 s");
    if (State.ElapsedTime + State.TimeStep == State.ElapsedTime)
        throw std::runtime_error(Refused + "its time step of " + FormatGeneral(State.TimeStep) +
                                 " s no longer moves its time of " + FormatGeneral(State.ElapsedTime) + " s on");
    if (const std::optional<std::string> Body = FirstNonFinite(System))
        throw std::runtime_error(Refused + *Body + ", not a finite number");
    for (std::int32_t I = 0; I < System.GetCount(); ++I)
        if (const TMasseObjekt& B = *System.GetObject(I); B.Diameter < 0.0)
            throw std::runtime_error(Refused + "body " + std::to_string(I + 1) + " ('" + PrintableText(B.Name) +
                                     "') has a negative diameter, " + FormatGeneral(B.Diameter));
    if (State.IntegratorState.empty())
        return;
    // The method's state: its tolerance, then (the adaptive method) the step it tries next.
    const double Tolerance = State.IntegratorState[0];
    if (!(Tolerance > 0.0) || !std::isfinite(Tolerance))
        throw std::runtime_error(Refused + "its tolerance is " + FormatGeneral(Tolerance) +
                                 ", not a number above 0");
    if (State.Integrator != IntegratorName(TIntegratorKind::Ias15) || State.IntegratorState.size() < 2)
        return;
    const double Next = State.IntegratorState[1];
    if (!(Next > 0.0) || !std::isfinite(Next) || State.ElapsedTime + Next == State.ElapsedTime)
        throw std::runtime_error(Refused + "the next step of its method, " + FormatGeneral(Next) +
                                 " s, does not move its time of " + FormatGeneral(State.ElapsedTime) + " s on");
}

// The default method's two steps part ways at the first merge: a run goes
// on only with the step that wrote its checkpoint.
void CheckStepKind(const TRunOptions& Options, const TRunState& State, TIntegratorKind Method,
                   const std::string& Refused)
{
    if (State.Step == TStepKind::Unknown || Method != TIntegratorKind::Euler || State.Forces != TForceKind::Exact)
        return;
    const TStepKind Here = StepKindOf(Options.Threads, Options.Mpi);
    if (Here == State.Step)
        return;
    if (State.Step == TStepKind::OneThread)
        throw std::runtime_error(Refused + "it was written by the one-thread step (--threads 0, the default), "
                                           "which merges bodies at other moments than the steps of --threads 1 or "
                                           "more and --mpi: resume it with --threads 0, without --mpi");
    throw std::runtime_error(Refused + "it was written by the phased step (--threads 1 or more, or --mpi), which "
                                       "merges bodies at other moments than the one-thread step of --threads 0: "
                                       "resume it with --threads 1 or more");
}

} // namespace

TStepKind StepKindOf(std::int32_t Threads, bool Shared)
{
    return Threads == 0 && !Shared ? TStepKind::OneThread : TStepKind::Phased;
}

TStartPoint StartOfRun(const TRunOptions& Options)
{
    if (!Options.Control.ResumePath) {
        TStartPoint Start{BuildStart(Options), {}};
        CheckGeneratedStart(Options, *Start.System);
        Start.State.TimeStep = Options.TimeStep;
        return Start;
    }
    const std::string& Path = *Options.Control.ResumePath;
    TCheckpoint Checkpoint = ReadCheckpoint(Path);
    const TRunState& State = Checkpoint.State;
    const std::string Refused = "Cannot resume from checkpoint \"" + Path + "\": ";
    // The method goes on from its own state; no other method can.
    if (!State.Integrator.empty()) {
        const std::optional<TIntegratorKind> Kind = IntegratorFromName(State.Integrator);
        if (!Kind || *Kind == TIntegratorKind::Euler)
            throw std::runtime_error(Refused + "it was written with the integrator '" +
                                     PrintableText(State.Integrator) + "', which this kelvara-cli does not have");
    }
    CheckResumedNumbers(State, *Checkpoint.System, Refused);
    const TIntegratorKind Written = CheckpointIntegrator(State);
    if (Options.IntegratorGiven && Options.Integrator != Written)
        throw std::runtime_error(Refused + "it goes on with the method it was written with, " +
                                 std::string(IntegratorName(Written)) + ", not " +
                                 std::string(IntegratorName(Options.Integrator)));
    if (Options.ToleranceGiven && !State.IntegratorState.empty() && State.IntegratorState[0] != Options.Tolerance)
        throw std::runtime_error(Refused + "it goes on with the tolerance it was written with, " +
                                 FormatGeneral(State.IntegratorState[0]) + ", not " + FormatGeneral(Options.Tolerance));
    if (Options.ForcesGiven && Options.Forces != State.Forces)
        throw std::runtime_error(Refused + "it goes on with the forces it was written with, " +
                                 std::string(ForceName(State.Forces)) + ", not " +
                                 std::string(ForceName(Options.Forces)));
    if (Options.ThetaGiven && State.Forces == TForceKind::Tree && Options.Theta != State.Theta)
        throw std::runtime_error(Refused + "it goes on with the theta it was written with, " +
                                 FormatGeneral(State.Theta) + ", not " + FormatGeneral(Options.Theta));
    if (Options.TimeStepGiven && Options.TimeStep != State.TimeStep)
        throw std::runtime_error(Refused + "it goes on with the time step it was written with, " +
                                 FormatGeneral(State.TimeStep) + " s, not " + FormatGeneral(Options.TimeStep) + " s");
    CheckStepKind(Options, State, Written, Refused);
    if (State.Steps > Options.Steps)
        throw std::runtime_error(Refused + "it is at step " + std::to_string(State.Steps) + ", past --steps " +
                                 std::to_string(Options.Steps));
    return {std::move(Checkpoint.System), State};
}

TIntegratorKind CheckpointIntegrator(const TRunState& State)
{
    return State.Integrator.empty() ? TIntegratorKind::Euler
                                    : IntegratorFromName(State.Integrator).value_or(TIntegratorKind::Euler);
}

void SetRunMethod(TGSystemThread& Driver, const TRunControl& Control, TIntegratorKind Method, double Tolerance,
                  const TRunState& State)
{
    if (!Control.ResumePath) {
        Driver.SetIntegrator(Method);
        Driver.SetTolerance(Tolerance);
        return;
    }
    try {
        Driver.ResumeIntegrator(Method, State.IntegratorState);
    } catch (const std::invalid_argument& Error) {
        throw std::runtime_error("Cannot resume from checkpoint \"" + *Control.ResumePath + "\": " + Error.what());
    }
}
