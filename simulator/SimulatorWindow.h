// The main window: the toolbar, the view of the bodies and the two timers.
// It wires them to the simulation it receives (Simulation.h), whose commands
// pan, zoom and fit the view; the drawing it uses is free functions
// (DrawSystem.h). The settings and data table windows it only shows.
#pragma once

#include "engine/TrailRecorder.h"
#include "simulator/FitView.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <string>

class QFileDialog;
class QPainter;
class QPushButton;
class QTimer;
class TPaintBox;
class TSimulation;

class TViewRecording;
class TKeyHelpWindow;
class TEnergyChartWindow;

class TSimulatorWindow : public QWidget {
    Q_OBJECT
public:
    // Settings and DataTable are the windows the toolbar's two buttons show.
    TSimulatorWindow(TSimulation& Simulation, QWidget* Settings, QWidget* DataTable, QWidget* Parent = nullptr);
    ~TSimulatorWindow() override;

    // Each control by its role; the comment is its objectName, by which
    // findChild, the layout and the window pictures know it.
    QWidget* ButtonBar = nullptr;           // Panel1
    QPushButton* RunButton = nullptr;       // BitBtn1
    QPushButton* PauseButton = nullptr;     // BitBtn2
    QPushButton* ResetButton = nullptr;     // BitBtn3, back to the backup
    QPushButton* SlowerButton = nullptr;    // BitBtn4, smaller time step
    QPushButton* FasterButton = nullptr;    // BitBtn5, larger time step
    QPushButton* OpenButton = nullptr;      // BitBtn6
    QPushButton* SaveButton = nullptr;      // BitBtn7
    QPushButton* AboutButton = nullptr;     // BitBtn8
    QPushButton* SettingsButton = nullptr;  // BitBtn9, shows the settings window
    QPushButton* DataTableButton = nullptr; // BitBtn10, shows the data table window
    TPaintBox* ViewBox = nullptr;           // PaintBox1
    QTimer* RepaintTimer = nullptr;         // Timer1, repaints the view
    QTimer* MeasureTimer = nullptr;         // Timer2, measures the progress, refreshes the table
    QFileDialog* OpenDialog = nullptr;      // OpenDialog1
    QFileDialog* SaveDialog = nullptr;      // SaveDialog1

    // Opens a file named on the command line as the open button opens the
    // chosen one, as an undo step of its own. A file that cannot be read
    // shows the error and leaves the default scenario paused.
    void OpenFromCommandLine(const QString& FileName);
    // Centres and zooms the view on every body; the selection stays.
    void FitToView();
    // The same with every body's orbit about the centre of mass inside.
    void FitToMotion();

    // C: the selected body (the origin without one) back to the middle.
    void CentreView();

    // The view as the paint box shows it, status lines included, drawn at Size.
    QImage ViewImage(QSize Size);
    // P and V ask for a file and call these; they throw when it cannot be
    // written. A video is of the paint box's size when it starts.
    // A picture of another Size shows the same view around the same middle.
    void SavePicture(const QString& FileName, QSize Size = QSize());
    void StartRecording(const QString& FileName);
    // Ends the video; says in a message how many frames it holds.
    void StopRecording();
    TViewRecording* Recording = nullptr;
    TKeyHelpWindow* KeyHelp = nullptr;         // F1
    TEnergyChartWindow* EnergyChart = nullptr; // E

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
    // The mouse over the view: a button is held down there; the current
    // press has not panned yet, so releasing it is a click; the press point,
    // and while panning the last drag point.
    bool MouseIsDown = false;
    bool ClickPending = false;
    std::int32_t MouseX = 0;
    std::int32_t MouseY = 0;

    void Fit(TFitReach Reach);
    void CreateComponents();
    void CreateShortcuts();
    void ConnectSimulation();
    // P at the paint box's size; Shift+P asks for one.
    void AskForPicture(bool ChooseSize);
    void AskForRecording();
    void ZoomIn();
    void ZoomOut();
    void Pan(std::int32_t DX, std::int32_t DY);
    // After a pan or zoom: paints the new view.
    void ViewChanged();
    // Ctrl+Q: as the window's close button.
    void FormClose();
    // "(pausiert)" in the title exactly while the driver is parked.
    void ShowPauseInTitle();
    // Shows an error the driver reported, once per distinct message.
    void ShowDriverError();
    static void ShowWindow(QWidget* Window);

    TSimulation& Simulation;
    // Either may be gone first at exit; then its button shows nothing.
    QPointer<QWidget> Settings;
    QPointer<QWidget> DataTable;
    std::string ShownDriverError;
    QPoint ThrowPointer; // where a throw-in drag is now, for its arrow
    // The trails of the picture being drawn; kept to reuse its memory.
    TTrailCopy TrailCopy;
};

// The about message: four lines joined by CR LF.
QString AboutText();
