#include "SimulatorWindow.h"

#include "ConservationLines.h"
#include "DataTableWindow.h"
#include "DrawSystem.h"
#include "ExampleScenarios.h"
#include "FitView.h"
#include "KelvaraApplication.h"
#include "NumberFormat.h"
#include "NumberParse.h"
#include "PaintBox.h"
#include "Picking.h"
#include "SettingsWindow.h"
#include "StepLockGuard.h"
#include "ToolbarIcons.h"
#include "ViewTransform.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <limits>

TSimulatorWindow* SimulatorWindow = nullptr;

namespace {

constexpr int RepaintInterval = 100;   // ms, RepaintTimer
constexpr int MeasureInterval = 1000;  // ms, MeasureTimer; the rates are per tick, so per second
constexpr double StepFactor = 0.8;     // one press of the slower button; the faster one divides
constexpr int ButtonSize = 32;
constexpr std::int32_t PanStep = 40;   // pixels per arrow key press
constexpr int PaintFontSize = 8;       // points
constexpr std::int32_t NameAllowance = 64; // pixels fit to view keeps free for names right of the bodies

const QString WindowCaption = QStringLiteral("Kelvara");

std::int32_t SaturatedSum(std::int32_t A, std::int64_t B)
{
    const std::int64_t Sum = std::int64_t{A} + B;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(Sum, std::numeric_limits<std::int32_t>::min(),
                                                              std::numeric_limits<std::int32_t>::max()));
}

std::string FileNameOf(const QString& Path)
{
    return QFile::encodeName(Path).toStdString();
}

// The status lines' values at this moment; the caller holds the driver's lock.
TStatusValues ReadStatusValues(TGSystemThread* SystemThread, const TView& View, double CalcsPerSecond,
                               double BridgedTime)
{
    const TGSystem& System = *SystemThread->System();
    TStatusValues V;
    V.ObjectCount = System.GetCount();
    V.TimeStep = SystemThread->GetTimeStep();
    V.CalcsPerSecond = CalcsPerSecond;
    V.BridgedTime = BridgedTime;
    V.ElapsedTime = SystemThread->GetElapsedTime();
    V.ThreadCount = SystemThread->GetThreadCount();
    V.HasSelection = HasSelection(System, View);
    if (V.HasSelection) {
        const TMasseObjekt& Body = *System.GetObject(View.Selected);
        V.Name = Body.Name;
        V.Mass = Body.Mass;
        V.Diameter = Body.Diameter;
    }
    return V;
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

TSimulatorWindow::TSimulatorWindow(QWidget* Parent)
    : QWidget(Parent)
{
    CreateComponents();
    FormCreate();
    SimulatorWindow = this;
}

TSimulatorWindow::~TSimulatorWindow()
{
    FormDestroy();
    if (SimulatorWindow == this)
        SimulatorWindow = nullptr;
}

void TSimulatorWindow::CreateComponents()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(WindowCaption);
    setWindowIcon(KelvaraWindowIcon());
    move(408, 128);
    resize(640, 480);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    ButtonBar = new QWidget(this);
    ButtonBar->setObjectName(QStringLiteral("Panel1"));
    ButtonBar->setFixedHeight(ButtonSize);
    auto* Toolbar = new QHBoxLayout(ButtonBar);
    Toolbar->setContentsMargins(0, 0, 0, 0);
    Toolbar->setSpacing(0);
    Layout->addWidget(ButtonBar);

    // Left to right as the user sees them; AboutButton (about) comes last.
    struct TToolbarEntry {
        QPushButton** Button;
        const char* Name;
        TToolbarPicture Picture;
        const char* AccessibleName;
        void (TSimulatorWindow::*Click)();
    };
    const TToolbarEntry Buttons[] = {
        {&RunButton, "BitBtn1", TToolbarPicture::Play, QT_TR_NOOP("Start"), &TSimulatorWindow::OnRunClicked},
        {&PauseButton, "BitBtn2", TToolbarPicture::Pause, QT_TR_NOOP("Pause"), &TSimulatorWindow::OnPauseClicked},
        {&ResetButton, "BitBtn3", TToolbarPicture::Stop, QT_TR_NOOP("Zurücksetzen"), &TSimulatorWindow::OnResetClicked},
        {&SlowerButton, "BitBtn4", TToolbarPicture::Rewind, QT_TR_NOOP("Langsamer"), &TSimulatorWindow::OnSlowerClicked},
        {&FasterButton, "BitBtn5", TToolbarPicture::FastForward, QT_TR_NOOP("Schneller"), &TSimulatorWindow::OnFasterClicked},
        {&OpenButton, "BitBtn6", TToolbarPicture::OpenFolder, QT_TR_NOOP("Öffnen"), &TSimulatorWindow::OnOpenClicked},
        {&SaveButton, "BitBtn7", TToolbarPicture::Floppy, QT_TR_NOOP("Speichern"), &TSimulatorWindow::OnSaveClicked},
        {&SettingsButton, "BitBtn9", TToolbarPicture::Gear, QT_TR_NOOP("Einstellungen"), &TSimulatorWindow::OnSettingsClicked},
        {&DataTableButton, "BitBtn10", TToolbarPicture::Table, QT_TR_NOOP("Datentabelle"), &TSimulatorWindow::OnDataTableClicked},
        {&AboutButton, "BitBtn8", TToolbarPicture::About, QT_TR_NOOP("Info"), &TSimulatorWindow::OnAboutClicked},
    };
    for (const TToolbarEntry& Entry : Buttons) {
        auto* Button = new QPushButton(ButtonBar);
        Button->setObjectName(QLatin1String(Entry.Name));
        Button->setFixedSize(ButtonSize, ButtonSize);
        Button->setIcon(ToolbarIcon(Entry.Picture));
        Button->setIconSize(QSize(ToolbarPictureSize, ToolbarPictureSize));
        Button->setAccessibleName(tr(Entry.AccessibleName));
        Toolbar->addWidget(Button);
        ConnectHandler(Button, &QPushButton::clicked, this, Entry.Click);
        *Entry.Button = Button;
    }
    Toolbar->addStretch(1);

    ViewBox = new TPaintBox(this);
    ViewBox->setObjectName(QStringLiteral("PaintBox1"));
    Layout->addWidget(ViewBox, 1);
    ConnectHandler(ViewBox, &TPaintBox::OnPaint, this, &TSimulatorWindow::OnViewPaint);
    ConnectHandler(ViewBox, &TPaintBox::OnMouseDown, this, &TSimulatorWindow::OnViewMouseDown);
    ConnectHandler(ViewBox, &TPaintBox::OnMouseMove, this, &TSimulatorWindow::OnViewMouseMove);
    ConnectHandler(ViewBox, &TPaintBox::OnMouseUp, this, &TSimulatorWindow::OnViewMouseUp);
    ConnectHandler(ViewBox, &TPaintBox::OnMouseWheelDown, this, &TSimulatorWindow::OnViewWheelDown);
    ConnectHandler(ViewBox, &TPaintBox::OnMouseWheelUp, this, &TSimulatorWindow::OnViewWheelUp);
    CreateShortcuts();

    RepaintTimer = new QTimer(this);
    RepaintTimer->setObjectName(QStringLiteral("Timer1"));
    RepaintTimer->setInterval(RepaintInterval);
    ConnectHandler(RepaintTimer, &QTimer::timeout, this, &TSimulatorWindow::OnRepaintTimer);
    MeasureTimer = new QTimer(this);
    MeasureTimer->setObjectName(QStringLiteral("Timer2"));
    MeasureTimer->setInterval(MeasureInterval);
    ConnectHandler(MeasureTimer, &QTimer::timeout, this, &TSimulatorWindow::OnMeasureTimer);

    // Open does not insist that the file exists; save replaces without asking.
    const QString FileFilter = tr("GSystem-XML-File (*.xgs)");
    OpenDialog = new QFileDialog(this, tr("Szenario öffnen"), QString(), FileFilter);
    OpenDialog->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog->setFileMode(QFileDialog::AnyFile);
    OpenDialog->setDefaultSuffix(QStringLiteral("xgs"));
    // Until the user opens a file elsewhere, the dialog shows the examples;
    // afterwards it stays where the user went.
    const std::filesystem::path Examples = ExampleFolder();
    if (!Examples.empty())
        OpenDialog->setDirectory(QFile::decodeName(QByteArray::fromStdString(Examples.string())));
    SaveDialog = new QFileDialog(this, tr("Szenario speichern"), QString(), FileFilter);
    SaveDialog->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog->setFileMode(QFileDialog::AnyFile);
    SaveDialog->setOption(QFileDialog::DontConfirmOverwrite);
    SaveDialog->setDefaultSuffix(QStringLiteral("xgs"));
}

void TSimulatorWindow::CreateShortcuts()
{
    // Window-wide, so they work wherever the focus is in this window; each
    // runs the same handler as its button.
    struct TKey {
        QKeySequence Keys;
        void (TSimulatorWindow::*Command)();
    };
    const TKey Keys[] = {
        {QKeySequence(Qt::Key_Space), &TSimulatorWindow::RunOrPause},
        {QKeySequence(Qt::Key_R), &TSimulatorWindow::OnResetClicked},
        {QKeySequence(Qt::CTRL | Qt::Key_O), &TSimulatorWindow::OnOpenClicked},
        {QKeySequence(Qt::CTRL | Qt::Key_S), &TSimulatorWindow::OnSaveClicked},
        {QKeySequence(Qt::Key_Plus), &TSimulatorWindow::OnFasterClicked},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), &TSimulatorWindow::OnFasterClicked},
        {QKeySequence(Qt::Key_Minus), &TSimulatorWindow::OnSlowerClicked},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), &TSimulatorWindow::OnSlowerClicked},
        {QKeySequence(Qt::Key_PageUp), &TSimulatorWindow::ZoomIn},
        {QKeySequence(Qt::Key_PageDown), &TSimulatorWindow::ZoomOut},
        {QKeySequence(Qt::Key_F), &TSimulatorWindow::FitToView},
        {QKeySequence(Qt::Key_Delete), &TSimulatorWindow::DeleteSelectedBody},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), &TSimulatorWindow::Undo},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TSimulatorWindow::Redo},
        {QKeySequence(Qt::Key_Escape), &TSimulatorWindow::LeaveThrowInMode},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), &TSimulatorWindow::FormClose},
    };
    for (const TKey& Key : Keys) {
        auto* Shortcut = new QShortcut(Key.Keys, this);
        Shortcut->setContext(Qt::WindowShortcut);
        ConnectHandler(Shortcut, &QShortcut::activated, this, Key.Command);
    }
    // The arrows look that way: the bodies move the other way on screen.
    struct TArrow {
        Qt::Key Key;
        std::int32_t DX, DY;
    };
    for (const TArrow& Arrow : {TArrow{Qt::Key_Left, PanStep, 0}, TArrow{Qt::Key_Right, -PanStep, 0},
                                TArrow{Qt::Key_Up, 0, PanStep}, TArrow{Qt::Key_Down, 0, -PanStep}}) {
        auto* Shortcut = new QShortcut(QKeySequence(Arrow.Key), this);
        Shortcut->setContext(Qt::WindowShortcut);
        const std::int32_t DX = Arrow.DX;
        const std::int32_t DY = Arrow.DY;
        connect(Shortcut, &QShortcut::activated, this, [this, DX, DY] { RunHandler([&] { Pan(DX, DY); }); });
    }
}

void TSimulatorWindow::FormCreate()
{
    ResetView(View);
    MouseIsDown = false;
    MouseX = 0;
    MouseY = 0;
    LastElapsed = 0.0;
    PrevElapsed = 0.0;
    CalcsPerSecond = 0.0;
    BridgedTime = 0.0;
    // Loads "solsys.xgs" from the current folder and starts stepping at once;
    // throws the reader's error if the file cannot be read.
    SystemThread = new TGSystemThread(false, 0);
    // The timers tick from the first turn of the event loop on, when the
    // settings and table windows exist.
    RepaintTimer->start();
    MeasureTimer->start();
}

void TSimulatorWindow::FormDestroy()
{
    RepaintTimer->stop();
    MeasureTimer->stop();
    if (SystemThread) {
        // A parked driver has to be awake to see the request and end.
        SystemThread->Run();
        SystemThread->Terminate();
        SystemThread = nullptr;
    }
}

void TSimulatorWindow::closeEvent(QCloseEvent* Event)
{
    // Closing the main window ends the program, even with other windows open.
    Event->accept();
    QCoreApplication::quit();
}

void TSimulatorWindow::FormClose()
{
    close();
}

void TSimulatorWindow::PauseSimulation(bool Restore, bool ResetTime)
{
    SystemThread->Pause(Restore, ResetTime);
    PauseCommanded = true;
    ShowPauseInTitle();
}

void TSimulatorWindow::RunSimulation()
{
    SystemThread->Run();
    PauseCommanded = false;
    ShowPauseInTitle();
}

void TSimulatorWindow::ShowPauseInTitle()
{
    // The window is the only one that pauses and runs the driver; besides
    // that, the driver parks by itself after a failed step, until the next run.
    const bool Parked = PauseCommanded || !SystemThread->LastError().empty();
    const QString Title = Parked ? tr("Kelvara (pausiert)") : WindowCaption;
    if (windowTitle() != Title)
        setWindowTitle(Title);
}

void TSimulatorWindow::OnRunClicked()
{
    RunSimulation();
}

void TSimulatorWindow::OnPauseClicked()
{
    PauseSimulation(false, false);
}

void TSimulatorWindow::OnResetClicked()
{
    // Parked first, so that an undo returns to the very state the reset left.
    PauseSimulation(false, false);
    RecordUndoStep();
    PauseSimulation(true, true);
    ForgetRates();
    MarkConservationReference();
    ResetView(View);
    ShowSelectionState();
}

void TSimulatorWindow::OnSlowerClicked()
{
    if (ConstantTimePerSecond && CalcsPerSecond > 0.0)
        TargetTimePerSecond = TargetTimePerSecond * StepFactor;
    else
        SystemThread->SetTimeStep(SystemThread->GetTimeStep() * StepFactor);
}

void TSimulatorWindow::OnFasterClicked()
{
    if (ConstantTimePerSecond && CalcsPerSecond > 0.0)
        TargetTimePerSecond = TargetTimePerSecond / StepFactor;
    else
        SystemThread->SetTimeStep(SystemThread->GetTimeStep() / StepFactor);
}

void TSimulatorWindow::OnOpenClicked()
{
    PauseSimulation(false, false);
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty())
        return;
    // Recorded only once the file has loaded: a file that cannot be read
    // changes nothing, the redo steps included.
    TBodySnapshot Before = SnapshotWithTime(SystemThread);
    SystemThread->System()->LoadFromXML(FileNameOf(OpenDialog->selectedFiles().constFirst()));
    RecordUndoStep(std::move(Before));
    ForgetRates();
}

void TSimulatorWindow::OpenFromCommandLine(const QString& FileName)
{
    PauseSimulation(false, false);
    try {
        SystemThread->System()->LoadFromXML(FileNameOf(FileName));
        ForgetRates();
        MarkConservationReference();
    } catch (const std::exception& Error) {
        RunSimulation();
        ShowError(ErrorText(Error));
    }
}

void TSimulatorWindow::OnSaveClicked()
{
    PauseSimulation(false, false);
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty())
        return;
    SystemThread->System()->SaveToXML(FileNameOf(SaveDialog->selectedFiles().constFirst()), "GSystem");
}

QString AboutText()
{
    return QStringList{
        TSimulatorWindow::tr("Kelvara Gravitationssimulator"),
        TSimulatorWindow::tr("Version 0.1.0 auf Windows 64 Bit"),
        TSimulatorWindow::tr("Copyright (c) die Kelvara-Entwickler"),
        TSimulatorWindow::tr("Kontakt: Fehler und Wünsche bitte beim Kelvara-Projekt melden"),
    }.join(QStringLiteral("\r\n"));
}

void TSimulatorWindow::OnAboutClicked()
{
    QMessageBox Box(QMessageBox::Information, tr("Über Kelvara"), AboutText(), QMessageBox::Ok, this);
    Box.setObjectName(QStringLiteral("AboutBox"));
    Box.exec();
}

void TSimulatorWindow::OnSettingsClicked()
{
    SettingsWindow->show();
    SettingsWindow->raise();
    SettingsWindow->activateWindow();
}

void TSimulatorWindow::OnDataTableClicked()
{
    DataTableWindow->show();
    DataTableWindow->raise();
    DataTableWindow->activateWindow();
    // A table that was never shown had no size of its own, so its refreshes
    // wrote only the top row; now that it has one, every row on screen is
    // filled at once rather than at the next tick.
    FillTable(SystemThread, DataTableWindow->Table);
}

void TSimulatorWindow::OnRepaintTimer()
{
    if (!SettingsWindow || !DataTableWindow)
        return;
    ShowPauseInTitle();
    ShowDriverError();
    FeedConservationWorker();
    ViewBox->repaint();
}

void TSimulatorWindow::OnMeasureTimer()
{
    if (!SettingsWindow || !DataTableWindow)
        return;
    FillTable(SystemThread, DataTableWindow->Table);
    if (RatesForgotten) {
        // The time jumped since the last tick (a reset, a load, an undo):
        // the difference is no progress. The next tick measures again; until
        // then the last rates stay.
        RatesForgotten = false;
        LastElapsed = SystemThread->GetElapsedTime();
        PrevElapsed = LastElapsed;
        ShowPauseInTitle();
        return;
    }
    PrevElapsed = LastElapsed;
    LastElapsed = SystemThread->GetElapsedTime();
    BridgedTime = LastElapsed - PrevElapsed;
    const double TimeStep = SystemThread->GetTimeStep();
    CalcsPerSecond = TimeStep == 0.0 ? 0.0 : BridgedTime / TimeStep;
    if (ConstantTimePerSecond && CalcsPerSecond > 0.0)
        SystemThread->SetTimeStep(TargetTimePerSecond / CalcsPerSecond);
    ShowPauseInTitle();
}

void TSimulatorWindow::ShowDriverError()
{
    const std::string Error = SystemThread->LastError();
    if (Error.empty()) {
        // Run clears a failure; the same failure later is news again.
        ShownDriverError.clear();
        return;
    }
    if (Error == ShownDriverError)
        return;
    // Remembered first: the dialog's own event loop keeps the timers ticking.
    ShownDriverError = Error;
    ShowError(QString::fromStdString(Error));
}

void TSimulatorWindow::SetDiameterZoom(double Zoom)
{
    View.DiameterZoom = Zoom;
}

void TSimulatorWindow::SelectBody(std::int32_t Index, bool ResetPan)
{
    if (ResetPan) {
        View.OffsetX = 0;
        View.OffsetY = 0;
    }
    View.Selected = Index;
    ShowSelectionState();
}

void TSimulatorWindow::EndTimePerSecond()
{
    ConstantTimePerSecond = false;
}

void TSimulatorWindow::HoldTimePerSecond(double Target)
{
    TargetTimePerSecond = Target;
    ConstantTimePerSecond = true;
}

QStringList TSimulatorWindow::CurrentStatusLines()
{
    const TStatusSwitches Show = SettingsWindow->OverlaySwitches().Lines;
    QStringList Lines;
    {
        TStepLockGuard Lock(SystemThread);
        Lines = StatusLines(ReadStatusValues(SystemThread, View, CalcsPerSecond, BridgedTime), Show);
    }
    if (SettingsWindow->OverlaySwitches().Conservation)
        Lines << ConservationStatusLines();
    return Lines;
}

void TSimulatorWindow::MarkConservationReference()
{
    ++ConservationEpoch;
    ConservationReference.reset();
    ConservationCurrent.reset();
    LastConservationCopy.reset();
    // The reference is this moment's state; it is summed only once the
    // readout is shown, so the copy waits until then.
    TStepLockGuard Lock(SystemThread);
    ReferenceInput = TakeConservationInput(*SystemThread->System());
}

void TSimulatorWindow::ForgetRates()
{
    RatesForgotten = true;
}

void TSimulatorWindow::TakeConservationResult()
{
    const auto Latest = ConservationWorker.Latest();
    if (!Latest || Latest->Tag / 2 != ConservationEpoch)
        return;
    // Even tags are the reference point's copy, odd ones a later state.
    if (Latest->Tag % 2 == 0 && !ConservationReference)
        ConservationReference = Latest->Values;
    if (Latest->Tag % 2 == 1 || !ConservationCurrent)
        ConservationCurrent = Latest->Values;
}

void TSimulatorWindow::FeedConservationWorker()
{
    // Nothing is summed while the readout is off.
    if (!SettingsWindow->OverlaySwitches().Conservation || ConservationWorker.Busy())
        return;
    TakeConservationResult();
    if (!ConservationReference) {
        if (ReferenceInput && ConservationWorker.Submit(std::move(*ReferenceInput), ConservationEpoch * 2))
            ReferenceInput.reset();
        return;
    }
    constexpr auto Interval = std::chrono::seconds(1);
    const auto Now = std::chrono::steady_clock::now();
    if (LastConservationCopy && Now - *LastConservationCopy < Interval)
        return;
    TConservationInput Input;
    {
        TStepLockGuard Lock(SystemThread);
        Input = TakeConservationInput(*SystemThread->System());
    }
    if (ConservationWorker.Submit(std::move(Input), ConservationEpoch * 2 + 1))
        LastConservationCopy = Now;
}

QStringList TSimulatorWindow::ConservationStatusLines()
{
    TakeConservationResult();
    return ConservationLines(ConservationCurrent, ConservationReference);
}

void TSimulatorWindow::OnViewPaint(QPainter& Canvas)
{
    if (!SettingsWindow || !DataTableWindow || !SystemThread)
        return;
    QFont Font = Canvas.font();
    Font.setPointSize(PaintFontSize);
    Canvas.setFont(Font);
    const int LineHeight = Canvas.fontMetrics().height();
    const TOverlaySwitches Show = SettingsWindow->OverlaySwitches();
    const std::int32_t Width = ViewBox->width();
    const std::int32_t Height = ViewBox->height();
    TPicture Picture;
    QStringList Lines;
    {
        // One lock from the centre's body to the details lines: the picture
        // shows one moment, and the selected index cannot change meaning in
        // between. The drawing itself runs after the driver has its lock back.
        TStepLockGuard Lock(SystemThread);
        Picture = TakePicture(*SystemThread->System(), Width, Height, View, Show.Names);
        Lines = StatusLines(ReadStatusValues(SystemThread, View, CalcsPerSecond, BridgedTime), Show.Lines);
        if (Show.Trails)
            SystemThread->Trails().TakeCopy(SystemThread->System()->Objects, TrailCopy);
    }
    // Merges can move the selected index past the end of the list; the
    // picture has just checked it under the lock.
    SettingsWindow->DeleteButton->setEnabled(Picture.HasMarker);
    if (Show.Conservation)
        Lines << ConservationStatusLines();
    DrawPicture(Canvas, Width, Height, Picture, Show.Trails ? &TrailCopy : nullptr);
    DrawStatusLines(Canvas, Lines, LineHeight);
    if (MouseIsDown && SettingsWindow->ThrowInMode())
        DrawThrowArrow(Canvas, QPoint(MouseX, MouseY), ThrowPointer);
}

void TSimulatorWindow::OnViewMouseDown(Qt::MouseButton, Qt::KeyboardModifiers, std::int32_t X, std::int32_t Y)
{
    MouseIsDown = true;
    ClickPending = true;
    MouseX = X;
    MouseY = Y;
    ThrowPointer = QPoint(X, Y);
}

void TSimulatorWindow::OnViewMouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers, std::int32_t X, std::int32_t Y)
{
    if (!MouseIsDown)
        return;
    if (Buttons == Qt::NoButton) {
        // The release went elsewhere (a dialog opened during the drag, the
        // window lost the focus): the drag is over, and it was no click.
        MouseIsDown = false;
        ClickPending = false;
        return;
    }
    if (SettingsWindow->ThrowInMode()) {
        // Throwing: the press point stays, only the arrow follows the pointer.
        ThrowPointer = QPoint(X, Y);
        return;
    }
    ClickPending = false;
    View.OffsetX = SaturatedSum(View.OffsetX, std::int64_t{X} - MouseX);
    View.OffsetY = SaturatedSum(View.OffsetY, std::int64_t{Y} - MouseY);
    MouseX = X;
    MouseY = Y;
}

void TSimulatorWindow::OnViewMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, std::int32_t X, std::int32_t Y)
{
    MouseIsDown = false;
    const std::int32_t Width = ViewBox->width();
    const std::int32_t Height = ViewBox->height();
    if (SettingsWindow->ThrowInMode()) {
        // The texts are read before the record exists, so a refused number leaks nothing.
        const TBodyEditorTexts Texts = SettingsWindow->BodyEditorTexts();
        const std::string Name = Texts.Name.toStdString();
        // A mass of 0 is refused by the system below, with its own message.
        const double Mass = StrToFloat(Texts.Mass);
        const double Diameter = StrToFloat(Texts.Diameter);
        const PMasseObjekt Body = NewObject();
        Body->Name = Name;
        Body->Mass = Mass;
        Body->Diameter = Diameter;
        Body->Color = 0xFFFFFF;
        // The state to go back to is the one the body joins, so both
        // happen under one hold of the lock.
        TBodySnapshot Before;
        bool Added = false;
        {
            TStepLockGuard Lock(SystemThread);
            Before = SnapshotWithTime(SystemThread);
            Added = ThrowInBody(*SystemThread->System(), SystemThread->Trails(), View, Width, Height, MouseX, MouseY,
                                X, Y, Body);
        }
        if (Added)
            RecordUndoStep(std::move(Before));
        else
            ShowMessage(tr("Neue Masse konnte nicht hinzugefügt werden!"));
        return;
    }
    if (!ClickPending)
        return;
    bool Selected = false;
    std::string Name;
    double Mass = 0.0;
    double Diameter = 0.0;
    {
        TStepLockGuard Lock(SystemThread);
        SelectNearest(SystemThread, View, Width, Height, X, Y);
        const TGSystem& System = *SystemThread->System();
        Selected = HasSelection(System, View);
        if (Selected) {
            const TMasseObjekt& Body = *System.GetObject(View.Selected);
            Name = Body.Name;
            Mass = Body.Mass;
            Diameter = Body.Diameter;
        }
    }
    if (Selected)
        SettingsWindow->LoadBodyIntoEditor({QString::fromStdString(Name), FormatGeneralLocale(Mass),
                                   FormatGeneralLocale(Diameter)});
    ShowSelectionState();
}

void TSimulatorWindow::OnViewWheelDown(Qt::KeyboardModifiers, QPoint, bool&)
{
    View.OffsetX = RoundToInt32(View.OffsetX * WheelFactor);
    View.OffsetY = RoundToInt32(View.OffsetY * WheelFactor);
    View.Scale = View.Scale * WheelFactor;
}

void TSimulatorWindow::OnViewWheelUp(Qt::KeyboardModifiers, QPoint, bool&)
{
    View.OffsetX = RoundToInt32(View.OffsetX / WheelFactor);
    View.OffsetY = RoundToInt32(View.OffsetY / WheelFactor);
    View.Scale = View.Scale / WheelFactor;
}

void TSimulatorWindow::FitToView()
{
    // Clear of the status lines at the top and of the names, which hang to
    // the right of and below their bodies.
    QFont Font = ViewBox->font();
    Font.setPointSize(PaintFontSize);
    const int LineHeight = QFontMetrics(Font).height();
    TFitMargins Margins;
    Margins.Top += static_cast<std::int32_t>(CurrentStatusLines().size()) * LineHeight;
    if (SettingsWindow->OverlaySwitches().Names) {
        Margins.Right += NameAllowance;
        Margins.Bottom += LineHeight;
    }
    TStepLockGuard Lock(SystemThread);
    FitView(*SystemThread->System(), View, ViewBox->width(), ViewBox->height(), Margins);
}

void TSimulatorWindow::ZoomIn()
{
    bool Handled = false;
    OnViewWheelUp(Qt::NoModifier, QPoint(), Handled);
}

void TSimulatorWindow::ZoomOut()
{
    bool Handled = false;
    OnViewWheelDown(Qt::NoModifier, QPoint(), Handled);
}

void TSimulatorWindow::Pan(std::int32_t DX, std::int32_t DY)
{
    View.OffsetX = SaturatedSum(View.OffsetX, DX);
    View.OffsetY = SaturatedSum(View.OffsetY, DY);
}

void TSimulatorWindow::RunOrPause()
{
    if (PauseCommanded || !SystemThread->LastError().empty())
        OnRunClicked();
    else
        OnPauseClicked();
}

void TSimulatorWindow::LeaveThrowInMode()
{
    if (SettingsWindow && SettingsWindow->ThrowInMode())
        SettingsWindow->ThrowInButton->click();
}

void TSimulatorWindow::DeleteSelectedBody()
{
    TBodySnapshot Before;
    {
        TStepLockGuard Lock(SystemThread);
        TGSystem& System = *SystemThread->System();
        if (!HasSelection(System, View))
            return;
        Before = SnapshotWithTime(SystemThread);
        const PMasseObjekt Body = System.GetObject(View.Selected);
        System.Objects.Delete(View.Selected);
        FreeObject(Body);
        // Before any new record can take the freed address and its trail.
        SystemThread->Trails().Follow(System.Objects);
    }
    RecordUndoStep(std::move(Before));
    View.Selected = -1;
    if (SettingsWindow)
        SettingsWindow->ForgetEditedBody();
    ShowSelectionState();
}

void TSimulatorWindow::RecordUndoStep()
{
    TBodySnapshot Before;
    {
        TStepLockGuard Lock(SystemThread);
        Before = SnapshotWithTime(SystemThread);
    }
    RecordUndoStep(std::move(Before));
}

TBodySnapshot TSimulatorWindow::UndoSnapshot() const
{
    return SnapshotWithTime(SystemThread);
}

void TSimulatorWindow::RecordUndoStep(TBodySnapshot Before)
{
    UndoHistory.Record(std::move(Before));
    // What a person does to the bodies is not the simulation's doing: the
    // conservation readout measures its change from here on (a deleted body
    // would otherwise read as a merge, a thrown-in one as lost energy).
    MarkConservationReference();
}

void TSimulatorWindow::Undo()
{
    TakeHistoryStep(&TUndoHistory::CanUndo, &TUndoHistory::Undo);
}

void TSimulatorWindow::Redo()
{
    TakeHistoryStep(&TUndoHistory::CanRedo, &TUndoHistory::Redo);
}

void TSimulatorWindow::TakeHistoryStep(bool (TUndoHistory::*Can)() const, bool (TUndoHistory::*Step)(TGSystem&, double&))
{
    if (!(UndoHistory.*Can)())
        return;
    PauseSimulation(false, false);
    {
        TStepLockGuard Lock(SystemThread);
        double Time = SystemThread->GetElapsedTime();
        (UndoHistory.*Step)(*SystemThread->System(), Time);
        SystemThread->SetElapsedTime(Time);
    }
    ForgetRates();
    MarkConservationReference();
    ShowSelectionState();
}

void TSimulatorWindow::ShowSelectionState()
{
    if (!SettingsWindow || !SystemThread)
        return;
    bool Selected = false;
    {
        TStepLockGuard Lock(SystemThread);
        Selected = HasSelection(*SystemThread->System(), View);
    }
    SettingsWindow->DeleteButton->setEnabled(Selected);
}

void TSimulatorWindow::ShowTrails(bool On)
{
    {
        TStepLockGuard Lock(SystemThread);
        SystemThread->Trails().SetRecording(On);
    }
    if (!On)
        TrailCopy = TTrailCopy{};
}
