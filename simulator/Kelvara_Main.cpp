#include "Kelvara_Main.h"

#include "ConservationLines.h"
#include "DefaultScenario.h"
#include "DrawSystem.h"
#include "ExampleScenarios.h"
#include "FitView.h"
#include "KelvaraApplication.h"
#include "Kelvara_Control.h"
#include "Kelvara_Table.h"
#include "NumberFormat.h"
#include "NumberParse.h"
#include "PaintBox.h"
#include "Picking.h"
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

TForm1* Form1 = nullptr;

namespace {

constexpr int RepaintInterval = 100;   // ms, Timer1
constexpr int MeasureInterval = 1000;  // ms, Timer2; the rates are per tick, so per second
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

TForm1::TForm1(QWidget* Parent)
    : QWidget(Parent)
{
    CreateComponents();
    FormCreate();
    Form1 = this;
}

TForm1::~TForm1()
{
    FormDestroy();
    if (Form1 == this)
        Form1 = nullptr;
}

void TForm1::CreateComponents()
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(WindowCaption);
    setWindowIcon(KelvaraWindowIcon());
    move(408, 128);
    resize(640, 480);

    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(ButtonSize);
    auto* Toolbar = new QHBoxLayout(Panel1);
    Toolbar->setContentsMargins(0, 0, 0, 0);
    Toolbar->setSpacing(0);
    Layout->addWidget(Panel1);

    // Left to right as the user sees them; BitBtn8 (about) comes last.
    struct TToolbarEntry {
        QPushButton** Button;
        const char* Name;
        TToolbarPicture Picture;
        const char* AccessibleName;
        void (TForm1::*Click)();
    };
    const TToolbarEntry Buttons[] = {
        {&BitBtn1, "BitBtn1", TToolbarPicture::Play, QT_TR_NOOP("Start"), &TForm1::BitBtn1Click},
        {&BitBtn2, "BitBtn2", TToolbarPicture::Pause, QT_TR_NOOP("Pause"), &TForm1::BitBtn2Click},
        {&BitBtn3, "BitBtn3", TToolbarPicture::Stop, QT_TR_NOOP("Zurücksetzen"), &TForm1::BitBtn3Click},
        {&BitBtn4, "BitBtn4", TToolbarPicture::Rewind, QT_TR_NOOP("Langsamer"), &TForm1::BitBtn4Click},
        {&BitBtn5, "BitBtn5", TToolbarPicture::FastForward, QT_TR_NOOP("Schneller"), &TForm1::BitBtn5Click},
        {&BitBtn6, "BitBtn6", TToolbarPicture::OpenFolder, QT_TR_NOOP("Öffnen"), &TForm1::BitBtn6Click},
        {&BitBtn7, "BitBtn7", TToolbarPicture::Floppy, QT_TR_NOOP("Speichern"), &TForm1::BitBtn7Click},
        {&BitBtn9, "BitBtn9", TToolbarPicture::Gear, QT_TR_NOOP("Einstellungen"), &TForm1::BitBtn9Click},
        {&BitBtn10, "BitBtn10", TToolbarPicture::Table, QT_TR_NOOP("Datentabelle"), &TForm1::BitBtn10Click},
        {&BitBtn8, "BitBtn8", TToolbarPicture::About, QT_TR_NOOP("Info"), &TForm1::BitBtn8Click},
    };
    for (const TToolbarEntry& Entry : Buttons) {
        auto* Button = new QPushButton(Panel1);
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

    PaintBox1 = new TPaintBox(this);
    PaintBox1->setObjectName(QStringLiteral("PaintBox1"));
    Layout->addWidget(PaintBox1, 1);
    ConnectHandler(PaintBox1, &TPaintBox::OnPaint, this, &TForm1::PaintBox1Paint);
    ConnectHandler(PaintBox1, &TPaintBox::OnMouseDown, this, &TForm1::PaintBox1MouseDown);
    ConnectHandler(PaintBox1, &TPaintBox::OnMouseMove, this, &TForm1::PaintBox1MouseMove);
    ConnectHandler(PaintBox1, &TPaintBox::OnMouseUp, this, &TForm1::PaintBox1MouseUp);
    ConnectHandler(PaintBox1, &TPaintBox::OnMouseWheelDown, this, &TForm1::PaintBox1MouseWheelDown);
    ConnectHandler(PaintBox1, &TPaintBox::OnMouseWheelUp, this, &TForm1::PaintBox1MouseWheelUp);
    CreateShortcuts();

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(RepaintInterval);
    ConnectHandler(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    Timer2 = new QTimer(this);
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer2->setInterval(MeasureInterval);
    ConnectHandler(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);

    // Open does not insist that the file exists; save replaces without asking.
    const QString FileFilter = tr("GSystem-XML-File (*.xgs)");
    OpenDialog1 = new QFileDialog(this, tr("Szenario öffnen"), QString(), FileFilter);
    OpenDialog1->setObjectName(QStringLiteral("OpenDialog1"));
    OpenDialog1->setAcceptMode(QFileDialog::AcceptOpen);
    OpenDialog1->setFileMode(QFileDialog::AnyFile);
    OpenDialog1->setDefaultSuffix(QStringLiteral("xgs"));
    // Until the user opens a file elsewhere, the dialog shows the examples;
    // afterwards it stays where the user went.
    const std::filesystem::path Examples = ExampleFolder();
    if (!Examples.empty())
        OpenDialog1->setDirectory(QFile::decodeName(QByteArray::fromStdString(Examples.string())));
    SaveDialog1 = new QFileDialog(this, tr("Szenario speichern"), QString(), FileFilter);
    SaveDialog1->setObjectName(QStringLiteral("SaveDialog1"));
    SaveDialog1->setAcceptMode(QFileDialog::AcceptSave);
    SaveDialog1->setFileMode(QFileDialog::AnyFile);
    SaveDialog1->setOption(QFileDialog::DontConfirmOverwrite);
    SaveDialog1->setDefaultSuffix(QStringLiteral("xgs"));
}

void TForm1::CreateShortcuts()
{
    // Window-wide, so they work wherever the focus is in this window; each
    // runs the same handler as its button.
    struct TKey {
        QKeySequence Keys;
        void (TForm1::*Command)();
    };
    const TKey Keys[] = {
        {QKeySequence(Qt::Key_Space), &TForm1::RunOrPause},
        {QKeySequence(Qt::Key_R), &TForm1::BitBtn3Click},
        {QKeySequence(Qt::CTRL | Qt::Key_O), &TForm1::BitBtn6Click},
        {QKeySequence(Qt::CTRL | Qt::Key_S), &TForm1::BitBtn7Click},
        {QKeySequence(Qt::Key_Plus), &TForm1::BitBtn5Click},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), &TForm1::BitBtn5Click},
        {QKeySequence(Qt::Key_Minus), &TForm1::BitBtn4Click},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), &TForm1::BitBtn4Click},
        {QKeySequence(Qt::Key_PageUp), &TForm1::ZoomIn},
        {QKeySequence(Qt::Key_PageDown), &TForm1::ZoomOut},
        {QKeySequence(Qt::Key_F), &TForm1::FitToView},
        {QKeySequence(Qt::Key_Delete), &TForm1::DeleteSelectedBody},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), &TForm1::Undo},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), &TForm1::Redo},
        {QKeySequence(Qt::Key_Escape), &TForm1::LeaveThrowInMode},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), &TForm1::FormClose},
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

void TForm1::FormCreate()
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
    SystemThread = new TGSystemThread(false, 0, LoadDefaultScenario());
    // The timers tick from the first turn of the event loop on, when the
    // settings and table windows exist.
    Timer1->start();
    Timer2->start();
}

void TForm1::FormDestroy()
{
    Timer1->stop();
    Timer2->stop();
    if (SystemThread) {
        // A parked driver has to be awake to see the request and end.
        SystemThread->Run();
        SystemThread->Terminate();
        SystemThread = nullptr;
    }
}

void TForm1::closeEvent(QCloseEvent* Event)
{
    // Closing the main window ends the program, even with other windows open.
    Event->accept();
    QCoreApplication::quit();
}

void TForm1::FormClose()
{
    close();
}

void TForm1::PauseSimulation(bool Restore, bool ResetTime)
{
    SystemThread->Pause(Restore, ResetTime);
    PauseCommanded = true;
    ShowPauseInTitle();
}

void TForm1::RunSimulation()
{
    SystemThread->Run();
    PauseCommanded = false;
    ShowPauseInTitle();
}

void TForm1::ShowPauseInTitle()
{
    // The window is the only one that pauses and runs the driver; besides
    // that, the driver parks by itself after a failed step, until the next run.
    const bool Parked = PauseCommanded || !SystemThread->LastError().empty();
    const QString Title = Parked ? tr("Kelvara (pausiert)") : WindowCaption;
    if (windowTitle() != Title)
        setWindowTitle(Title);
}

void TForm1::BitBtn1Click()
{
    RunSimulation();
}

void TForm1::BitBtn2Click()
{
    PauseSimulation(false, false);
}

void TForm1::BitBtn3Click()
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

void TForm1::BitBtn4Click()
{
    if (ConstantTimePerSecond && CalcsPerSecond > 0.0)
        TargetTimePerSecond = TargetTimePerSecond * StepFactor;
    else
        SystemThread->SetTimeStep(SystemThread->GetTimeStep() * StepFactor);
}

void TForm1::BitBtn5Click()
{
    if (ConstantTimePerSecond && CalcsPerSecond > 0.0)
        TargetTimePerSecond = TargetTimePerSecond / StepFactor;
    else
        SystemThread->SetTimeStep(SystemThread->GetTimeStep() / StepFactor);
}

void TForm1::BitBtn6Click()
{
    PauseSimulation(false, false);
    if (OpenDialog1->exec() != QDialog::Accepted || OpenDialog1->selectedFiles().isEmpty())
        return;
    // Recorded only once the file has loaded: a file that cannot be read
    // changes nothing, the redo steps included.
    TBodySnapshot Before = SnapshotWithTime(SystemThread);
    SystemThread->System()->LoadFromXML(FileNameOf(OpenDialog1->selectedFiles().constFirst()));
    RecordUndoStep(std::move(Before));
    ForgetRates();
}

void TForm1::OpenFromCommandLine(const QString& FileName)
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

void TForm1::BitBtn7Click()
{
    PauseSimulation(false, false);
    if (SaveDialog1->exec() != QDialog::Accepted || SaveDialog1->selectedFiles().isEmpty())
        return;
    SystemThread->System()->SaveToXML(FileNameOf(SaveDialog1->selectedFiles().constFirst()), "GSystem");
}

QString AboutText()
{
    return QStringList{
        TForm1::tr("Kelvara Gravitationssimulator"),
        TForm1::tr("Version 0.1.0 auf Windows 64 Bit"),
        TForm1::tr("Copyright (c) die Kelvara-Entwickler"),
        TForm1::tr("Kontakt: Fehler und Wünsche bitte beim Kelvara-Projekt melden"),
    }.join(QStringLiteral("\r\n"));
}

void TForm1::BitBtn8Click()
{
    QMessageBox Box(QMessageBox::Information, tr("Über Kelvara"), AboutText(), QMessageBox::Ok, this);
    Box.setObjectName(QStringLiteral("AboutBox"));
    Box.exec();
}

void TForm1::BitBtn9Click()
{
    Form2->show();
    Form2->raise();
    Form2->activateWindow();
}

void TForm1::BitBtn10Click()
{
    Form3->show();
    Form3->raise();
    Form3->activateWindow();
    // A table that was never shown had no size of its own, so its refreshes
    // wrote only the top row; now that it has one, every row on screen is
    // filled at once rather than at the next tick.
    FillTable(SystemThread, Form3->StringGrid1);
}

void TForm1::Timer1Timer()
{
    if (!Form2 || !Form3)
        return;
    ShowPauseInTitle();
    ShowDriverError();
    FeedConservationWorker();
    PaintBox1->repaint();
}

void TForm1::Timer2Timer()
{
    if (!Form2 || !Form3)
        return;
    FillTable(SystemThread, Form3->StringGrid1);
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

void TForm1::ShowDriverError()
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

void TForm1::SetDiameterZoom(double Zoom)
{
    View.DiameterZoom = Zoom;
}

void TForm1::SelectBody(std::int32_t Index, bool ResetPan)
{
    if (ResetPan) {
        View.OffsetX = 0;
        View.OffsetY = 0;
    }
    View.Selected = Index;
    ShowSelectionState();
}

void TForm1::EndTimePerSecond()
{
    ConstantTimePerSecond = false;
}

void TForm1::HoldTimePerSecond(double Target)
{
    TargetTimePerSecond = Target;
    ConstantTimePerSecond = true;
}

QStringList TForm1::CurrentStatusLines()
{
    const TStatusSwitches Show = Form2->OverlaySwitches().Lines;
    QStringList Lines;
    {
        TStepLockGuard Lock(SystemThread);
        Lines = StatusLines(ReadStatusValues(SystemThread, View, CalcsPerSecond, BridgedTime), Show);
    }
    if (Form2->OverlaySwitches().Conservation)
        Lines << ConservationStatusLines();
    return Lines;
}

void TForm1::MarkConservationReference()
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

void TForm1::ForgetRates()
{
    RatesForgotten = true;
}

void TForm1::TakeConservationResult()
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

void TForm1::FeedConservationWorker()
{
    // Nothing is summed while the readout is off.
    if (!Form2->OverlaySwitches().Conservation || ConservationWorker.Busy())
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

QStringList TForm1::ConservationStatusLines()
{
    TakeConservationResult();
    return ConservationLines(ConservationCurrent, ConservationReference);
}

void TForm1::PaintBox1Paint(QPainter& Canvas)
{
    if (!Form2 || !Form3 || !SystemThread)
        return;
    QFont Font = Canvas.font();
    Font.setPointSize(PaintFontSize);
    Canvas.setFont(Font);
    const int LineHeight = Canvas.fontMetrics().height();
    const TOverlaySwitches Show = Form2->OverlaySwitches();
    const std::int32_t Width = PaintBox1->width();
    const std::int32_t Height = PaintBox1->height();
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
    Form2->Button5->setEnabled(Picture.HasMarker);
    if (Show.Conservation)
        Lines << ConservationStatusLines();
    DrawPicture(Canvas, Width, Height, Picture, Show.Trails ? &TrailCopy : nullptr);
    DrawStatusLines(Canvas, Lines, LineHeight);
    if (MouseIsDown && Form2->ThrowInMode())
        DrawThrowArrow(Canvas, QPoint(MouseX, MouseY), ThrowPointer);
}

void TForm1::PaintBox1MouseDown(Qt::MouseButton, Qt::KeyboardModifiers, std::int32_t X, std::int32_t Y)
{
    MouseIsDown = true;
    ClickPending = true;
    MouseX = X;
    MouseY = Y;
    ThrowPointer = QPoint(X, Y);
}

void TForm1::PaintBox1MouseMove(Qt::MouseButtons Buttons, Qt::KeyboardModifiers, std::int32_t X, std::int32_t Y)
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
    if (Form2->ThrowInMode()) {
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

void TForm1::PaintBox1MouseUp(Qt::MouseButton, Qt::KeyboardModifiers, std::int32_t X, std::int32_t Y)
{
    MouseIsDown = false;
    const std::int32_t Width = PaintBox1->width();
    const std::int32_t Height = PaintBox1->height();
    if (Form2->ThrowInMode()) {
        // The texts are read before the record exists, so a refused number leaks nothing.
        const TBodyEditorTexts Texts = Form2->BodyEditorTexts();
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
        Form2->LoadBodyIntoEditor({QString::fromStdString(Name), FormatGeneralLocale(Mass),
                                   FormatGeneralLocale(Diameter)});
    ShowSelectionState();
}

void TForm1::PaintBox1MouseWheelDown(Qt::KeyboardModifiers, QPoint, bool&)
{
    View.OffsetX = RoundToInt32(View.OffsetX * WheelFactor);
    View.OffsetY = RoundToInt32(View.OffsetY * WheelFactor);
    View.Scale = View.Scale * WheelFactor;
}

void TForm1::PaintBox1MouseWheelUp(Qt::KeyboardModifiers, QPoint, bool&)
{
    View.OffsetX = RoundToInt32(View.OffsetX / WheelFactor);
    View.OffsetY = RoundToInt32(View.OffsetY / WheelFactor);
    View.Scale = View.Scale / WheelFactor;
}

void TForm1::FitToView()
{
    // Clear of the status lines at the top and of the names, which hang to
    // the right of and below their bodies.
    QFont Font = PaintBox1->font();
    Font.setPointSize(PaintFontSize);
    const int LineHeight = QFontMetrics(Font).height();
    TFitMargins Margins;
    Margins.Top += static_cast<std::int32_t>(CurrentStatusLines().size()) * LineHeight;
    if (Form2->OverlaySwitches().Names) {
        Margins.Right += NameAllowance;
        Margins.Bottom += LineHeight;
    }
    TStepLockGuard Lock(SystemThread);
    FitView(*SystemThread->System(), View, PaintBox1->width(), PaintBox1->height(), Margins);
}

void TForm1::ZoomIn()
{
    bool Handled = false;
    PaintBox1MouseWheelUp(Qt::NoModifier, QPoint(), Handled);
}

void TForm1::ZoomOut()
{
    bool Handled = false;
    PaintBox1MouseWheelDown(Qt::NoModifier, QPoint(), Handled);
}

void TForm1::Pan(std::int32_t DX, std::int32_t DY)
{
    View.OffsetX = SaturatedSum(View.OffsetX, DX);
    View.OffsetY = SaturatedSum(View.OffsetY, DY);
}

void TForm1::RunOrPause()
{
    if (PauseCommanded || !SystemThread->LastError().empty())
        BitBtn1Click();
    else
        BitBtn2Click();
}

void TForm1::LeaveThrowInMode()
{
    if (Form2 && Form2->ThrowInMode())
        Form2->ToggleBox1->click();
}

void TForm1::DeleteSelectedBody()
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
    if (Form2)
        Form2->ForgetEditedBody();
    ShowSelectionState();
}

void TForm1::RecordUndoStep()
{
    TBodySnapshot Before;
    {
        TStepLockGuard Lock(SystemThread);
        Before = SnapshotWithTime(SystemThread);
    }
    RecordUndoStep(std::move(Before));
}

TBodySnapshot TForm1::UndoSnapshot() const
{
    return SnapshotWithTime(SystemThread);
}

void TForm1::RecordUndoStep(TBodySnapshot Before)
{
    UndoHistory.Record(std::move(Before));
    // What a person does to the bodies is not the simulation's doing: the
    // conservation readout measures its change from here on (a deleted body
    // would otherwise read as a merge, a thrown-in one as lost energy).
    MarkConservationReference();
}

void TForm1::Undo()
{
    TakeHistoryStep(&TUndoHistory::CanUndo, &TUndoHistory::Undo);
}

void TForm1::Redo()
{
    TakeHistoryStep(&TUndoHistory::CanRedo, &TUndoHistory::Redo);
}

void TForm1::TakeHistoryStep(bool (TUndoHistory::*Can)() const, bool (TUndoHistory::*Step)(TGSystem&, double&))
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

void TForm1::ShowSelectionState()
{
    if (!Form2 || !SystemThread)
        return;
    bool Selected = false;
    {
        TStepLockGuard Lock(SystemThread);
        Selected = HasSelection(*SystemThread->System(), View);
    }
    Form2->Button5->setEnabled(Selected);
}

void TForm1::ShowTrails(bool On)
{
    {
        TStepLockGuard Lock(SystemThread);
        SystemThread->Trails().SetRecording(On);
    }
    if (!On)
        TrailCopy = TTrailCopy{};
}
