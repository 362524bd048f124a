#include "KelvaraBench_Main.h"

#include "BenchChartWindow.h"
#include "BenchProtocol.h"
#include "DefaultScenario.h"
#include "KelvaraApplication.h"
#include "NumberFormat.h"
#include "ResultFile.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QStringList>
#include <QTimer>
#include <QVBoxLayout>

#include <string>

TForm1* Form1 = nullptr;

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

// The protocol's texts in the window's language; in German they are the
// protocol's own bytes (ThreadSettingText, BodyCountText, FormatResultLine).
QString ThreadSettingCaption(std::int32_t ThreadCount)
{
    if (ThreadCount == 0)
        return QCoreApplication::translate("TForm1", "1 Thread opt.");
    if (ThreadCount == 1)
        return QCoreApplication::translate("TForm1", "1 Thread");
    return QCoreApplication::translate("TForm1", "%1 Threads").arg(ThreadCount);
}

QString BodyCountCaption(std::int32_t BodyCount)
{
    return QCoreApplication::translate("TForm1", "%1 MasseObjekte").arg(BodyCount);
}

QString ResultLineText(std::int32_t ThreadCount, std::int32_t BodyCount, double Rate)
{
    return QCoreApplication::translate("TForm1", "%1: %2 Calcs/s (%3)")
        .arg(BodyCountCaption(BodyCount), FormatFixed(Rate, 1), ThreadSettingCaption(ThreadCount));
}

TForm1::TForm1(QWidget* Parent)
    : QWidget(Parent)
{
    setWindowTitle(QStringLiteral("KelvaraBench"));
    resize(ClientWidth, ClientHeight);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    ProgressBar1 = NewProgressBar(this, 30, 500, true);
    ProgressBar2 = NewProgressBar(this, 10, TicksPerMeasurement, false);

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::NoFrame);
    Panel1->setFixedHeight(64);

    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setGeometry(0, 2, ComboWidth, 28);
    for (std::int32_t Threads : ThreadSettings)
        ComboBox1->addItem(ThreadSettingCaption(Threads));
    ComboBox1->setCurrentIndex(4); // "4 Threads"

    ComboBox2 = new QComboBox(Panel1);
    ComboBox2->setGeometry(ComboWidth, 2, ComboWidth, 28);
    for (std::uint16_t Bodies : BodyCounts)
        ComboBox2->addItem(BodyCountCaption(Bodies));
    ComboBox2->setCurrentIndex(2); // "400 MasseObjekte"

    Button1 = new QPushButton(QCoreApplication::translate("TForm1", "Start"), Panel1);
    Button2 = new QPushButton(QCoreApplication::translate("TForm1", "Stop"), Panel1);
    Button3 = new QPushButton(QCoreApplication::translate("TForm1", "Save"), Panel1);
    int Left = 0;
    for (QPushButton* Button : {Button1, Button2, Button3}) {
        Button->setGeometry(Left, 32, ButtonWidth, 30);
        Left += ButtonWidth;
    }
    Button2->setEnabled(false);
    Button4 = new QPushButton(tr("Diagramm"), Panel1);
    Button4->setGeometry(Left, 32, ButtonWidth, 30);

    ListBox1 = new QListWidget(this);
    ChartForm = new TBenchChartWindow(this);

    Layout->addWidget(ProgressBar1);
    Layout->addWidget(ProgressBar2);
    Layout->addWidget(Panel1);
    Layout->addWidget(ListBox1, 1);

    Timer1 = new QTimer(this);
    Timer1->setInterval(Timer1Interval);

    SaveDialog1 = new QFileDialog(this, QCoreApplication::translate("TForm1", "Ergebnisse speichern"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setDefaultSuffix(QStringLiteral("txt"));
    SaveDialog1->setNameFilter(QCoreApplication::translate("TForm1", "Textdokument (*.txt)"));
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);

    ConnectHandler(Button1, &QPushButton::clicked, this, &TForm1::Button1Click);
    ConnectHandler(Button2, &QPushButton::clicked, this, &TForm1::Button2Click);
    ConnectHandler(Button3, &QPushButton::clicked, this, &TForm1::Button3Click);
    ConnectHandler(Button4, &QPushButton::clicked, this, &TForm1::Button4Click);
    ConnectHandler(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
}

TForm1::~TForm1()
{
    FormDestroy();
}

// Closing the window during a run ends the run: no tick may reach a driver
// after the window is gone, and the driver must not step on forever.
void TForm1::FormDestroy()
{
    Timer1->stop();
    if (SystemThread) {
        SystemThread->Terminate();
        SystemThread = nullptr;
    }
}

void TForm1::Button1Click()
{
    // The driver reads "solsys.xgs" and throws when it cannot. It is created
    // before anything else changes, so a failed Start leaves the window idle
    // with its buttons and its last results as they were.
    auto* Driver = new TGSystemThread(true, 0, LoadDefaultScenario());

    Button1->setEnabled(false);
    Button2->setEnabled(true);
    Button3->setEnabled(false);
    ListBox1->clear();
    ChartForm->Clear();
    ThreadChoices = ComboBox1->currentIndex() + 1;
    BodyChoices = ComboBox2->currentIndex() + 1;
    ProgressBar1->setMaximum(ThreadChoices * TicksPerMeasurement * BodyChoices);
    ProgressBar1->setValue(0);
    ProgressBar2->setValue(0);
    SystemThread = Driver;
    // A warm-up until the first tick, which rebuilds the lattice and zeroes
    // the elapsed time before the first measurement.
    CreateBenchCube(*SystemThread->System(), BodyCounts[0]);
    SystemThread->Run();
    Timer1->start();
}

void TForm1::Button2Click()
{
    Button2->setEnabled(false);
    Timer1->stop();
    if (SystemThread) {
        SystemThread->SetThreadCount(0);
        SystemThread->Terminate();
        SystemThread = nullptr;
    }
    Button3->setEnabled(ListBox1->count() > 0);
    Button1->setEnabled(true);
}

void TForm1::Button3Click()
{
    if (SaveDialog1->exec() != QDialog::Accepted)
        return;
    const QStringList Files = SaveDialog1->selectedFiles();
    if (Files.isEmpty())
        return;
    QStringList Lines;
    for (int Row = 0; Row < ListBox1->count(); ++Row)
        Lines.append(ListBox1->item(Row)->text());
    SaveResultFile(Files.first(), Lines);
}

void TForm1::Button4Click()
{
    ChartForm->show();
    ChartForm->raise();
    ChartForm->activateWindow();
}

// Measurement i (1-based over the whole run) ends at tick 10 * i. With T
// thread settings and B body counts, measurements T*e+1 .. T*(e+1) belong to
// body count e: the first of them builds a new lattice, the others continue
// on the bodies the previous one left.
void TForm1::Timer1Timer()
{
    // A failed step ends the run: the rates measured from then on would be
    // meaningless.
    if (SystemThread) {
        const std::string Error = SystemThread->LastError();
        if (!Error.empty()) {
            Button2Click();
            ShowError(QString::fromStdString(Error));
            return;
        }
    }
    const std::int32_t Position = ProgressBar1->value();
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
            ProgressBar2->setValue(0);
        }
    }
    if (ProgressBar1->value() < ProgressBar1->maximum()) {
        StepIt(ProgressBar1);
        StepIt(ProgressBar2);
    }
}

void TForm1::EndRun()
{
    Timer1->stop();
    SystemThread->SetThreadCount(0);
    SystemThread->Terminate();
    SystemThread = nullptr;
    Button1->setEnabled(true);
    Button2->setEnabled(false);
    Button3->setEnabled(true);
}

void TForm1::StartMeasurement(std::int32_t ThreadCount, std::optional<std::uint16_t> BodyCount)
{
    SystemThread->Pause(false, true);
    SystemThread->SetThreadCount(ThreadCount);
    if (BodyCount)
        CreateBenchCube(*SystemThread->System(), *BodyCount);
    SystemThread->Run();
}

void TForm1::AddResult(std::int32_t ThreadCount, std::int32_t BodyCount, double Rate)
{
    SystemThread->Pause(false, false);
    ListBox1->addItem(ResultLineText(ThreadCount, BodyCount, Rate));
    ChartForm->AddResult(ThreadCount, BodyCount, Rate);
}
