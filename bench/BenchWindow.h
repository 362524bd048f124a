// The benchmark window. A run measures every combination of the thread
// settings up to the one selected in ThreadBox and the body counts up to the
// one selected in BodyBox, ten ticks of RunTimer each, and lists one result
// line per measurement in ResultList.
//
// RunTimer drives the whole run from the window thread: every tenth tick is a
// measurement boundary, where the finished measurement is read off the
// driver's elapsed time (one step per simulated second) and the next one is
// started. Bodies are only rebuilt while the driver is parked or not started.
//
// Each control keeps its designer name as its objectName:
//
//   ProgressBar1  RunProgress          ComboBox2    BodyBox
//   ProgressBar2  MeasurementProgress  Button1..4   StartButton, StopButton,
//   Panel1        ControlPanel                      SaveButton, ChartButton
//   ComboBox1     ThreadBox            ListBox1     ResultList
//   Timer1        RunTimer             SaveDialog1  SaveDialog
#pragma once

#include "driver/GSystemThread.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QComboBox;
class QFileDialog;
class QFrame;
class QListWidget;
class QProgressBar;
class QPushButton;
class QTimer;
class TBenchChartWindow;

class TBenchWindow : public QWidget {
    Q_OBJECT

public:
    static constexpr int TickInterval = 1000; // ms
    static constexpr std::int32_t TicksPerMeasurement = 10;

    explicit TBenchWindow(QWidget* Parent = nullptr);
    ~TBenchWindow() override;

    QProgressBar* RunProgress;         // the whole run
    QProgressBar* MeasurementProgress; // the current measurement
    QFrame* ControlPanel;
    QComboBox* ThreadBox;     // thread settings
    QComboBox* BodyBox;       // body counts
    QPushButton* StartButton; // "Start"
    QPushButton* StopButton;  // "Stop"
    QPushButton* SaveButton;  // "Save"
    QPushButton* ChartButton; // "Diagramm": shows ChartWindow
    QListWidget* ResultList;
    QTimer* RunTimer;
    QFileDialog* SaveDialog;
    // The results chart, a window of its own that follows ResultList whether
    // it is shown or not.
    TBenchChartWindow* ChartWindow;

    // The driver of the current run; nullptr between runs. A driver releases
    // itself once told to terminate, so the window forgets it at that moment.
    TGSystemThread* SystemThread = nullptr;
    std::int32_t ThreadChoices = 0;
    std::int32_t BodyChoices = 0;

    void OnStartClicked();
    void OnStopClicked();
    void OnSaveClicked();
    void OnChartClicked();
    void OnRunTimer();
    void StartMeasurement(std::int32_t ThreadCount, std::optional<std::uint16_t> BodyCount);
    void AddResult(std::int32_t ThreadCount, std::int32_t BodyCount, double Rate);

private:
    void EndRun();
};
