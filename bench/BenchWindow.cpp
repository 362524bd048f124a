#include "bench/BenchWindow.h"

#include "bench/BenchChartWindow.h"
#include "shared/BenchProtocol.h"
#include "bench/BenchTexts.h"
#include "files/DefaultScenario.h"
#include "gui/KelvaraApplication.h"
#include "bench/ResultFile.h"
#include "bench/SaveDialog.h"
#include "shared/Scenes.h"
#include "gui/ToolbarIcons.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFrame>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <string>
#include <utility>

namespace {

constexpr int ClientWidth = 336;
constexpr int ClientHeight = 308;
constexpr int ComboWidth = 168;
// Start, Stop, Save and Diagramm share the row below the combo boxes.
constexpr int ButtonWidth = ClientWidth / 4;

QProgressBar* NewProgressBar(QWidget* Parent, int Height, int Max, bool ShowText)
{
    auto* Bar = new QProgressBar(Parent);
    Bar->setFixedHeight(Height);
    Bar->setRange(0, Max);
    Bar->setValue(0);
    Bar->setTextVisible(ShowText);
    return Bar;
}

void StepIt(QProgressBar* Bar)
{
    Bar->setValue(Bar->value() + 1);
}

} // namespace

TBenchWindow::TBenchWindow(QWidget* Parent) : QWidget(Parent)
{
    setWindowTitle(QStringLiteral("KelvaraBench"));
    // The simulator's picture: docks and task bars show the one program.
    setWindowIcon(KelvaraWindowIcon());
    resize(ClientWidth, ClientHeight);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    RunProgress = NewProgressBar(this, 30, 500, true);
    MeasurementProgress = NewProgressBar(this, 10, TicksPerMeasurement, false);

    ControlPanel = new QFrame(this);
    ControlPanel->setFrameShape(QFrame::NoFrame);
    ControlPanel->setFixedHeight(64);

    ThreadBox = new QComboBox(ControlPanel);
    ThreadBox->setGeometry(0, 2, ComboWidth, 28);
    for (std::int32_t Threads : ThreadSettings)
        ThreadBox->addItem(ThreadSettingCaption(Threads));
    ThreadBox->setCurrentIndex(4); // "4 Threads"

    BodyBox = new QComboBox(ControlPanel);
    BodyBox->setGeometry(ComboWidth, 2, ComboWidth, 28);
    for (std::uint16_t Bodies : BodyCounts)
        BodyBox->addItem(BodyCountCaption(Bodies));
    BodyBox->setCurrentIndex(2); // "400 MasseObjekte"

    StartButton = new QPushButton(tr("Start"), ControlPanel);
    StopButton = new QPushButton(tr("Stop"), ControlPanel);
    SaveButton = new QPushButton(tr("Save"), ControlPanel);
    int Left = 0;
    for (QPushButton* Button : {StartButton, StopButton, SaveButton}) {
        Button->setGeometry(Left, 32, ButtonWidth, 30);
        Left += ButtonWidth;
    }
    StopButton->setEnabled(false);
    ChartButton = new QPushButton(tr("Diagramm"), ControlPanel);
    ChartButton->setGeometry(Left, 32, ButtonWidth, 30);

    ResultList = new QListWidget(this);
    ChartWindow = new TBenchChartWindow(this);

    Layout->addWidget(RunProgress);
    Layout->addWidget(MeasurementProgress);
    Layout->addWidget(ControlPanel);
    Layout->addWidget(ResultList, 1);

    RunTimer = new QTimer(this);
    RunTimer->setInterval(TickInterval);

    SaveDialog = NewSaveDialog(this, tr("Ergebnisse speichern"), tr("Textdokument (*.txt)"));
    SaveDialog->setDefaultSuffix(QStringLiteral("txt"));

    // The designer names, for findChild and the language tests.
    const std::pair<QObject*, const char*> Named[] = {
        {RunProgress, "ProgressBar1"}, {MeasurementProgress, "ProgressBar2"},
        {ControlPanel, "Panel1"},      {ThreadBox, "ComboBox1"},
        {BodyBox, "ComboBox2"},        {StartButton, "Button1"},
        {StopButton, "Button2"},       {SaveButton, "Button3"},
        {ChartButton, "Button4"},      {ResultList, "ListBox1"},
        {RunTimer, "Timer1"},          {SaveDialog, "SaveDialog1"}};
    for (const auto& [Object, Name] : Named)
        Object->setObjectName(QLatin1String(Name));

    ConnectHandler(StartButton, &QPushButton::clicked, this, &TBenchWindow::OnStartClicked);
    ConnectHandler(StopButton, &QPushButton::clicked, this, &TBenchWindow::OnStopClicked);
    ConnectHandler(SaveButton, &QPushButton::clicked, this, &TBenchWindow::OnSaveClicked);
    ConnectHandler(ChartButton, &QPushButton::clicked, this, &TBenchWindow::OnChartClicked);
    ConnectHandler(RunTimer, &QTimer::timeout, this, &TBenchWindow::OnRunTimer);
}

// Closing the window during a run ends the run: no tick may reach a driver
// after the window is gone, and the driver must not step on forever.
TBenchWindow::~TBenchWindow()
{
    RunTimer->stop();
    if (SystemThread) {
        SystemThread->Terminate();
        SystemThread = nullptr;
    }
}

void TBenchWindow::OnStartClicked()
{
    // The driver reads "solsys.xgs" and throws when it cannot. It is created
    // before anything else changes, so a failed Start leaves the window idle
    // with its buttons and its last results as they were.
    auto* Driver = new TGSystemThread(true, 0, LoadDefaultScenario());

    StartButton->setEnabled(false);
    StopButton->setEnabled(true);
    SaveButton->setEnabled(false);
    ResultList->clear();
    ChartWindow->Clear();
    ThreadChoices = ThreadBox->currentIndex() + 1;
    BodyChoices = BodyBox->currentIndex() + 1;
    RunProgress->setMaximum(ThreadChoices * TicksPerMeasurement * BodyChoices);
    RunProgress->setValue(0);
    MeasurementProgress->setValue(0);
    SystemThread = Driver;
    // A warm-up until the first tick, which rebuilds the lattice and zeroes
    // the elapsed time before the first measurement.
    CreateBenchCube(*SystemThread->System(), BodyCounts[0]);
    SystemThread->Run();
    RunTimer->start();
}

void TBenchWindow::OnStopClicked()
{
    StopButton->setEnabled(false);
    RunTimer->stop();
    if (SystemThread) {
        SystemThread->SetThreadCount(0);
        SystemThread->Terminate();
        SystemThread = nullptr;
    }
    SaveButton->setEnabled(ResultList->count() > 0);
    StartButton->setEnabled(true);
}

void TBenchWindow::OnSaveClicked()
{
    const std::optional<QString> File = ChosenFile(SaveDialog);
    if (!File)
        return;
    QStringList Lines;
    for (int Row = 0; Row < ResultList->count(); ++Row)
        Lines.append(ResultList->item(Row)->text());
    SaveResultFile(*File, Lines);
}

void TBenchWindow::OnChartClicked()
{
    ChartWindow->show();
    ChartWindow->raise();
    ChartWindow->activateWindow();
}

// Measurement i (1-based over the whole run) ends at tick 10 * i. With T
// thread settings and B body counts, measurements T*e+1 .. T*(e+1) belong to
// body count e: the first of them builds a new lattice, the others continue
// on the bodies the previous one left.
void TBenchWindow::OnRunTimer()
{
    // A failed step ends the run: the rates measured from then on would be
    // meaningless.
    if (SystemThread) {
        const std::string Error = SystemThread->LastError();
        if (!Error.empty()) {
            OnStopClicked();
            ShowError(QString::fromStdString(Error));
            return;
        }
    }
    const std::int32_t Position = RunProgress->value();
    const std::int32_t T = ThreadChoices;
    const std::int32_t B = BodyChoices;
    if (Position % TicksPerMeasurement == 0) {
        const std::int32_t I = Position / TicksPerMeasurement;
        if (I >= 0 && I <= T * B) {
            for (std::int32_t E = 0; E < B; ++E) {
                if (T * E < I && I <= T * (E + 1)) {
                    const double Rate = SystemThread->GetElapsedTime() / TicksPerMeasurement;
                    AddResult(ThreadSettings[I - T * E - 1], BodyCounts[E], Rate);
                }
                if (T * E < I && I < T * (E + 1))
                    StartMeasurement(ThreadSettings[I - T * E], std::nullopt);
                if (I == T * E)
                    StartMeasurement(0, BodyCounts[E]);
            }
            if (I == T * B)
                EndRun();
            MeasurementProgress->setValue(0);
        }
    }
    if (RunProgress->value() < RunProgress->maximum()) {
        StepIt(RunProgress);
        StepIt(MeasurementProgress);
    }
}

void TBenchWindow::EndRun()
{
    RunTimer->stop();
    SystemThread->SetThreadCount(0);
    SystemThread->Terminate();
    SystemThread = nullptr;
    StartButton->setEnabled(true);
    StopButton->setEnabled(false);
    SaveButton->setEnabled(true);
}

void TBenchWindow::StartMeasurement(std::int32_t ThreadCount, std::optional<std::uint16_t> BodyCount)
{
    SystemThread->Pause(false, true);
    SystemThread->SetThreadCount(ThreadCount);
    if (BodyCount)
        CreateBenchCube(*SystemThread->System(), *BodyCount);
    SystemThread->Run();
}

void TBenchWindow::AddResult(std::int32_t ThreadCount, std::int32_t BodyCount, double Rate)
{
    SystemThread->PauseAfterStep();
    ResultList->addItem(ResultLineText(ThreadCount, BodyCount, Rate));
    ChartWindow->AddResult(ThreadCount, BodyCount, Rate);
}
