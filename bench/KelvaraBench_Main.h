// The benchmark window. A run measures every combination of the thread
// settings up to the one selected in ComboBox1 and the body counts up to the
// one selected in ComboBox2, ten ticks of Timer1 each, and lists one result
// line per measurement in ListBox1.
//
// Timer1 drives the whole run from the window thread: every tenth tick is a
// measurement boundary, where the finished measurement is read off the
// driver's elapsed time (one step per simulated second) and the next one is
// started. Bodies are only rebuilt while the driver is parked or not started.
#pragma once

#include "GSystemThread.h"

#include <QWidget>

#include <cstdint>
#include <optional>

class QComboBox;
class QFileDialog;
class QFrame;
class QListWidget;
class QProgressBar;
class QPushButton;
class QString;
class QTimer;
class TBenchChartWindow;

class TForm1 : public QWidget {
    Q_OBJECT

public:
    static constexpr int Timer1Interval = 1000; // ms
    static constexpr std::int32_t TicksPerMeasurement = 10;

    explicit TForm1(QWidget* Parent = nullptr);
    ~TForm1() override;

    QProgressBar* ProgressBar1; // the whole run
    QProgressBar* ProgressBar2; // the current measurement
    QFrame* Panel1;
    QComboBox* ComboBox1;       // thread settings
    QComboBox* ComboBox2;       // body counts
    QPushButton* Button1;       // "Start"
    QPushButton* Button2;       // "Stop"
    QPushButton* Button3;       // "Save"
    QPushButton* Button4;       // "Diagramm": shows ChartForm
    QListWidget* ListBox1;
    QTimer* Timer1;
    QFileDialog* SaveDialog1;
    // The results chart, a window of its own that follows ListBox1 whether
    // it is shown or not.
    TBenchChartWindow* ChartForm;

    // The driver of the current run; nullptr between runs. A driver releases
    // itself once told to terminate, so the window forgets it at that moment.
    TGSystemThread* SystemThread = nullptr;
    std::int32_t ThreadChoices = 0;
    std::int32_t BodyChoices = 0;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();
    void Timer1Timer();
    void StartMeasurement(std::int32_t ThreadCount, std::optional<std::uint16_t> BodyCount);
    void AddResult(std::int32_t ThreadCount, std::int32_t BodyCount, double Rate);
    void FormDestroy();

private:
    void EndRun();
};

extern TForm1* Form1;

// The result line with the user's decimal separator, in the window's language.
QString ResultLineText(std::int32_t ThreadCount, std::int32_t BodyCount, double Rate);
// The items of ComboBox1 and ComboBox2, in the window's language.
QString ThreadSettingCaption(std::int32_t ThreadCount);
QString BodyCountCaption(std::int32_t BodyCount);
