// The simulation as the simulator's windows see it: the one driver and the
// scenario it runs (the live bodies and the reset point, the elapsed time and
// the run settings that belong to them), the view, the time-per-second mode, the undo history, the
// conservation readout, the overlay switches and the throw-in state. It holds
// no widget; the windows receive it, wire their controls to its commands and
// follow its signals. Every change a person makes to the bodies goes through
// here, most of them through ChangeBodies.
//
// Run settings: every path that replaces the bodies replaces the settings
// with them. Bodies that carry settings (an example, a saved file) run with
// theirs; bodies that carry none (the default file, a generated system, an
// older file) run with the person's own, what they last chose on
// "Genauigkeit" themselves, so that one scenario's settings never leak into
// the next.
//
// Its state is read through accessors and changed only by its commands: the
// view, the pace, the rates and the undo history included. It takes and
// gives numbers and parses or formats no field's text: the windows read and
// fill their fields and tell a person when they refuse one. The editor's
// throw-in texts it only keeps for the main window, which reads them when a
// drag ends.
//
// Locking: a command holds the driver's step lock for no longer than its
// access to the bodies; it neither shows a dialog nor waits for one.
#pragma once

#include "simulator/ConservationWorker.h"
#include "simulator/DrawSystem.h"
#include "simulator/FitView.h"
#include "engine/IntegratorKind.h"
#include "engine/ScenarioSettings.h"
#include "simulator/SessionCopy.h"
#include "engine/TrailRecorder.h"
#include "engine/UndoHistory.h"
#include "simulator/View.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class TGSystem;
class TGSystemThread;
struct TPublishedBodies;
struct TCheckpoint;

// What the "Darstellung" page switches on: the status lines and the names.
struct TOverlaySwitches {
    TStatusSwitches Lines;
    bool Names = true;
    bool Conservation = false; // energy and momentum lines below the others
    bool Trails = false;       // every body's recent path
};

// The body editor's texts: the name box, the mass and the diameter field.
struct TBodyEditorTexts {
    QString Name;
    QString Mass;
    QString Diameter;
};

// A body's name and numbers: what the editor shows of a chosen body, and a
// body to throw in as the main window read it from the editor's texts.
struct TBodyValues {
    std::string Name;
    double Mass = 0.0;
    double Diameter = 0.0;
};

// What the last measuring tick found.
struct TRates {
    double LastElapsed = 0.0;    // driver's elapsed time at the last Measure, s
    double PrevElapsed = 0.0;    // LastElapsed before that, s
    double CalcsPerSecond = 0.0; // steps during the last interval
    double BridgedTime = 0.0;    // simulated seconds during the last interval
};

// An edit of the selected body as the editor read it: the name it still
// names, and each number unless its text was refused.
struct TBodyEdit {
    std::string Name;
    std::optional<double> Mass;
    std::optional<double> Diameter;
};

// The generators' fields, read from the settings window.
struct TGeneratorFields {
    double DiameterMax = 0.0, DiameterMin = 0.0, MassMax = 0.0, MassMin = 0.0, Spacing = 0.0;
    double Impulse = 0.0; // the spiral's only
    std::uint16_t Count = 0;
};

// Whether a change of the bodies also becomes the state a reset returns to.
enum class TResetPoint { Keep, Set };

// Whether the driver steps from the start or waits for the first Run (a
// question to answer first).
enum class TDriverStart { Running, Parked };

enum class TEditOutcome {
    NothingSelected, // the editor throws in instead
    Edited,
    BodyGone, // the selected body merged or was deleted since it was chosen
};

// The picture of one moment and the status lines that belong to it.
struct TFrame {
    TPicture Picture;
    QStringList Lines;
};

class TSimulation : public QObject {
    Q_OBJECT
public:
    // Starts the driver on the default scenario ("solsys.xgs" in the current
    // folder); throws the reader's error when it cannot be read.
    // BeforeConservationSum runs on the conservation worker's thread before
    // each sum.
    explicit TSimulation(std::function<void()> BeforeConservationSum = {}, QObject* Parent = nullptr);
    explicit TSimulation(TDriverStart Start, std::function<void()> BeforeConservationSum = {},
                         QObject* Parent = nullptr);
    ~TSimulation() override;

    // The driver, for tests and tools that step or inspect it themselves;
    // the windows reach it only through the commands here.
    TGSystemThread* Driver() const { return SystemThread; }
    // The bodies the driver published last (never waits for a step), and
    // why its last step failed ("" when it did not): what the windows read
    // of the driver.
    std::shared_ptr<const TPublishedBodies> Published() const;
    std::string LastError() const;

    // Pan, zoom and the selection, as the picture and the mouse read them.
    const TView& View() const { return ViewState; }
    // The picture moved by (DX, DY) pixels, the offsets held to their range
    // (a drag, the arrow keys).
    void PanBy(std::int64_t DX, std::int64_t DY);
    // The followed point back at the middle of the paint box.
    void CentreView();
    // One wheel notch in (larger by 1 / WheelFactor) or out, about the
    // followed point.
    void ZoomIn();
    void ZoomOut();
    // Pixels per astronomical unit outright, the pan kept: a scale that no
    // number of notches reaches, which tests draw at.
    void SetScale(double PixelsPerAu);
    // The factor on the drawn radii ("Zoomfaktor Durchmesser").
    void SetDiameterZoom(double Factor);
    // Every body the driver published last (Reach Now) or every orbit
    // (Motion) inside a Width x Height paint box less Margins (FitView.h).
    void Fit(TFitReach Reach, std::int32_t Width, std::int32_t Height, const TFitMargins& Margins);
    // The start's view: centred, 100 pixels per astronomical unit, bodies
    // at their size, nothing selected.
    void ResetView();

    // Every pause and run of the windows goes through these two, so that the
    // title can say whether the driver is parked.
    void Pause();
    void Run();
    // Parked after a pause until the next run, and after a step that failed.
    bool Parked() const;
    void RunOrPause();

    // The one way the bodies are replaced or rebuilt: paused, the state before
    // kept as an undo step, Action run, then (unless Action threw, which
    // records nothing and leaves the driver parked) the reset point, a new
    // conservation reference and no rate measured across the change.
    void ChangeBodies(const std::function<void(TGSystem&)>& Action, TResetPoint ResetPoint);
    // Back to the state of the last reset point, at its time, with its settings.
    void Reset();
    // A scenario file a person opens. One without run settings replaces the
    // live bodies only: the view, the reset point and the time stay, and the
    // person's own settings apply. One with settings opens as an example.
    void OpenScenario(const std::string& FileName);
    // The live bodies with the settings in force (SettingsToSave), paused.
    void SaveScenario(const std::string& FileName);
    // The default scenario as the new reset point.
    void LoadDefaultScenario();
    // An example starts afresh: the reset point, its own time from 0, its
    // settings, nothing selected, fitted.
    void LoadExample(const std::string& FileName);
    void GenerateCube(const TGeneratorFields& Fields);
    void GenerateSpiral(const TGeneratorFields& Fields);

    // What a person does to single bodies while the driver runs, each an undo step.
    void DeleteSelectedBody();
    // The mass (and, with it, the diameter if given) of the selected body,
    // if the edit still names it: without a mass nothing changes, without a
    // diameter the mass alone does.
    TEditOutcome EditSelectedBody(const TBodyEdit& Edit);
    // Body, dragged from (X0, Y0) to (X1, Y1) in a paint box of Width x
    // Height; false when the system refuses it.
    bool ThrowIn(const TBodyValues& Body, std::int32_t Width, std::int32_t Height, std::int32_t X0, std::int32_t Y0,
                 std::int32_t X1, std::int32_t Y1);
    // One step back or forward in what was done to the bodies; paused after.
    void Undo();
    void Redo();
    // What can be undone and redone; only the commands change it.
    const TUndoHistory& History() const { return UndoHistory; }
    // Forgets every step (a clean slate, as at the start).
    void ClearHistory() { UndoHistory.Clear(); }

    // The view follows body Index (-1: none); ResetPan centres it.
    void SelectBody(std::int32_t Index, bool ResetPan);
    std::int32_t SelectedBody() const { return ViewState.Selected; }
    // A click at (X, Y): the nearest drawn body becomes the selection.
    void PickAt(std::int32_t Width, std::int32_t Height, std::int32_t X, std::int32_t Y);
    // Says whether a body is selected (signal SelectionChanged).
    void ShowSelectionState();
    // The picture found the selection present or not (merges move it).
    void ReportSelection(bool Present);

    // The time step, and the mode that adapts it to a simulated time per
    // real second; from "Genauigkeit", so the person's own as well.
    void SetTimeStep(double Step);
    void Slower();
    void Faster();
    // "Zeit pro Berechnung konstant halten": the mode ends, the target stays.
    void EndTimePerSecond();
    // "Zeit pro Sekunde konstant halten" with Target simulated seconds per real second.
    void HoldTimePerSecond(double Target);
    bool ConstantTimePerSecond() const { return PaceHeld; }
    double TargetTimePerSecond() const { return PaceTarget; } // simulated seconds per real second
    void SetThreadCount(std::int32_t Count);

    // Once a second: the progress since the last call, and the time step the
    // time-per-second mode asks for.
    void Measure();
    // The simulated time jumped (reset, load, undo): the next Measure takes
    // no rate across the jump.
    void ForgetRates();
    const TRates& Rates() const { return Rate; }
    // For tests: as if the last tick had measured at Elapsed (the next one
    // measures from there), or had found these rates.
    void ForceLastMeasure(double Elapsed) { Rate.LastElapsed = Elapsed; }
    void ForceRates(double CalcsPerSecond, double BridgedTime);

    void SetOverlay(const TOverlaySwitches& Switches);
    const TOverlaySwitches& Overlay() const { return Switches; }
    // The editor's toggle is down: a drag in the view throws in a body with
    // Texts, which the main window reads when the drag ends.
    void SetThrowIn(bool Armed, const TBodyEditorTexts& Texts);
    bool ThrowInMode() const { return ThrowInArmed; }
    const TBodyEditorTexts& ThrowInTexts() const { return ThrowInFields; }
    // Escape: the editor's toggle is released as a person would release it.
    void LeaveThrowInMode();

    // The bodies and where the run stands, from the copy the driver
    // published last, and the scenario around them, for the autosave.
    TSessionCopy CopyForAutosave() const;
    // The last session's bodies, time, reset point and settings (or, from
    // an older autosave, its time step, method and forces): an undo step
    // away from what was there, paused.
    void RestoreSession(const TCheckpoint& Last);

    // The status lines the next picture shows, the readout's included.
    QStringList StatusLines();
    // The picture and its status lines from the bodies the driver published
    // last (never waiting for a step), and their trails into Trails while
    // they are shown.
    TFrame TakeFrame(std::int32_t Width, std::int32_t Height, TTrailCopy& Trails);

    // The bodies as they are now become the state the conservation readout
    // compares with.
    void MarkConservationReference();
    // While the readout is on: hands the worker the reference point's copy
    // until it has its values, then a copy of the bodies once a second.
    void FeedConservationWorker();
    // The energy chart is shown: the worker is fed as for the readout.
    void FeedChart(bool On);
    // How many copies the conservation worker has taken to sum.
    std::uint64_t ConservationCopiesTaken() const { return ConservationWorker.Taken(); }

    // The method of the steps from the next one on; the default, Euler,
    // is paced as it always was (the time step re-sized once a second).
    void SetMethod(TIntegratorKind Kind);
    TIntegratorKind Method() const;
    // The adaptive method's tolerance, the person's own; a number not above
    // 0, which would shrink every step to nothing, is ignored (the window
    // tells the person the range).
    void SetTolerance(double Value);
    double Tolerance() const;
    // The repaint tick, RealSeconds after the last one. With any method but
    // the default, the time-per-second mode lets the driver integrate up to
    // the time this tick asks for, never more than a real second ahead of
    // it, so that steps of any size (the adaptive method's vary) advance the
    // target per real second.
    void AdvancePace(double RealSeconds);
    // What a person chose on "Genauigkeit" themselves (every field set), and
    // what the steps run with now (the step asked for, the pace if held).
    const TScenarioSettings& OwnSettings() const { return Own; }
    TScenarioSettings SettingsInForce() const;

    // Exact forces (the default) or the tree's, from the next step on.
    void SetForces(TForceKind Kind);
    TForceKind Forces() const;
    // The tree's opening angle, the person's own; one outside
    // 0 < theta <= 1 (ValidTheta) is ignored, as the driver would.
    void SetTheta(double Value);
    double Theta() const;
    // The softening length in metres (TGSystem::SetSoftening), from the
    // next step on: SetSoftening the person's own, SetSofteningLength one
    // that comes with bodies. A negative or infinite length (ValidSoftening)
    // is ignored. A change restarts the conservation readout: the potential
    // energy is another.
    void SetSoftening(double Epsilon);
    void SetSofteningLength(double Epsilon);
    double Softening() const;

signals:
    void PausedChanged();
    void SelectionChanged(bool Present);
    // A click in the view chose this body, or an undo step changed it.
    void BodyPicked(const TBodyValues& Body);
    void SelectedBodyDeleted();
    // ChangeBodies or an undo step put other bodies in place.
    void BodiesReplaced();
    // The softening length changed (typed, or brought by new bodies).
    void SofteningChanged(double Epsilon);
    void Measured();
    // Each count handed to the driver; the thread count line shows it.
    void ThreadCountChanged(std::int32_t Count);
    void FitRequested();
    void LeaveThrowInRequested();
    // Other bodies brought other settings (every field set).
    void RunSettingsApplied(const TScenarioSettings& Settings);
    // The conservation readout has a new value (the first one is the
    // reference point's own), and a new reference point was set.
    void ConservationSampled(const TConservation& Now, const TConservation& Reference);
    void ConservationRestarted();

private:
    // After: the bodies after the change, when the caller copied them for
    // the readout under the hold of the lock that made it.
    void RecordUndoStep(TBodySnapshot Before, std::optional<TConservationInput> After = std::nullopt);
    void TakeHistoryStep(bool (TUndoHistory::*Can)() const, bool (TUndoHistory::*Step)(TGSystem&, double&));
    // The selected body for the editor (BodyPicked), or that it is gone.
    void ShowSelectedBody();
    // The selected body's values in System, which the caller holds locked;
    // none when nothing is selected or the body is gone.
    std::optional<TBodyValues> SelectedValues(const TGSystem& System) const;
    // The status lines without the readout, for these bodies.
    QStringList LinesOf(const TPublishedBodies& Bodies) const;
    void MarkConservationReference(TConservationInput Now);
    // The settings the live bodies carry, or the person's own (parked).
    void ApplyCarriedSettings();
    void ApplyRunSettings(const TScenarioSettings& Settings);
    void HoldPace(double Target);
    void EndPace();
    // An opened file with settings, or an example: from time 0, nothing
    // selected, fitted.
    void StartAfresh();
    void TakeConservationResult();
    QStringList ConservationStatusLines();

    // Created in the constructor and never replaced; the driver releases
    // itself after the destructor has asked it to end.
    TGSystemThread* SystemThread = nullptr;
    // Energy and momentum are summed on this thread, never on the window's.
    TConservationWorker ConservationWorker;
    TView ViewState;
    TRates Rate;
    TUndoHistory UndoHistory;
    // "Zeit pro Sekunde konstant halten" is on, and its target; the target
    // stays when the mode ends.
    bool PaceHeld = false;
    double PaceTarget = 0.0;
    bool PauseCommanded = false;
    bool RatesForgotten = false;
    std::uint64_t LastSteps = 0; // the driver's step count at the last Measure
    TOverlaySwitches Switches;
    bool ThrowInArmed = false;
    TBodyEditorTexts ThrowInFields;
    TScenarioSettings Own;
    // Own is what the steps run with (no carried settings replaced it), so
    // a scenario that carries none changes nothing.
    bool OwnInForce = true;

    // Counts reference points; a result belongs to the one it was copied under.
    std::uint64_t ConservationEpoch = 0;
    bool ChartFed = false;
    std::optional<TConservation> ConservationReference;
    std::optional<TConservation> ConservationCurrent;
    // The bodies at the reference point, until the worker has summed them.
    std::optional<TConservationInput> ReferenceInput;
    std::optional<std::chrono::steady_clock::time_point> LastConservationCopy;

    // The time-per-second mode paces a method other than the default by
    // the driver's time limit.
    bool PacedByLimit() const;
    // Moves the limit on by RealSeconds' worth; releases it when not paced.
    void UpdatePaceLimit(double RealSeconds);
    // The limit at the time now (a new target, method or time jump), or none.
    void RestartPace();
};
