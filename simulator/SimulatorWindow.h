// The main window: the toolbar, the view of the bodies, the two timers and the
// one simulation driver, which it creates at start and keeps for the
// program's life. The drawing, the transform and the picking it uses are free
// functions (DrawSystem.h, ViewTransform.h, Picking.h); the handlers here only
// wire the widgets to them and to the driver.
#pragma once

#include "ConservationWorker.h"
#include "DrawSystem.h"
#include "GSystemThread.h"
#include "TrailRecorder.h"
#include "UndoHistory.h"
#include "View.h"

#include <QPoint>
#include <QWidget>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

class QFileDialog;
class QPainter;
class QPushButton;
class QTimer;
class TPaintBox;

class TSimulatorWindow : public QWidget {
    Q_OBJECT
public:
    explicit TSimulatorWindow(QWidget* Parent = nullptr);
    ~TSimulatorWindow() override;

    // Each control by its role; the comment is its objectName, by which
    // findChild, the layout and the window pictures know it.
    QWidget* ButtonBar = nullptr;          // Panel1
    QPushButton* RunButton = nullptr;      // BitBtn1
    QPushButton* PauseButton = nullptr;    // BitBtn2
    QPushButton* ResetButton = nullptr;    // BitBtn3, back to the backup
    QPushButton* SlowerButton = nullptr;   // BitBtn4, smaller time step
    QPushButton* FasterButton = nullptr;   // BitBtn5, larger time step
    QPushButton* OpenButton = nullptr;     // BitBtn6
    QPushButton* SaveButton = nullptr;     // BitBtn7
    QPushButton* AboutButton = nullptr;    // BitBtn8
    QPushButton* SettingsButton = nullptr; // BitBtn9, shows the settings window
    QPushButton* DataTableButton = nullptr; // BitBtn10, shows the data table window
    TPaintBox* ViewBox = nullptr;          // PaintBox1
    QTimer* RepaintTimer = nullptr;        // Timer1, repaints the view
    QTimer* MeasureTimer = nullptr;        // Timer2, measures the progress, refreshes the table
    QFileDialog* OpenDialog = nullptr;     // OpenDialog1
    QFileDialog* SaveDialog = nullptr;     // SaveDialog1

    bool MouseIsDown = false;
    // The current press has not panned yet, so releasing it is a click.
    bool ClickPending = false;
    // The press point, and while panning the last drag point.
    std::int32_t MouseX = 0;
    std::int32_t MouseY = 0;
    double LastElapsed = 0.0;    // driver's elapsed time at the last MeasureTimer tick, s
    double PrevElapsed = 0.0;    // LastElapsed before that tick, s
    double CalcsPerSecond = 0.0; // steps during the last MeasureTimer interval
    double BridgedTime = 0.0;    // simulated seconds during the last MeasureTimer interval
    // Created in FormCreate and never replaced; the driver releases itself
    // after FormDestroy has asked it to end.
    TGSystemThread* SystemThread = nullptr;
    TView View;
    bool ConstantTimePerSecond = false;
    double TargetTimePerSecond = 0.0; // simulated seconds per real second

    // The status lines the next picture shows; reads the settings window's
    // switches and the driver. Holds the driver's lock while it reads bodies.
    QStringList CurrentStatusLines();
    // Every pause and every run of the simulator's windows goes through these
    // two, so that the title can say whether the driver is parked.
    void PauseSimulation(bool Restore, bool ResetTime);
    void RunSimulation();
    // Opens a file named on the command line as the open button opens the
    // chosen one: paused, the backup untouched. A file that cannot be read
    // shows the error and leaves the default scenario running.
    void OpenFromCommandLine(const QString& FileName);

    // What the settings window sets here, one setter each.
    void SetDiameterZoom(double Zoom);
    // The view follows body Index (-1: none); ResetPan puts it back at the
    // middle of the paint box.
    void SelectBody(std::int32_t Index, bool ResetPan);
    std::int32_t SelectedBody() const { return View.Selected; }
    // "Zeit pro Berechnung konstant halten": the mode ends, the target stays.
    void EndTimePerSecond();
    // "Zeit pro Sekunde konstant halten" with Target simulated seconds per real second.
    void HoldTimePerSecond(double Target);

    // The commands that have no toolbar button; the keys and the settings
    // window call them.
    // Centres and zooms the view on every body; the selection stays.
    void FitToView();
    // Deletes the selected body (nothing selected: nothing happens).
    void DeleteSelectedBody();
    // One step back or forward in what was done to the bodies; paused after.
    void Undo();
    void Redo();
    // Keeps the bodies as they are now as the state an undo returns to;
    // called just before an action changes them. Takes the driver's lock.
    void RecordUndoStep();
    // The same with a state the caller took (under the lock it held, or
    // parked) with UndoSnapshot.
    void RecordUndoStep(TBodySnapshot Before);
    // The bodies and the simulated time as an undo step keeps them; the
    // caller holds the driver's lock or has parked it.
    TBodySnapshot UndoSnapshot() const;
    // The simulated time jumped (reset, load, undo): the next measuring tick
    // takes no rate across the jump.
    void ForgetRates();
    TUndoHistory UndoHistory;
    // The bodies as they are now become the state the conservation readout
    // compares with: after a reset, an open or a generated or loaded scenario.
    void MarkConservationReference();
    // Energy and momentum are summed on this thread, never on the window's.
    TConservationWorker ConservationWorker;
    // Enables the settings window's delete button exactly while a body is selected.
    void ShowSelectionState();
    // "Bahnen anzeigen": the driver records the bodies' paths while it is on.
    void ShowTrails(bool On);

public slots:
    void OnRunClicked();
    void OnPauseClicked();
    void OnResetClicked();
    void OnSlowerClicked();
    void OnFasterClicked();
    void OnOpenClicked();
    void OnSaveClicked();
    void OnAboutClicked();
    void OnSettingsClicked();
    void OnDataTableClicked();
    void OnRepaintTimer();
    void OnMeasureTimer();
    void OnViewPaint(QPainter& Canvas);
    void OnViewMouseDown(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, std::int32_t X, std::int32_t Y);
    void OnViewMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers Shift, std::int32_t X, std::int32_t Y);
    void OnViewMouseUp(Qt::MouseButton Button, Qt::KeyboardModifiers Shift, std::int32_t X, std::int32_t Y);
    void OnViewWheelDown(Qt::KeyboardModifiers Shift, QPoint MousePos, bool& Handled);
    void OnViewWheelUp(Qt::KeyboardModifiers Shift, QPoint MousePos, bool& Handled);

protected:
    void closeEvent(QCloseEvent* Event) override;

private:
    // Undo and Redo: one step through the history, paused and under StepLock.
    void TakeHistoryStep(bool (TUndoHistory::*Can)() const, bool (TUndoHistory::*Step)(TGSystem&, double&));
    void FormCreate();
    void FormDestroy();
    void CreateComponents();
    void CreateShortcuts();
    // Space: runs a parked driver, pauses a running one.
    void RunOrPause();
    void ZoomIn();
    void ZoomOut();
    void Pan(std::int32_t DX, std::int32_t DY);
    void LeaveThrowInMode();
    // Ctrl+Q: as the window's close button.
    void FormClose();
    // "(pausiert)" in the title exactly while the driver is parked: after a
    // pause until the next run, and after a step that failed.
    void ShowPauseInTitle();
    // Shows an error the driver reported, once per distinct message.
    void ShowDriverError();

    // While the readout is on: hands the worker the reference point's copy
    // until it has its values, then a copy of the bodies once a second.
    // Takes the driver's lock for the copy only.
    void FeedConservationWorker();
    // Takes the worker's last result into the reference or the current values.
    void TakeConservationResult();
    // The readout's lines from the last finished result; waits for nothing.
    QStringList ConservationStatusLines();

    std::string ShownDriverError;
    // Counts reference points; a result belongs to the one it was copied under.
    std::uint64_t ConservationEpoch = 0;
    std::optional<TConservation> ConservationReference;
    std::optional<TConservation> ConservationCurrent;
    // The bodies at the reference point, until the worker has summed them.
    std::optional<TConservationInput> ReferenceInput;
    bool RatesForgotten = false;
    std::optional<std::chrono::steady_clock::time_point> LastConservationCopy;
    bool PauseCommanded = false;
    QPoint ThrowPointer; // where a throw-in drag is now, for its arrow
    // The trails of the picture being drawn; kept to reuse its memory.
    TTrailCopy TrailCopy;
};

extern TSimulatorWindow* SimulatorWindow;

// The about message: four lines joined by CR LF.
QString AboutText();
