#include "simulator/SimulatorWindow.h"

#include "simulator/DrawSystem.h"
#include "files/ExampleScenarios.h"
#include "simulator/FitView.h"
#include "gui/KelvaraApplication.h"
#include "simulator/PaintBox.h"
#include "simulator/Simulation.h"
#include "simulator/EnergyChartWindow.h"
#include "simulator/KeyHelpWindow.h"
#include "simulator/NumberParse.h"
#include "gui/ToolbarIcons.h"
#include "simulator/ViewPicture.h"
#include "simulator/ViewRecording.h"
#include "video/VideoEncoder.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <limits>

namespace {

constexpr int RepaintInterval = 100;  // ms, RepaintTimer
constexpr int MeasureInterval = 1000; // ms, MeasureTimer; the rates are per tick, so per second
constexpr int ButtonSize = 32;
constexpr std::int32_t PanStep = 40; // pixels per arrow key press
constexpr int PaintFontSize = 8;     // points

const QString WindowCaption = QStringLiteral("Kelvara");

std::string FileNameOf(const QString& Path)
{
    return QFile::encodeName(Path).toStdString();
}

} // namespace

TSimulatorWindow::TSimulatorWindow(TSimulation& Simulation, QWidget* Settings, QWidget* DataTable, QWidget* Parent)
    : QWidget(Parent)
    , Simulation(Simulation)
    , Settings(Settings)
    , DataTable(DataTable)
{
    CreateComponents();
    ConnectSimulation();
    // The timers tick from the first turn of the event loop on.
    RepaintTimer->start();
    MeasureTimer->start();
}

TSimulatorWindow::~TSimulatorWindow()
{
    RepaintTimer->stop();
    MeasureTimer->stop();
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
        {&SlowerButton, "BitBtn4", TToolbarPicture::Rewind, QT_TR_NOOP("Langsamer"),
         &TSimulatorWindow::OnSlowerClicked},
        {&FasterButton, "BitBtn5", TToolbarPicture::FastForward, QT_TR_NOOP("Schneller"),
         &TSimulatorWindow::OnFasterClicked},
        {&OpenButton, "BitBtn6", TToolbarPicture::OpenFolder, QT_TR_NOOP("Öffnen"), &TSimulatorWindow::OnOpenClicked},
        {&SaveButton, "BitBtn7", TToolbarPicture::Floppy, QT_TR_NOOP("Speichern"), &TSimulatorWindow::OnSaveClicked},
        {&SettingsButton, "BitBtn9", TToolbarPicture::Gear, QT_TR_NOOP("Einstellungen"),
         &TSimulatorWindow::OnSettingsClicked},
        {&DataTableButton, "BitBtn10", TToolbarPicture::Table, QT_TR_NOOP("Datentabelle"),
         &TSimulatorWindow::OnDataTableClicked},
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
    // Not the examples' folder, which an installed program cannot write.
    SaveDialog->setDirectory(QDir::homePath());
}

void TSimulatorWindow::CreateShortcuts()
{
    Recording = new TViewRecording([this](QSize Size) { return ViewImage(Size); }, this);
    KeyHelp = new TKeyHelpWindow(this);
    EnergyChart = new TEnergyChartWindow(Simulation, this);
    // Window-wide, so they work wherever the focus is in this window; each
    // runs the same handler as its button.
    struct TKey {
        QKeySequence Keys;
        std::function<void()> Command;
    };
    const TKey Keys[] = {
        {QKeySequence(Qt::Key_Space), [this] { Simulation.RunOrPause(); }},
        {QKeySequence(Qt::Key_R), [this] { OnResetClicked(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_O), [this] { OnOpenClicked(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_S), [this] { OnSaveClicked(); }},
        {QKeySequence(Qt::Key_Plus), [this] { OnFasterClicked(); }},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Plus), [this] { OnFasterClicked(); }},
        {QKeySequence(Qt::Key_Minus), [this] { OnSlowerClicked(); }},
        {QKeySequence(Qt::KeypadModifier | Qt::Key_Minus), [this] { OnSlowerClicked(); }},
        {QKeySequence(Qt::Key_PageUp), [this] { ZoomIn(); }},
        {QKeySequence(Qt::Key_PageDown), [this] { ZoomOut(); }},
        {QKeySequence(Qt::Key_F), [this] { FitToView(); }},
        {QKeySequence(Qt::Key_C), [this] { CentreView(); }},
        {QKeySequence(Qt::Key_P), [this] { AskForPicture(false); }},
        {QKeySequence(Qt::SHIFT | Qt::Key_P), [this] { AskForPicture(true); }},
        {QKeySequence(Qt::Key_V), [this] { AskForRecording(); }},
        {QKeySequence(Qt::Key_F1), [this] { ShowWindow(KeyHelp); }},
        {QKeySequence(Qt::Key_E), [this] { ShowWindow(EnergyChart); }},
        {QKeySequence(Qt::Key_Delete), [this] { Simulation.DeleteSelectedBody(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), [this] { Simulation.Undo(); }},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), [this] { Simulation.Redo(); }},
        {QKeySequence(Qt::Key_Escape), [this] { Simulation.LeaveThrowInMode(); }},
        {QKeySequence(Qt::CTRL | Qt::Key_Q), [this] { FormClose(); }},
    };
    for (const TKey& Key : Keys) {
        auto* Shortcut = new QShortcut(Key.Keys, this);
        Shortcut->setContext(Qt::WindowShortcut);
        connect(Shortcut, &QShortcut::activated, this, [Command = Key.Command] { RunHandler(Command); });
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

void TSimulatorWindow::ConnectSimulation()
{
    connect(&Simulation, &TSimulation::PausedChanged, this, &TSimulatorWindow::ShowPauseInTitle);
    // A scenario just loaded is fitted to where its bodies will go.
    connect(&Simulation, &TSimulation::FitRequested, this, &TSimulatorWindow::FitToMotion);
    connect(&Simulation, &TSimulation::ThreadCountChanged, ViewBox, qOverload<>(&QWidget::update));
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

void TSimulatorWindow::ShowPauseInTitle()
{
    const QString Title = Simulation.Parked() ? tr("Kelvara (pausiert)") : WindowCaption;
    if (windowTitle() != Title)
        setWindowTitle(Title);
}

void TSimulatorWindow::OnRunClicked()
{
    Simulation.Run();
}

void TSimulatorWindow::OnPauseClicked()
{
    Simulation.Pause();
}

void TSimulatorWindow::OnResetClicked()
{
    Simulation.Reset();
}

void TSimulatorWindow::OnSlowerClicked()
{
    Simulation.Slower();
}

void TSimulatorWindow::OnFasterClicked()
{
    Simulation.Faster();
}

void TSimulatorWindow::OnOpenClicked()
{
    Simulation.Pause();
    if (OpenDialog->exec() != QDialog::Accepted || OpenDialog->selectedFiles().isEmpty())
        return;
    Simulation.OpenScenario(FileNameOf(OpenDialog->selectedFiles().constFirst()));
}

void TSimulatorWindow::OpenFromCommandLine(const QString& FileName)
{
    // The same command as the open button, so the default scenario it
    // replaces is an undo step away, as after any other open.
    // A file that cannot be read leaves the driver paused, as the open
    // button does: the person sees the error, not a scenario they did not ask for.
    try {
        Simulation.OpenScenario(FileNameOf(FileName));
    } catch (const std::exception& Error) {
        ShowError(ErrorText(Error));
    }
}

void TSimulatorWindow::OnSaveClicked()
{
    Simulation.Pause();
    if (SaveDialog->exec() != QDialog::Accepted || SaveDialog->selectedFiles().isEmpty())
        return;
    Simulation.SaveScenario(FileNameOf(SaveDialog->selectedFiles().constFirst()));
}

QString AboutText()
{
    return QStringList{
        TSimulatorWindow::tr("Kelvara Gravitationssimulator"),
        TSimulatorWindow::tr("Version 0.1.0 auf Windows 64 Bit"),
        TSimulatorWindow::tr("Copyright (c) die Kelvara-Entwickler"),
        TSimulatorWindow::tr("Kontakt: Fehler und Wünsche bitte beim Kelvara-Projekt melden"),
    }
        .join(QStringLiteral("\r\n"));
}

void TSimulatorWindow::OnAboutClicked()
{
    QMessageBox Box(QMessageBox::Information, tr("Über Kelvara"), AboutText(), QMessageBox::Ok, this);
    Box.setObjectName(QStringLiteral("AboutBox"));
    Box.exec();
}

void TSimulatorWindow::ShowWindow(QWidget* Window)
{
    if (!Window)
        return;
    Window->show();
    Window->raise();
    Window->activateWindow();
}

void TSimulatorWindow::OnSettingsClicked()
{
    ShowWindow(Settings);
}

void TSimulatorWindow::OnDataTableClicked()
{
    // The table fills its rows on screen as it is shown.
    ShowWindow(DataTable);
}

void TSimulatorWindow::OnRepaintTimer()
{
    ShowPauseInTitle();
    ShowDriverError();
    Simulation.FeedConservationWorker();
    // Per tick, as the rates are: no clock is read for the pace either.
    Simulation.AdvancePace(RepaintInterval / 1000.0);
    ViewBox->repaint();
}

void TSimulatorWindow::OnMeasureTimer()
{
    Simulation.Measure();
    ShowPauseInTitle();
}

void TSimulatorWindow::ShowDriverError()
{
    const std::string Error = Simulation.LastError();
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

void TSimulatorWindow::OnViewPaint(QPainter& Canvas)
{
    QFont Font = Canvas.font();
    Font.setPointSize(PaintFontSize);
    Canvas.setFont(Font);
    const int LineHeight = Canvas.fontMetrics().height();
    const bool Trails = Simulation.Overlay().Trails;
    if (!Trails)
        TrailCopy = TTrailCopy{};
    const std::int32_t Width = ViewBox->width();
    const std::int32_t Height = ViewBox->height();
    TFrame Frame = Simulation.TakeFrame(Width, Height, TrailCopy);
    // Merges can move the selected index past the end of the list; the
    // picture has just checked it against the bodies it shows.
    Simulation.ReportSelection(Frame.Picture.HasMarker);
    QStringList Lines = Frame.Lines;
    if (Recording->Recording())
        Lines << tr("Aufnahme läuft: %1 Bilder, %2 ausgelassen").arg(Recording->Frames()).arg(Recording->Dropped());
    // Names stay out of the status lines, which are drawn over the picture.
    KeepNamesClearOf(Frame.Picture, Lines, Canvas.fontMetrics());
    ViewBox->KeptPicture().Draw(Canvas, Width, Height, Frame.Picture, Trails ? &TrailCopy : nullptr);
    DrawStatusLines(Canvas, Lines, LineHeight);
    if (MouseIsDown && Simulation.ThrowInMode())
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
    if (Simulation.ThrowInMode()) {
        // Throwing: the press point stays, only the arrow follows the pointer.
        ThrowPointer = QPoint(X, Y);
        return;
    }
    ClickPending = false;
    Simulation.PanBy(std::int64_t{X} - MouseX, std::int64_t{Y} - MouseY);
    MouseX = X;
    MouseY = Y;
    ViewChanged();
}

void TSimulatorWindow::OnViewMouseUp(Qt::MouseButton, Qt::KeyboardModifiers, std::int32_t X, std::int32_t Y)
{
    MouseIsDown = false;
    const std::int32_t Width = ViewBox->width();
    const std::int32_t Height = ViewBox->height();
    if (Simulation.ThrowInMode()) {
        // Read when the drag ends, before anything is thrown in: a refused
        // number reaches the error dialog and changes nothing.
        const TBodyEditorTexts& Texts = Simulation.ThrowInTexts();
        const TBodyValues Body{Texts.Name.toStdString(), StrToFloat(Texts.Mass), StrToFloat(Texts.Diameter)};
        if (!Simulation.ThrowIn(Body, Width, Height, MouseX, MouseY, X, Y))
            ShowMessage(tr("Neue Masse konnte nicht hinzugefügt werden!"));
        return;
    }
    if (ClickPending)
        Simulation.PickAt(Width, Height, X, Y);
}

void TSimulatorWindow::OnViewWheelDown(Qt::KeyboardModifiers, QPoint, bool&)
{
    Simulation.ZoomOut();
    ViewChanged();
}

void TSimulatorWindow::OnViewWheelUp(Qt::KeyboardModifiers, QPoint, bool&)
{
    Simulation.ZoomIn();
    ViewChanged();
}

void TSimulatorWindow::FitToView()
{
    Fit(TFitReach::Now);
}

void TSimulatorWindow::FitToMotion()
{
    Fit(TFitReach::Motion);
}

void TSimulatorWindow::Fit(TFitReach Reach)
{
    // Clear of the status lines at the top and of the names, which hang to
    // the right of and below their bodies.
    QFont Font = ViewBox->font();
    Font.setPointSize(PaintFontSize);
    const int LineHeight = QFontMetrics(Font).height();
    const TFitMargins Margins = PictureMargins(static_cast<std::int32_t>(Simulation.StatusLines().size()), LineHeight,
                                               Simulation.Overlay().Names);
    Simulation.Fit(Reach, ViewBox->width(), ViewBox->height(), Margins);
    ViewChanged();
}

void TSimulatorWindow::CentreView()
{
    Simulation.CentreView();
    ViewChanged();
}

QImage TSimulatorWindow::ViewImage(QSize Size)
{
    const bool Trails = Simulation.Overlay().Trails;
    TTrailCopy Copy;
    TFrame Frame = Simulation.TakeFrame(Size.width(), Size.height(), Copy);
    KeepNamesClearOf(Frame.Picture, Frame.Lines, QFontMetrics(PictureFont(ViewBox->font())));
    QImage Image;
    DrawViewPicture(Image, Size.width(), Size.height(), Frame.Picture, Trails ? &Copy : nullptr, Frame.Lines,
                    PictureFont(ViewBox->font()));
    return Image;
}

void TSimulatorWindow::SavePicture(const QString& FileName, QSize Size)
{
    WritePngFile(ViewImage(Size.isValid() ? Size : ViewBox->size()), FileNameOf(FileName));
}

void TSimulatorWindow::StartRecording(const QString& FileName)
{
    Recording->Start(FileNameOf(FileName), ViewBox->size());
}

void TSimulatorWindow::StopRecording()
{
    const std::optional<TVideoOutcome> Outcome = Recording->Stop();
    if (!Outcome)
        return;
    if (Outcome->Error)
        throw std::runtime_error(*Outcome->Error);
    ShowMessage(tr("Video gespeichert: %1 Bilder, %2 ausgelassen").arg(Outcome->Frames).arg(Outcome->Dropped));
}

void TSimulatorWindow::AskForPicture(bool ChooseSize)
{
    QSize Size;
    if (ChooseSize) {
        bool Chosen = false;
        const QString Text = QInputDialog::getText(
            this, tr("Bild speichern"), tr("Größe in Pixeln (Breite x Höhe):"), QLineEdit::Normal,
            QStringLiteral("%1x%2").arg(ViewBox->width()).arg(ViewBox->height()), &Chosen);
        if (!Chosen)
            return;
        const QStringList Sides = Text.split(QLatin1Char('x'));
        bool WidthRead = false, HeightRead = false;
        if (Sides.size() == 2)
            Size = QSize(Sides[0].trimmed().toInt(&WidthRead), Sides[1].trimmed().toInt(&HeightRead));
        // Far more than a screen: a typing error, which would ask for gigabytes.
        if (!WidthRead || !HeightRead || Size.width() < 1 || Size.height() < 1 || Size.width() > 16384 ||
            Size.height() > 16384) {
            ShowMessage(tr("\"%1\" ist keine Größe: Breite x Höhe, je 1 bis 16384 Pixel.").arg(Text));
            return;
        }
    }
    QString Name = QFileDialog::getSaveFileName(this, tr("Bild speichern"), tr("Kelvara.png"),
                                                tr("PNG-Bilder (*.png)"));
    if (Name.isEmpty())
        return;
    if (!Name.endsWith(QStringLiteral(".png"), Qt::CaseInsensitive))
        Name += QStringLiteral(".png");
    SavePicture(Name, Size);
}

void TSimulatorWindow::AskForRecording()
{
    if (Recording->Recording()) {
        StopRecording();
        return;
    }
    const QString Ending = QString::fromLatin1(VideoEnding(PreferredVideoKind()));
    QString Name = QFileDialog::getSaveFileName(this, tr("Video aufnehmen"), tr("Kelvara") + Ending,
                                                tr("Videos (*%1)").arg(Ending));
    if (Name.isEmpty())
        return;
    TVideoKind Kind;
    if (!VideoKindOf(Name.toStdString(), Kind))
        Name += Ending;
    StartRecording(Name);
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
    Simulation.PanBy(DX, DY);
    ViewChanged();
}

void TSimulatorWindow::ViewChanged()
{
    // The picture follows the mouse and the keys at once, not at the next
    // tick: the paint reads the published bodies and waits for no step.
    ViewBox->update();
}
