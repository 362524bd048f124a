// TSimulation: the bodies and every change to them, the scenarios, the undo
// steps, the picture and status lines, the conservation readout and the run
// settings. Its view is in SimulationView.cpp, its pace and rates in
// SimulationPace.cpp.
#include "simulator/Simulation.h"

#include "simulator/ConservationLines.h"
#include "files/Checkpoint.h"
#include "files/DefaultScenario.h"
#include "driver/GSystemThread.h"
#include "simulator/Picking.h"
#include "files/ScenarioReader.h"
#include "files/ScenarioWriter.h"
#include "simulator/RunSettings.h"
#include "simulator/StepLockGuard.h"

#include <cmath>
#include <exception>
#include <stdexcept>
#include <utility>

namespace {

// The step the status line shows. Parked, the step the next one will take
// (new settings show at once, not after the first step). Running, the
// default method's step in effect; the fixed-step methods' step asked for,
// not the last one a time limit shortened; the adaptive method's mean step
// over the last interval, which a shortened last step hardly moves.
double ShownTimeStep(TGSystemThread* SystemThread, double CalcsPerSecond, double BridgedTime, bool Parked)
{
    const TIntegratorKind Method = SystemThread->GetIntegrator();
    if (Parked || Method == TIntegratorKind::Leapfrog || Method == TIntegratorKind::Yoshida4)
        return SystemThread->GetRequestedTimeStep();
    if (Method == TIntegratorKind::Ias15 && CalcsPerSecond > 0.0)
        return BridgedTime / CalcsPerSecond;
    return SystemThread->GetTimeStep();
}

// The status lines' values at this moment: the bodies from the copy the
// driver published last, the rest from its getters, none of which waits for
// the step in progress.
TStatusValues ReadStatusValues(TGSystemThread* SystemThread, const TPublishedBodies& Bodies, const TView& View,
                               double CalcsPerSecond, double BridgedTime, bool Parked)
{
    TStatusValues V;
    V.ObjectCount = Bodies.Count;
    V.TimeStep = ShownTimeStep(SystemThread, CalcsPerSecond, BridgedTime, Parked);
    V.CalcsPerSecond = CalcsPerSecond;
    V.BridgedTime = BridgedTime;
    V.ElapsedTime = SystemThread->GetElapsedTime();
    V.ThreadCount = SystemThread->GetThreadCount();
    V.Method = SystemThread->GetIntegrator();
    V.Forces = SystemThread->GetForces();
    V.Theta = SystemThread->GetTheta();
    V.HasSelection = HasSelection(Bodies, View);
    if (V.HasSelection) {
        const auto I = static_cast<std::size_t>(View.Selected);
        V.Name = Bodies.Name[I];
        V.Mass = Bodies.Mass[I];
        V.Diameter = Bodies.Diameter[I];
    }
    return V;
}

// What the conservation readout sums, from a published copy, with the
// potential softened by Softening.
TConservationInput ConservationInputOf(const TPublishedBodies& Bodies, double Softening)
{
    const auto N = static_cast<std::ptrdiff_t>(Bodies.Count);
    const auto Prefix = [N](const std::vector<double>& Values) {
        return std::vector<double>(Values.begin(), Values.begin() + N);
    };
    return {Prefix(Bodies.PosX), Prefix(Bodies.PosY),    Prefix(Bodies.SpeedX), Prefix(Bodies.SpeedY),
            Prefix(Bodies.Mass), Bodies.Run.ElapsedTime, Softening * Softening};
}

// The bodies with the simulated time they belong to; the caller holds the
// driver's lock (or the driver is parked).
TBodySnapshot SnapshotWithTime(TGSystemThread* SystemThread)
{
    TBodySnapshot Snapshot = TakeSnapshot(*SystemThread->System());
    Snapshot.ElapsedTime = SystemThread->GetElapsedTime();
    return Snapshot;
}

} // namespace

TSimulation::TSimulation(std::function<void()> BeforeConservationSum, QObject* Parent)
    : TSimulation(TDriverStart::Running, std::move(BeforeConservationSum), Parent)
{
}

TSimulation::TSimulation(TDriverStart Start, std::function<void()> BeforeConservationSum, QObject* Parent)
    : QObject(Parent)
    , ConservationWorker(std::move(BeforeConservationSum))
    , Own(StartRunSettings())
{
    ::ResetView(ViewState);
    // Loads "solsys.xgs" from the current folder and starts stepping at once,
    // or at the first Run.
    const bool Parked = Start == TDriverStart::Parked;
    SystemThread = new TGSystemThread(Parked, 0, ::LoadDefaultScenario());
    PauseCommanded = Parked;
}

TSimulation::~TSimulation()
{
    // A parked driver has to be awake to see the request and end.
    SystemThread->Run();
    SystemThread->Terminate();
}

void TSimulation::Pause()
{
    SystemThread->Pause(false, false);
    PauseCommanded = true;
    emit PausedChanged();
}

void TSimulation::Run()
{
    SystemThread->Run();
    PauseCommanded = false;
    emit PausedChanged();
}

bool TSimulation::Parked() const
{
    // Only the windows pause and run the driver; besides that, it parks by
    // itself after a failed step, until the next run.
    return PauseCommanded || !SystemThread->LastError().empty();
}

void TSimulation::RunOrPause()
{
    if (Parked())
        Run();
    else
        Pause();
}

void TSimulation::ChangeBodies(const std::function<void(TGSystem&)>& Action, TResetPoint ResetPoint)
{
    Pause();
    // Parked first, so that an undo returns to the very state before the
    // change; kept only once Action has succeeded, so that a file that cannot
    // be read changes nothing, the redo steps included.
    TBodySnapshot Before = SnapshotWithTime(SystemThread);
    try {
        Action(*SystemThread->System());
    } catch (...) {
        // A reader may have got halfway: the windows show what is there.
        SystemThread->Republish();
        throw;
    }
    if (ResetPoint == TResetPoint::Set)
        SystemThread->System()->SaveBackup();
    // Parked: the windows see the new bodies before the next step.
    SystemThread->Republish();
    RecordUndoStep(std::move(Before));
    ApplyCarriedSettings();
    ForgetRates();
    emit BodiesReplaced();
}

std::shared_ptr<const TPublishedBodies> TSimulation::Published() const
{
    return SystemThread->Published();
}

std::string TSimulation::LastError() const
{
    return SystemThread->LastError();
}

TSessionCopy TSimulation::CopyForAutosave() const
{
    // The bodies the driver published last and the moment they belong to:
    // the autosave's tick never waits for the step in progress.
    const std::shared_ptr<const TPublishedBodies> Bodies = SystemThread->Published();
    TSessionCopy Copy;
    const auto N = static_cast<std::size_t>(Bodies->Count);
    Copy.Bodies.resize(N);
    for (std::size_t I = 0; I < N; ++I) {
        TMasseObjekt& Body = Copy.Bodies[I];
        Body.Name = Bodies->Name[I];
        Body.Color = Bodies->Color[I];
        Body.Mass = Bodies->Mass[I];
        Body.Diameter = Bodies->Diameter[I];
        Body.ForceX = Bodies->ForceX[I];
        Body.ForceY = Bodies->ForceY[I];
        Body.SpeedX = Bodies->SpeedX[I];
        Body.SpeedY = Bodies->SpeedY[I];
        Body.PosX = Bodies->PosX[I];
        Body.PosY = Bodies->PosY[I];
    }
    Copy.State = Bodies->Run;
    // The rest of the scenario only this thread changes, and the driver
    // never touches the backup outside a reset, which this thread waits for.
    const TGSystem& System = *SystemThread->System();
    TScenarioState Scenario;
    Scenario.InForce = SettingsInForce();
    Scenario.Own = Own;
    Scenario.Settings = System.Settings;
    Scenario.BackupSettings = System.BackupSettings;
    Scenario.OwnInForce = OwnInForce;
    Scenario.Backup.reserve(static_cast<std::size_t>(System.Backup.Count()));
    for (std::int32_t I = 0; I < System.Backup.Count(); ++I) {
        Scenario.Backup.push_back(*System.Backup[I]);
        Scenario.Backup.back().MergePartner = nullptr;
    }
    Copy.Scenario = std::move(Scenario);
    // A length typed or brought by new bodies since the last publication.
    Copy.State.Softening = SystemThread->GetSoftening();
    return Copy;
}

void TSimulation::RestoreSession(const TCheckpoint& Last)
{
    const std::optional<TScenarioState>& Scenario = Last.Scenario;
    // An older autosave kept no settings but what its steps ran with.
    TScenarioSettings Ran;
    if (!Scenario) {
        Ran = Own;
        Ran.Integrator = Last.State.Method;
        if (Last.State.TimeStep > 0.0)
            Ran.TimeStep = Last.State.TimeStep;
        Ran.Tolerance = Last.State.Tolerance;
        Ran.Forces = Last.State.Forces;
        Ran.Theta = Last.State.Theta;
    }
    ChangeBodies(
        [&Last, &Scenario, &Ran](TGSystem& System) {
            const TGSystem& From = *Last.System;
            System.Objects.FreeAll();
            System.Objects.Reserve(From.GetCount());
            for (std::int32_t I = 0; I < From.GetCount(); ++I)
                System.Objects.Add(CopyObject(*From.GetObject(I)));
            if (!Scenario) {
                System.Settings = Ran;
                return;
            }
            System.Settings = Scenario->Settings;
            System.Backup.FreeAll();
            System.Backup.Reserve(static_cast<std::int32_t>(Scenario->Backup.size()));
            for (const TMasseObjekt& Body : Scenario->Backup)
                System.Backup.Add(CopyObject(Body));
            System.BackupSettings = Scenario->BackupSettings;
        },
        TResetPoint::Keep);
    if (Scenario) {
        Own = Scenario->Own;
        ApplyRunSettings(Scenario->InForce);
        OwnInForce = Scenario->OwnInForce;
    }
    // Where the run stood: its steps and its time. The method, the step,
    // the tolerance and the forces are the settings just applied (the
    // scenario's, or what an older autosave's steps ran with); a method
    // starts afresh, as after any change of the bodies.
    TRunState State = SystemThread->RunState();
    State.Steps = Last.State.Steps;
    State.ElapsedTime = Last.State.ElapsedTime;
    SystemThread->TakeRunState(State);
    // The softening belongs to the bodies: the session's comes back with them.
    SetSofteningLength(Last.State.Softening);
    SystemThread->Republish(); // with its time
    RestartPace();
}

void TSimulation::Reset()
{
    ChangeBodies([this](TGSystem&) { SystemThread->Pause(true, true); }, TResetPoint::Keep);
    ResetView();
}

void TSimulation::OpenScenario(const std::string& FileName)
{
    bool Carried = false;
    ChangeBodies(
        [&FileName, &Carried](TGSystem& System) {
            LoadFromXML(System, FileName);
            // Settings say how these bodies want to be seen from the start.
            Carried = System.Settings != TScenarioSettings{};
            if (Carried)
                System.SaveBackup();
        },
        TResetPoint::Keep);
    if (Carried)
        StartAfresh();
}

void TSimulation::SaveScenario(const std::string& FileName)
{
    Pause();
    // Parked: the driver never reads the settings, and they are back
    // before anything else can look.
    TGSystem& System = *SystemThread->System();
    const TScenarioSettings Carried = System.Settings;
    System.Settings = SettingsToSave(SettingsInForce());
    try {
        SaveToXML(System, FileName, "GSystem");
    } catch (...) {
        System.Settings = Carried;
        throw;
    }
    System.Settings = Carried;
}

void TSimulation::LoadDefaultScenario()
{
    // The file is looked for once the driver is parked: a missing one leaves it parked too.
    ChangeBodies([](TGSystem& System) { LoadFromXML(System, DefaultScenarioPath()); }, TResetPoint::Set);
}

void TSimulation::LoadExample(const std::string& FileName)
{
    ChangeBodies([&FileName](TGSystem& System) { LoadFromXML(System, FileName); }, TResetPoint::Set);
    StartAfresh();
}

void TSimulation::StartAfresh()
{
    SystemThread->SetElapsedTime(0.0);
    SystemThread->Republish(); // with its time
    if (ReferenceInput)
        ReferenceInput->Time = 0.0; // the readout's reference point is the example's start
    RestartPace();
    SelectBody(-1, false);
    emit FitRequested();
}

void TSimulation::GenerateCube(const TGeneratorFields& F)
{
    ChangeBodies(
        [&F](TGSystem& System) {
            System.CreateCube(F.Count, F.Spacing, F.MassMin, F.MassMax, F.DiameterMin, F.DiameterMax);
        },
        TResetPoint::Set);
}

void TSimulation::GenerateSpiral(const TGeneratorFields& F)
{
    ChangeBodies(
        [&F](TGSystem& System) {
            System.CreateSpiral(F.Count, F.Impulse, F.Spacing, F.MassMin, F.MassMax, F.DiameterMin, F.DiameterMax);
        },
        TResetPoint::Set);
}

void TSimulation::DeleteSelectedBody()
{
    TBodySnapshot Before;
    TConservationInput Reference;
    {
        TStepLockGuard Lock(SystemThread);
        TGSystem& System = *SystemThread->System();
        if (!HasSelection(System, ViewState))
            return;
        Before = SnapshotWithTime(SystemThread);
        const PMasseObjekt Body = System.GetObject(ViewState.Selected);
        System.Objects.Delete(ViewState.Selected);
        FreeObject(Body);
        // Before any new record can take the freed address and its trail.
        SystemThread->Trails().Follow(System.Objects);
        SystemThread->Republish();
        Reference = TakeConservationInput(System);
    }
    RecordUndoStep(std::move(Before), std::move(Reference));
    ViewState.Selected = -1;
    emit SelectedBodyDeleted();
    ShowSelectionState();
}

TEditOutcome TSimulation::EditSelectedBody(const TBodyEdit& Edit)
{
    if (ViewState.Selected == -1)
        return TEditOutcome::NothingSelected;
    const std::optional<double>& Mass = Edit.Mass;
    const std::optional<double>& Diameter = Edit.Diameter;
    const std::string& Name = Edit.Name;

    bool Present = false;
    std::optional<TBodySnapshot> Before;
    TConservationInput Reference;
    {
        TStepLockGuard Lock(SystemThread);
        TGSystem& System = *SystemThread->System();
        const int Index = ViewState.Selected;
        // An index can come to designate another body when bodies ahead of
        // it merge, so the name must still match.
        if (Index >= 0 && Index < System.GetCount() && System.GetObject(Index)->Name == Name) {
            Present = true;
            TMasseObjekt& Body = *System.GetObject(Index);
            if (Mass) {
                Before = SnapshotWithTime(SystemThread);
                Body.Mass = *Mass;
                if (Diameter)
                    Body.Diameter = *Diameter;
                SystemThread->Republish();
                Reference = TakeConservationInput(System);
            }
        }
    }
    if (Before)
        RecordUndoStep(std::move(*Before), std::move(Reference));
    return Present ? TEditOutcome::Edited : TEditOutcome::BodyGone;
}

bool TSimulation::ThrowIn(const TBodyValues& New, std::int32_t Width, std::int32_t Height, std::int32_t X0,
                          std::int32_t Y0, std::int32_t X1, std::int32_t Y1)
{
    // A mass of 0 is refused by the system below, with its own message.
    const PMasseObjekt Body = NewObject();
    Body->Name = New.Name;
    Body->Mass = New.Mass;
    Body->Diameter = New.Diameter;
    Body->Color = 0xFFFFFF;
    // The state to go back to is the one the body joins, so both happen
    // under one hold of the lock.
    TBodySnapshot Before;
    TConservationInput Reference;
    bool Added = false;
    {
        TStepLockGuard Lock(SystemThread);
        Before = SnapshotWithTime(SystemThread);
        Added = ThrowInBody(*SystemThread->System(), SystemThread->Trails(), ViewState, Width, Height, X0, Y0, X1, Y1,
                            Body);
        if (Added) {
            SystemThread->Republish();
            Reference = TakeConservationInput(*SystemThread->System());
        }
    }
    if (Added)
        RecordUndoStep(std::move(Before), std::move(Reference));
    return Added;
}

void TSimulation::RecordUndoStep(TBodySnapshot Before, std::optional<TConservationInput> After)
{
    UndoHistory.Record(std::move(Before));
    // What a person does to the bodies is not the simulation's doing: the
    // conservation readout measures its change from here on (a deleted body
    // would otherwise read as a merge, a thrown-in one as lost energy).
    if (After)
        MarkConservationReference(std::move(*After));
    else
        MarkConservationReference();
}

void TSimulation::Undo()
{
    TakeHistoryStep(&TUndoHistory::CanUndo, &TUndoHistory::Undo);
}

void TSimulation::Redo()
{
    TakeHistoryStep(&TUndoHistory::CanRedo, &TUndoHistory::Redo);
}

void TSimulation::TakeHistoryStep(bool (TUndoHistory::*Can)() const, bool (TUndoHistory::*Step)(TGSystem&, double&))
{
    if (!(UndoHistory.*Can)())
        return;
    Pause();
    const TScenarioSettings Carried = SystemThread->System()->Settings;
    {
        TStepLockGuard Lock(SystemThread);
        double Time = SystemThread->GetElapsedTime();
        (UndoHistory.*Step)(*SystemThread->System(), Time);
        SystemThread->SetElapsedTime(Time);
        SystemThread->Republish();
    }
    // Bodies of another scenario bring its settings; a step within one
    // (a deleted or thrown-in body) leaves what runs alone.
    if (SystemThread->System()->Settings != Carried)
        ApplyCarriedSettings();
    ForgetRates();
    MarkConservationReference();
    emit BodiesReplaced();
    ShowSelectionState();
    ShowSelectedBody();
}

void TSimulation::ShowSelectedBody()
{
    if (ViewState.Selected == -1)
        return;
    std::optional<TBodyValues> Values;
    {
        TStepLockGuard Lock(SystemThread);
        Values = SelectedValues(*SystemThread->System());
    }
    // The editor shows what the body has now, so that its button does not
    // apply the undone value again.
    if (Values)
        emit BodyPicked(*Values);
    else
        emit SelectedBodyDeleted();
}

std::optional<TBodyValues> TSimulation::SelectedValues(const TGSystem& System) const
{
    if (!HasSelection(System, ViewState))
        return std::nullopt;
    const TMasseObjekt& Body = *System.GetObject(ViewState.Selected);
    return TBodyValues{Body.Name, Body.Mass, Body.Diameter};
}

void TSimulation::SetThreadCount(std::int32_t Count)
{
    SystemThread->SetThreadCount(Count);
    emit ThreadCountChanged(Count);
}

void TSimulation::SetOverlay(const TOverlaySwitches& New)
{
    const bool TrailsChanged = New.Trails != Switches.Trails;
    Switches = New;
    if (!TrailsChanged)
        return;
    // The driver records the bodies' paths while the trails are shown; a
    // step in progress is not waited for, it switches them itself.
    SystemThread->SetTrailRecording(New.Trails);
}

void TSimulation::SetThrowIn(bool Armed, const TBodyEditorTexts& Texts)
{
    ThrowInArmed = Armed;
    ThrowInFields = Texts;
}

void TSimulation::LeaveThrowInMode()
{
    if (ThrowInArmed)
        emit LeaveThrowInRequested();
}

QStringList TSimulation::LinesOf(const TPublishedBodies& Bodies) const
{
    return ::StatusLines(
        ReadStatusValues(SystemThread, Bodies, ViewState, Rate.CalcsPerSecond, Rate.BridgedTime, Parked()),
        Switches.Lines);
}

QStringList TSimulation::StatusLines()
{
    QStringList Lines = LinesOf(*SystemThread->Published());
    if (Switches.Conservation)
        Lines << ConservationStatusLines();
    return Lines;
}

TFrame TSimulation::TakeFrame(std::int32_t Width, std::int32_t Height, TTrailCopy& Trails)
{
    // One published copy from the centre's body to the details lines and the
    // trails: the picture shows one moment, and the selected index cannot
    // change meaning in between. A paint never waits for the step in
    // progress; it shows the last one finished.
    const std::shared_ptr<const TPublishedBodies> Bodies = SystemThread->Published();
    TFrame Frame;
    Frame.Picture = TakePicture(*Bodies, Width, Height, ViewState, Switches.Names);
    Frame.Lines = LinesOf(*Bodies);
    if (Switches.Trails)
        Trails = Bodies->Trails; // reuses the memory of the last copy
    if (Switches.Conservation)
        Frame.Lines << ConservationStatusLines();
    return Frame;
}

void TSimulation::MarkConservationReference()
{
    TConservationInput Input;
    {
        TStepLockGuard Lock(SystemThread);
        Input = TakeConservationInput(*SystemThread->System());
    }
    MarkConservationReference(std::move(Input));
}

void TSimulation::MarkConservationReference(TConservationInput Now)
{
    ++ConservationEpoch;
    // Changes of the bodies happen while the driver is parked or locked out:
    // its time is theirs.
    Now.Time = SystemThread->GetElapsedTime();
    emit ConservationRestarted();
    ConservationReference.reset();
    ConservationCurrent.reset();
    LastConservationCopy.reset();
    // The reference is this moment's state; it is summed only once the
    // readout is shown, so the copy waits until then.
    ReferenceInput = std::move(Now);
}

void TSimulation::TakeConservationResult()
{
    const auto Latest = ConservationWorker.Latest();
    if (!Latest || Latest->Tag / 2 != ConservationEpoch)
        return;
    // Even tags are the reference point's copy, odd ones a later state.
    const bool NewReference = Latest->Tag % 2 == 0 && !ConservationReference;
    if (NewReference)
        ConservationReference = Latest->Values;
    // A later state the chart has not had: a paused simulation's copies
    // repeat the last one.
    const bool NewState = Latest->Tag % 2 == 1 &&
                          (!ConservationCurrent || ConservationCurrent->Time != Latest->Values.Time ||
                           ConservationCurrent->Energy() != Latest->Values.Energy());
    if (NewState || !ConservationCurrent)
        ConservationCurrent = Latest->Values;
    if ((NewReference || NewState) && ConservationReference)
        emit ConservationSampled(*ConservationCurrent, *ConservationReference);
}

void TSimulation::FeedChart(bool On)
{
    ChartFed = On;
}

void TSimulation::FeedConservationWorker()
{
    // Nothing is summed while the readout is off.
    if (!(Switches.Conservation || ChartFed) || ConservationWorker.Busy())
        return;
    TakeConservationResult();
    if (!ConservationReference) {
        if (!ReferenceInput)
            return;
        // The potential of the softening the later states are summed with
        // (the driver takes a new one at its next step).
        const double Softening = SystemThread->GetSoftening();
        ReferenceInput->SofteningSquared = Softening * Softening;
        if (ConservationWorker.Submit(std::move(*ReferenceInput), ConservationEpoch * 2))
            ReferenceInput.reset();
        return;
    }
    constexpr auto Interval = std::chrono::seconds(1);
    const auto Now = std::chrono::steady_clock::now();
    if (LastConservationCopy && Now - *LastConservationCopy < Interval)
        return;
    // The last published step: the tick that feeds the worker also paints.
    TConservationInput Input = ConservationInputOf(*SystemThread->Published(), SystemThread->GetSoftening());
    if (ConservationWorker.Submit(std::move(Input), ConservationEpoch * 2 + 1))
        LastConservationCopy = Now;
}

QStringList TSimulation::ConservationStatusLines()
{
    TakeConservationResult();
    return ConservationLines(ConservationCurrent, ConservationReference);
}

void TSimulation::SetMethod(TIntegratorKind Kind)
{
    SystemThread->SetIntegrator(Kind);
    Own.Integrator = Kind;
    RestartPace();
}

TIntegratorKind TSimulation::Method() const
{
    return SystemThread->GetIntegrator();
}

void TSimulation::SetTolerance(double Value)
{
    if (!(Value > 0.0 && std::isfinite(Value)))
        return;
    SystemThread->SetTolerance(Value);
    Own.Tolerance = Value;
}

double TSimulation::Tolerance() const
{
    return SystemThread->GetTolerance();
}

TScenarioSettings TSimulation::SettingsInForce() const
{
    TScenarioSettings S;
    S.Integrator = SystemThread->GetIntegrator();
    S.TimeStep = SystemThread->GetRequestedTimeStep();
    S.TimePerSecond = PaceHeld ? PaceTarget : 0.0;
    S.Tolerance = SystemThread->GetTolerance();
    S.Forces = SystemThread->GetForces();
    S.Theta = SystemThread->GetTheta();
    S.Softening = SystemThread->GetSoftening();
    S.MaxStep = SystemThread->GetMaxStep();
    return S;
}

void TSimulation::ApplyCarriedSettings()
{
    const TScenarioSettings& Carried = SystemThread->System()->Settings;
    if (Carried == TScenarioSettings{}) {
        // Already the person's own: their step and pace stay as they are.
        if (!OwnInForce)
            ApplyRunSettings(Own);
        OwnInForce = true;
        return;
    }
    ApplyRunSettings(SettingsToRun(Carried, Own));
    OwnInForce = false;
}

void TSimulation::ApplyRunSettings(const TScenarioSettings& Settings)
{
    SystemThread->SetTolerance(Settings.Tolerance);
    SystemThread->SetTimeStep(Settings.TimeStep);
    SystemThread->SetIntegrator(Settings.Integrator);
    if (Settings.TimePerSecond > 0.0)
        HoldPace(Settings.TimePerSecond);
    else
        EndPace();
    SystemThread->SetForces(Settings.Forces);
    SystemThread->SetTheta(Settings.Theta);
    SetSofteningLength(Settings.Softening);
    SystemThread->SetMaxStep(Settings.MaxStep);
    emit RunSettingsApplied(Settings);
}

void TSimulation::SetForces(TForceKind Kind)
{
    SystemThread->SetForces(Kind);
    Own.Forces = Kind;
}

TForceKind TSimulation::Forces() const
{
    return SystemThread->GetForces();
}

void TSimulation::SetTheta(double Value)
{
    if (!ValidTheta(Value))
        return;
    SystemThread->SetTheta(Value);
    Own.Theta = Value;
}

double TSimulation::Theta() const
{
    return SystemThread->GetTheta();
}

void TSimulation::SetSoftening(double Epsilon)
{
    if (!ValidSoftening(Epsilon))
        return;
    SetSofteningLength(Epsilon);
    Own.Softening = Epsilon;
}

void TSimulation::SetSofteningLength(double Epsilon)
{
    if (!ValidSoftening(Epsilon) || Epsilon == SystemThread->GetSoftening())
        return;
    SystemThread->SetSoftening(Epsilon);
    // Another softening is another potential energy: the readout starts anew.
    MarkConservationReference();
    emit SofteningChanged(Epsilon);
}

double TSimulation::Softening() const
{
    return SystemThread->GetSoftening();
}
