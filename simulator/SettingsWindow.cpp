#include "simulator/SettingsWindow.h"

#include "driver/PublishedBodies.h"
#include "files/ExampleScenarios.h"
#include "simulator/ExponentFormat.h"
#include "simulator/ForceCaption.h"
#include "gui/KelvaraApplication.h"
#include "simulator/MethodCaption.h"
#include "gui/NumberFormat.h"
#include "simulator/NumberParse.h"
#include "gui/ToolbarIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QAbstractItemView>
#include <QFile>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int ClientWidth = 475;
constexpr int ClientHeight = 230;
constexpr int PageWidth = 471;
constexpr int PageHeight = 199;

// A group box's controls are placed relative to its client area, which lies
// below the title; this offset maps them onto the box itself.
constexpr int GroupClientLeft = 2;
constexpr int GroupClientTop = 17;

// The name list holds the first bodies only, so that opening it stays quick
// and holds the step lock briefly however large the system is.
constexpr int MaxListedNames = 100;

// The name box fills its list each time it is opened; a plain combo box has
// no notification for that moment.
class TNameComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;

    void showPopup() override
    {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};

// Loading an example replaces the system, so only a deliberate choice
// loads one: a click in the open list, or Enter there. The wheel and the
// keys of a closed list would step through the examples and load each one;
// here the wheel scrolls the page and the keys open the list instead.
class TExampleComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    void wheelEvent(QWheelEvent* Event) override { Event->ignore(); }
    void keyPressEvent(QKeyEvent* Event) override
    {
        switch (Event->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Space:
            showPopup();
            Event->accept();
            return;
        default:
            // Letters would choose the example they begin.
            if (!Event->text().isEmpty() && Event->text().at(0).isPrint()) {
                Event->accept();
                return;
            }
            QComboBox::keyPressEvent(Event);
        }
    }
};

// The shipped examples' titles in the window's language, by file name; a
// file the user put beside them is listed by its own name.
struct TMarkedText {
    const char* Source;
    const char* Comment;
};
struct TExampleTitle {
    const char* File; // without ".xgs"
    TMarkedText Title;
};
const TExampleTitle ShippedExamples[] = {
    {"Achterschleife", QT_TRANSLATE_NOOP3("TSettingsWindow", "Drei Sterne auf einer Acht", "example scenario")},
    {"Doppelstern", QT_TRANSLATE_NOOP3("TSettingsWindow", "Planet um einen Doppelstern", "example scenario")},
    {"Erde-Mond-Satellit", QT_TRANSLATE_NOOP3("TSettingsWindow", "Erde, Mond und Satellit", "example scenario")},
    {"Galaxienkollision", QT_TRANSLATE_NOOP3("TSettingsWindow", "Zwei Galaxien, 2000 Sterne", "example scenario")},
    {"Galaxienkollision-20000",
     QT_TRANSLATE_NOOP3("TSettingsWindow", "Zwei Galaxien, 20000 Sterne", "example scenario")},
    {"Planetenring", QT_TRANSLATE_NOOP3("TSettingsWindow", "Ring um einen Planeten", "example scenario")},
    {"Pythagoras", QT_TRANSLATE_NOOP3("TSettingsWindow", "Pythagoreisches Dreikörperproblem", "example scenario")},
    {"Trojaner", QT_TRANSLATE_NOOP3("TSettingsWindow", "Jupiters Trojaner", "example scenario")},
};

QString ExampleCaption(const std::string& Name)
{
    for (const TExampleTitle& Example : ShippedExamples)
        if (Name == Example.File)
            return TSettingsWindow::tr(Example.Title.Source, Example.Title.Comment);
    return QString::fromStdString(Name);
}

// A control named Name at the given place, with Text for those that show one.
template <typename T>
T* Make(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height, const QString& Text = {})
{
    T* Control = new T(Parent);
    Control->setObjectName(QString::fromLatin1(Name));
    Control->setGeometry(Left, Top, Width, Height);
    if constexpr (requires { Control->setText(Text); })
        Control->setText(Text);
    return Control;
}

// The area inside a group box in which its controls are laid out.
QWidget* GroupClient(QGroupBox* Box, int Width, int Height)
{
    QWidget* Client = new QWidget(Box);
    Client->setObjectName(Box->objectName() + QStringLiteral("Client"));
    Client->setGeometry(GroupClientLeft, GroupClientTop, Width, Height);
    return Client;
}

} // namespace

TSettingsWindow::TSettingsWindow(TSimulation& Simulation, QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
    , Simulation(Simulation)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr("Einstellungen"));
    setWindowIcon(KelvaraWindowIcon());
    move(391, 177);
    setFixedSize(ClientWidth, ClientHeight);

    Pages = Make<QTabWidget>(this, "PageControl1", 0, 0, ClientWidth, ClientHeight);
    DisplayPage = new QWidget;
    DisplayPage->setObjectName(QStringLiteral("TabSheet1"));
    BodiesPage = new QWidget;
    BodiesPage->setObjectName(QStringLiteral("TabSheet2"));
    ThreadsPage = new QWidget;
    ThreadsPage->setObjectName(QStringLiteral("TabSheet3"));
    AccuracyPage = new QWidget;
    AccuracyPage->setObjectName(QStringLiteral("TabSheet4"));
    Pages->addTab(DisplayPage, tr("Darstellung"));
    Pages->addTab(BodiesPage, tr("Objekte"));
    Pages->addTab(ThreadsPage, tr("Threads"));
    Pages->addTab(AccuracyPage, tr("Genauigkeit"));
    Pages->setCurrentIndex(0);

    BuildDarstellung();
    BuildObjekte();
    BuildThreads();
    BuildGenauigkeit();
    ConnectHandlers();

    ConnectSimulation();
    // A window made for a running simulation starts from its own controls.
    PublishOverlay();
    PublishThrowIn();
}

void TSettingsWindow::BuildDarstellung()
{
    QWidget* Page = DisplayPage;
    DiameterZoomLabel = Make<QLabel>(Page, "Label1", 0, 0, 178, 18, tr("Zoomfaktor Durchmesser:"));
    DiameterZoomSlider = Make<QSlider>(Page, "TrackBar1", 0, 16, 178, 46);
    DiameterZoomSlider->setOrientation(Qt::Horizontal);
    DiameterZoomSlider->setRange(1, 200);
    DiameterZoomSlider->setValue(1);
    DiameterZoomSlider->setTickPosition(QSlider::TicksBelow);
    DiameterZoomSlider->setTickInterval(10);

    ObjectCountCheck = Make<QCheckBox>(Page, "CheckBox1", 190, 0, 190, 24, tr("Anzahl Objekte anzeigen"));
    ObjectCountCheck->setChecked(true);
    TimeStepCheck = Make<QCheckBox>(Page, "CheckBox2", 190, 24, 168, 24, tr("Genauigkeit anzeigen"));
    TimeStepCheck->setChecked(true);
    CalcsPerSecondCheck = Make<QCheckBox>(Page, "CheckBox3", 190, 48, 210, 24, tr("Berechnungen/sec anzeigen"));
    CalcsPerSecondCheck->setChecked(true);
    BridgedTimeCheck = Make<QCheckBox>(Page, "CheckBox4", 190, 72, 207, 24, tr("Zeitüberbrückung anzeigen"));
    BridgedTimeCheck->setChecked(true);
    ElapsedDaysCheck = Make<QCheckBox>(Page, "CheckBox5", 190, 96, 199, 24, tr("vergangene Tage anzeigen"));
    ElapsedDaysCheck->setChecked(true);
    NamesCheck = Make<QCheckBox>(Page, "CheckBox6", 190, 120, 179, 24, tr("Objektnamen anzeigen"));
    NamesCheck->setChecked(true);
    ThreadCountCheck = Make<QCheckBox>(Page, "CheckBox7", 190, 144, 190, 24, tr("Anzahl Threads anzeigen"));
    ThreadCountCheck->setChecked(true);
    DetailsCheck = Make<QCheckBox>(Page, "CheckBox9", 190, 168, 180, 24, tr("Objektdetails anzeigen"));
    DetailsCheck->setChecked(true);
    // In the free strip below the zoom slider, clear of the switch column.
    ConservationCheck = Make<QCheckBox>(Page, "CheckBox10", 0, 96, 185, 24, tr("Erhaltungsgrößen anzeigen"));
    TrailsCheck = Make<QCheckBox>(Page, "CheckBox11", 0, 72, 185, 24, tr("Bahnen anzeigen"));
}

void TSettingsWindow::BuildObjekte()
{
    QWidget* Page = BodiesPage;

    EditorGroup = Make<QGroupBox>(Page, "GroupBox1", 0, 0, 233, 187);
    EditorGroup->setTitle(tr("aktuelles System bearbeiten:"));
    QWidget* Editor = GroupClient(EditorGroup, 229, 168);
    NameLabel = Make<QLabel>(Editor, "Label2", 0, 0, 45, 18, tr("Name:"));
    NameBox = Make<TNameComboBox>(Editor, "ComboBox1", 0, 16, 223, 29);
    NameBox->setEditable(true);
    // Typed names are new bodies to throw in: they are neither added to the
    // list nor completed to the name of a body that exists.
    NameBox->setInsertPolicy(QComboBox::NoInsert);
    NameBox->setCompleter(nullptr);
    NameBox->setEditText(tr("Masse", "the name a new body gets"));
    MassLabel = Make<QLabel>(Editor, "Label3", 0, 43, 48, 18, tr("Masse:"));
    MassEdit = Make<QLineEdit>(Editor, "Edit1", 0, 59, 223, 27, QStringLiteral("0.0e0"));
    DiameterLabel = Make<QLabel>(Editor, "Label4", 0, 91, 93, 18, tr("Durchmesser:"));
    DiameterEdit = Make<QLineEdit>(Editor, "Edit2", 0, 107, 223, 27, QStringLiteral("0.0e0"));
    ThrowInButton = Make<QPushButton>(Editor, "ToggleBox1", 0, 139, 223, 25, tr("Einwerfen"));
    ThrowInButton->setCheckable(true);
    // In the free strip right of "Durchmesser:", between the two fields.
    DeleteButton = Make<QPushButton>(Editor, "Button5", 123, 86, 100, 21, tr("Löschen"));
    DeleteButton->setEnabled(false);

    GeneratorGroup = Make<QGroupBox>(Page, "GroupBox2", 238, 0, 233, 187);
    GeneratorGroup->setTitle(tr("neues System erzeugen:"));
    QWidget* Generator = GroupClient(GeneratorGroup, 229, 168);
    SolarSystemButton = Make<QPushButton>(Generator, "Button1", 0, 0, 223, 25, tr("Sonnensystem"));
    GeneratorBevel = Make<QFrame>(Generator, "Bevel1", 0, 26, 229, 7);
    GeneratorBevel->setFrameShape(QFrame::HLine);
    GeneratorBevel->setFrameShadow(QFrame::Sunken);
    MassRangeLabel = Make<QLabel>(Generator, "Label5", 0, 34, 93, 15, tr("Masse (von-bis):"));
    MassMinEdit = Make<QLineEdit>(Generator, "Edit3", 0, 46, 55, 27, QStringLiteral("1e25"));
    MassMaxEdit = Make<QLineEdit>(Generator, "Edit4", 54, 46, 55, 27, QStringLiteral("1e29"));
    DiameterRangeLabel = Make<QLabel>(Generator, "Label7", 114, 34, 102, 15, tr("Durchm.(von-bis):"));
    DiameterMinEdit = Make<QLineEdit>(Generator, "Edit5", 114, 46, 55, 27, QStringLiteral("1e8"));
    DiameterMaxEdit = Make<QLineEdit>(Generator, "Edit6", 168, 46, 55, 27, QStringLiteral("1e9"));
    SpacingLabel = Make<QLabel>(Generator, "Label10", 0, 74, 51, 15, tr("Abstand:"));
    SpacingEdit = Make<QLineEdit>(Generator, "Edit8", 0, 86, 73, 27, QStringLiteral("1e9"));
    ImpulseLabel = Make<QLabel>(Generator, "Label11", 75, 74, 42, 15, tr("Impuls:"));
    ImpulseEdit = Make<QLineEdit>(Generator, "Edit9", 75, 86, 73, 27, QStringLiteral("1e3"));
    CountLabel = Make<QLabel>(Generator, "Label12", 150, 74, 43, 15, tr("Anzahl:"));
    CountEdit = Make<QLineEdit>(Generator, "Edit10", 150, 86, 73, 27, QStringLiteral("100"));
    CubeButton = Make<QPushButton>(Generator, "Button2", 0, 114, 223, 25, tr("Würfel aus Eigenschaften"));
    SpiralButton = Make<QPushButton>(Generator, "Button4", 0, 139, 223, 25, tr("Spirale aus Eigenschaften"));

    // The field captions of the generator are set small so that they fit
    // above the narrow fields.
    QFont Small(QStringLiteral("Sans"));
    Small.setPixelSize(11);
    for (QLabel* Label : {MassRangeLabel, DiameterRangeLabel, SpacingLabel, ImpulseLabel, CountLabel})
        Label->setFont(Small);
}

void TSettingsWindow::BuildThreads()
{
    QWidget* Page = ThreadsPage;
    ThreadCountSpin = Make<QSpinBox>(Page, "SpinEdit1", 6, 3, 72, 27);
    ThreadCountSpin->setRange(1, 32);
    ThreadCountSpin->setValue(1);
    SingleCoreCheck = Make<QCheckBox>(Page, "CheckBox8", 6, 27, 164, 24, tr("Singlecore optimiert"));
    SingleCoreCheck->setChecked(true);
    SingleCoreCheck->setEnabled(true);

    // The examples, in the free space below the thread controls.
    ExamplesLabel = Make<QLabel>(Page, "Label13", 6, 60, 223, 18, tr("Beispiele:"));
    ExampleBox = Make<TExampleComboBox>(Page, "ComboBox2", 6, 78, 223, 29);
    ExampleBox->setPlaceholderText(tr("Beispiel wählen"));
    for (const TExampleScenario& Example : ExampleScenarios(ExampleFolder())) {
        const QString Path = QFile::decodeName(QByteArray::fromStdString(Example.Path.string()));
        ExampleBox->addItem(ExampleCaption(Example.Name), Path);
        // The file behind a title, for those who open it themselves.
        ExampleBox->setItemData(ExampleBox->count() - 1, QFileInfo(Path).fileName(), Qt::ToolTipRole);
    }
    // The open list as wide as its longest title.
    ExampleBox->view()->setMinimumWidth(ExampleBox->view()->sizeHintForColumn(0));
    ExampleBox->setCurrentIndex(-1);

    // The note lies along the bottom of the page over its full width,
    // wherever the tab widget's frame puts that bottom.
    constexpr int MemoHeight = 44;
    ThreadsNote = Make<QPlainTextEdit>(Page, "Memo1", 0, PageHeight - MemoHeight, PageWidth, MemoHeight);
    ThreadsNote->setFixedHeight(MemoHeight);
    ThreadsNote->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ThreadsNote->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* Bottom = new QVBoxLayout(Page);
    Bottom->setContentsMargins(0, 0, 0, 0);
    Bottom->addStretch();
    Bottom->addWidget(ThreadsNote);
    ThreadsNote->setReadOnly(true);
    ThreadsNote->setEnabled(false);
    ThreadsNote->setFrameShape(QFrame::NoFrame);
    ThreadsNote->setPlainText(tr("Mehrere Threads lohnen sich erst ab einigen hundert Objekten. Bei wenigen Objekten "
                                 "rechnet ein Thread mit \"Singlecore optimiert\" am schnellsten."));
}

void TSettingsWindow::BuildGenauigkeit()
{
    QWidget* Page = AccuracyPage;
    StepModeRadio = Make<QRadioButton>(Page, "RadioButton1", 8, 9, 268, 24);
    StepModeRadio->setText(tr("Zeit pro Berechnung konstant halten"));
    StepModeRadio->setChecked(true);
    PaceModeRadio = Make<QRadioButton>(Page, "RadioButton2", 8, 35, 247, 24);
    PaceModeRadio->setText(tr("Zeit pro Sekunde konstant halten"));
    AccuracyEdit = Make<QLineEdit>(Page, "Edit7", 8, 59, 54, 27, QStringLiteral("1"));
    AccuracyUnitLabel = Make<QLabel>(Page, "Label9", 62, 65, 92, 18, tr("s/Berechnung"));
    ApplyAccuracyButton = Make<QPushButton>(Page, "Button3", 164, 58, 112, 25, tr("aktualisieren"));

    // Right of the accuracy mode's controls, which end at 276.
    MethodLabel = Make<QLabel>(Page, "Label14", 290, 9, 170, 18, tr("Verfahren:"));
    MethodBox = Make<QComboBox>(Page, "ComboBox3", 290, 29, 170, 27);
    for (const TIntegratorKind Kind : ListedMethods)
        MethodBox->addItem(MethodCaption(Kind), static_cast<int>(Kind));
    MethodBox->setCurrentIndex(0);
    ToleranceLabel = Make<QLabel>(Page, "Label15", 290, 62, 170, 18, tr("Toleranz:"));
    ToleranceEdit = Make<QLineEdit>(Page, "Edit11", 290, 80, 100, 27, FormatGeneralLocale(DefaultTolerance));
    ToleranceEdit->setEnabled(false);

    // Below the accuracy mode's controls, which end at 86, and left of the
    // method's column.
    ForcesLabel = Make<QLabel>(Page, "Label16", 8, 100, 150, 18, tr("Kräfte:"));
    ForcesBox = Make<QComboBox>(Page, "ComboBox4", 8, 118, 150, 27);
    for (const TForceKind Kind : ListedForces)
        ForcesBox->addItem(ForceCaption(Kind), static_cast<int>(Kind));
    ForcesBox->setCurrentIndex(0);
    ThetaLabel = Make<QLabel>(Page, "Label17", 164, 100, 60, 18, tr("θ:"));
    ThetaEdit = Make<QLineEdit>(Page, "Edit12", 164, 118, 60, 27, FormatGeneralLocale(DefaultTheta));
    ThetaEdit->setEnabled(false);

    // Below the tolerance, in the method's column.
    SofteningLabel = Make<QLabel>(Page, "Label18", 290, 113, 170, 18, tr("Glättungslänge (m):"));
    SofteningEdit = Make<QLineEdit>(Page, "Edit13", 290, 131, 100, 27, FormatGeneralLocale(0.0));
}

void TSettingsWindow::ConnectHandlers()
{
    ConnectHandler(DiameterZoomSlider, &QSlider::valueChanged, this, &TSettingsWindow::OnDiameterZoomChanged);
    ConnectHandler(StepModeRadio, &QRadioButton::toggled, this, &TSettingsWindow::OnAccuracyModeChanged);
    ConnectHandler(ApplyAccuracyButton, &QPushButton::clicked, this, &TSettingsWindow::OnApplyAccuracyClicked);
    ConnectHandler(MethodBox, &QComboBox::activated, this, &TSettingsWindow::OnMethodChosen);
    // Enter, or leaving the field after a change.
    ConnectHandler(ToleranceEdit, &QLineEdit::editingFinished, this, &TSettingsWindow::OnToleranceEdited);
    ConnectHandler(ForcesBox, &QComboBox::activated, this, &TSettingsWindow::OnForcesChosen);
    ConnectHandler(ThetaEdit, &QLineEdit::editingFinished, this, &TSettingsWindow::OnThetaEdited);
    ConnectHandler(SofteningEdit, &QLineEdit::editingFinished, this, &TSettingsWindow::OnSofteningEdited);
    ConnectHandler(ThreadCountSpin, &QSpinBox::valueChanged, this, &TSettingsWindow::OnThreadCountChanged);
    ConnectHandler(SingleCoreCheck, &QCheckBox::toggled, this, &TSettingsWindow::OnSingleCoreToggled);
    ConnectHandler(ThreadsNote, &QPlainTextEdit::textChanged, this, &TSettingsWindow::OnThreadsNoteChanged);

    static_cast<TNameComboBox*>(NameBox)->OnDropDown = [this] { RunHandler([this] { OnNameBoxDropDown(); }); };
    // Once for each typed change and once for each choice from the list:
    // choosing an entry also changes the field's text, but not as an edit.
    ConnectHandler(NameBox->lineEdit(), &QLineEdit::textEdited, this, &TSettingsWindow::OnNameBoxChanged);
    ConnectHandler(NameBox, &QComboBox::activated, this, &TSettingsWindow::OnNameBoxChanged);
    // User presses and releases only: when the window releases the button
    // itself, nothing else is to happen.
    ConnectHandler(ThrowInButton, &QPushButton::clicked, this, &TSettingsWindow::OnThrowInClicked);

    ConnectHandler(SolarSystemButton, &QPushButton::clicked, this, &TSettingsWindow::OnSolarSystemClicked);
    ConnectHandler(CubeButton, &QPushButton::clicked, this, &TSettingsWindow::OnCubeClicked);
    ConnectHandler(SpiralButton, &QPushButton::clicked, this, &TSettingsWindow::OnSpiralClicked);
    // A choice from the open list (a click or Enter); the list then shows
    // its prompt again, so choosing the same example loads it afresh.
    ConnectHandler(ExampleBox, &QComboBox::activated, this, &TSettingsWindow::OnExampleChosen);
    ConnectHandler(DeleteButton, &QPushButton::clicked, this, &TSettingsWindow::OnDeleteClicked);
    ConnectHandler(TrailsCheck, &QCheckBox::toggled, this, &TSettingsWindow::OnTrailsToggled);
    for (QCheckBox* Box : {ObjectCountCheck, TimeStepCheck, CalcsPerSecondCheck, BridgedTimeCheck, ElapsedDaysCheck,
                           NamesCheck, ThreadCountCheck, DetailsCheck, ConservationCheck})
        ConnectHandler(Box, &QCheckBox::toggled, this, &TSettingsWindow::PublishOverlay);
    // Every change of the toggle or the texts, the window's own included.
    ConnectHandler(ThrowInButton, &QPushButton::toggled, this, &TSettingsWindow::PublishThrowIn);
    connect(ThrowInButton, &QPushButton::toggled, this, &TSettingsWindow::ShowThrowInState);
    ConnectHandler(NameBox, &QComboBox::editTextChanged, this, &TSettingsWindow::PublishThrowIn);
    ConnectHandler(MassEdit, &QLineEdit::textChanged, this, &TSettingsWindow::PublishThrowIn);
    ConnectHandler(DiameterEdit, &QLineEdit::textChanged, this, &TSettingsWindow::PublishThrowIn);
}

void TSettingsWindow::ConnectSimulation()
{
    connect(&Simulation, &TSimulation::SelectionChanged, DeleteButton, &QPushButton::setEnabled);
    connect(&Simulation, &TSimulation::BodyPicked, this, [this](const TBodyValues& Body) {
        LoadBodyIntoEditor(
            {QString::fromStdString(Body.Name), FormatGeneralLocale(Body.Mass), FormatGeneralLocale(Body.Diameter)});
    });
    connect(&Simulation, &TSimulation::SelectedBodyDeleted, this, &TSettingsWindow::ForgetEditedBody);
    // Escape in the main window: released as by a click, so that an edit
    // that was refused is tried again.
    connect(&Simulation, &TSimulation::LeaveThrowInRequested, ThrowInButton, &QPushButton::click);
    connect(&Simulation, &TSimulation::RunSettingsApplied, this, &TSettingsWindow::ShowRunSettings);
    connect(&Simulation, &TSimulation::SofteningChanged, this,
            [this](double Epsilon) { SofteningEdit->setText(FormatGeneralLocale(Epsilon)); });
}

void TSettingsWindow::PublishOverlay()
{
    Simulation.SetOverlay(OverlaySwitches());
}

void TSettingsWindow::PublishThrowIn()
{
    Simulation.SetThrowIn(ThrowInButton->isChecked(), BodyEditorTexts());
}

void TSettingsWindow::hideEvent(QHideEvent* Event)
{
    QWidget::hideEvent(Event);
    FormHide();
}

void TSettingsWindow::FormHide()
{
    // Closing only hides the window; its controls keep their contents.
}

TOverlaySwitches TSettingsWindow::OverlaySwitches() const
{
    TOverlaySwitches Show;
    Show.Lines.ObjectCount = ObjectCountCheck->isChecked();
    Show.Lines.TimeStep = TimeStepCheck->isChecked();
    Show.Lines.CalcsPerSecond = CalcsPerSecondCheck->isChecked();
    Show.Lines.BridgedTime = BridgedTimeCheck->isChecked();
    Show.Lines.ElapsedDays = ElapsedDaysCheck->isChecked();
    Show.Lines.ThreadCount = ThreadCountCheck->isChecked();
    Show.Lines.Details = DetailsCheck->isChecked();
    Show.Names = NamesCheck->isChecked();
    Show.Conservation = ConservationCheck->isChecked();
    Show.Trails = TrailsCheck->isChecked();
    return Show;
}

bool TSettingsWindow::ThrowInMode() const
{
    return ThrowInButton->isChecked();
}

TBodyEditorTexts TSettingsWindow::BodyEditorTexts() const
{
    return {NameBox->currentText(), MassEdit->text(), DiameterEdit->text()};
}

void TSettingsWindow::LoadBodyIntoEditor(const TBodyEditorTexts& Texts)
{
    {
        const QSignalBlocker Blocker(NameBox);
        NameBox->setEditText(Texts.Name);
    }
    MassEdit->setText(Texts.Mass);
    DiameterEdit->setText(Texts.Diameter);
    ThrowInButton->setText(tr("Bearbeiten"));
    PublishThrowIn();
}

void TSettingsWindow::ForgetEditedBody()
{
    ThrowInButton->setText(tr("Einwerfen"));
}

void TSettingsWindow::ShowThrowInState(bool Down)
{
    // Held down it throws bodies in at every drag, so it must not be taken
    // for released: the selection colours, not a shade of grey.
    QPalette Look = palette();
    if (Down) {
        Look.setColor(QPalette::Button, Look.color(QPalette::Highlight));
        Look.setColor(QPalette::ButtonText, Look.color(QPalette::HighlightedText));
    }
    ThrowInButton->setPalette(Look);
}

void TSettingsWindow::ReleaseToggle()
{
    // The handler listens to user clicks only, so this runs nothing else.
    ThrowInButton->setChecked(false);
}

void TSettingsWindow::OnThreadsNoteChanged() { }

void TSettingsWindow::OnDiameterZoomChanged()
{
    Simulation.SetDiameterZoom(static_cast<double>(DiameterZoomSlider->value()));
}

void TSettingsWindow::OnAccuracyModeChanged()
{
    if (StepModeRadio->isChecked())
        AccuracyUnitLabel->setText(tr("s/Berechnung"));
    else if (PaceModeRadio->isChecked())
        AccuracyUnitLabel->setText(tr("h/Sekunde"));
}

void TSettingsWindow::OnApplyAccuracyClicked()
{
    if (StepModeRadio->isChecked()) {
        // The time-per-second mode ends even when the new step is refused.
        Simulation.EndTimePerSecond();
        Simulation.SetTimeStep(StrToFloat(AccuracyEdit->text()));
    } else if (PaceModeRadio->isChecked()) {
        // Hours per real second, kept as simulated seconds per real second.
        Simulation.HoldTimePerSecond(StrToFloat(AccuracyEdit->text()) * 3600.0);
    }
}

void TSettingsWindow::OnThreadCountChanged()
{
    const int Value = ThreadCountSpin->value();
    if (Value == 1) {
        SingleCoreCheck->setEnabled(true);
    } else {
        SingleCoreCheck->setEnabled(false);
        // Unchecked quietly: the count is set once, below.
        const QSignalBlocker Blocker(SingleCoreCheck);
        SingleCoreCheck->setChecked(false);
    }
    Simulation.SetThreadCount(Value);
}

void TSettingsWindow::OnSingleCoreToggled()
{
    // Thread count 0 is the optimised single-thread step.
    const bool Optimised = SingleCoreCheck->isChecked() && ThreadCountSpin->value() == 1;
    Simulation.SetThreadCount(Optimised ? 0 : 1);
}

int TSettingsWindow::ChosenEntry() const
{
    const int Index = NameBox->currentIndex();
    if (Index >= 0 && NameBox->itemText(Index) == NameBox->currentText())
        return Index;
    return -1;
}

void TSettingsWindow::OnNameBoxDropDown()
{
    QStringList Names;
    {
        // The names as the picture shows them, without waiting for a step.
        const std::shared_ptr<const TPublishedBodies> Bodies = Simulation.Published();
        const int Count = std::min(Bodies->Count, MaxListedNames);
        Names.reserve(Count);
        for (int Index = 0; Index < Count; ++Index)
            Names << QString::fromStdString(Bodies->Name[static_cast<std::size_t>(Index)]);
    }

    // Rewriting the list must neither change the text in the field nor count
    // as a choice: the toolkit would otherwise pick the first entry of a list
    // that was empty and copy it into the field.
    const QSignalBlocker Blocker(NameBox);
    const QString Text = NameBox->currentText();
    const int Chosen = ChosenEntry();
    for (int Index = 0; Index < Names.size(); ++Index) {
        if (Index < NameBox->count())
            NameBox->setItemText(Index, Names[Index]);
        else
            NameBox->addItem(Names[Index]);
    }
    while (NameBox->count() > Names.size())
        NameBox->removeItem(NameBox->count() - 1);
    NameBox->setCurrentIndex(Chosen < NameBox->count() ? Chosen : -1);
    NameBox->setEditText(Text);
}

void TSettingsWindow::OnNameBoxChanged()
{
    const int Chosen = ChosenEntry();
    if (Chosen == -1) {
        ThrowInButton->setText(tr("Einwerfen"));
        Simulation.SelectBody(-1, false);
        return;
    }
    bool Present = false;
    double Mass = 0.0;
    double Diameter = 0.0;
    {
        const std::shared_ptr<const TPublishedBodies> Bodies = Simulation.Published();
        // Bodies may have merged since the list was filled.
        if (Chosen < Bodies->Count) {
            Mass = Bodies->Mass[static_cast<std::size_t>(Chosen)];
            Diameter = Bodies->Diameter[static_cast<std::size_t>(Chosen)];
            Present = true;
        }
    }
    if (Present) {
        MassEdit->setText(FormatExponent(Mass, 6));
        DiameterEdit->setText(FormatExponent(Diameter, 6));
        ThrowInButton->setText(tr("Bearbeiten"));
        ReleaseToggle();
    }
    // The view follows the chosen body, centred; an entry beyond the end of
    // the list selects no body and leaves the pan as it is.
    Simulation.SelectBody(Chosen, Present);
}

void TSettingsWindow::OnThrowInClicked()
{
    // Throw-in mode: the button just stays where the user put it; the main
    // window throws bodies in while it is down. With a selection it edits,
    // and a refused number leaves the button down: releasing it tries again.
    // Both numbers are read before the edit, but a refusal counts only where
    // the reading would have happened: after the name check, the mass first,
    // then the diameter (a refused diameter still sets the mass).
    std::exception_ptr Refusal;
    const auto Read = [&Refusal](const QString& Text) -> std::optional<double> {
        try {
            return StrToFloat(Text);
        } catch (...) {
            if (!Refusal)
                Refusal = std::current_exception();
            return std::nullopt;
        }
    };
    TBodyEdit Edit;
    Edit.Name = NameBox->currentText().toStdString();
    Edit.Mass = Read(MassEdit->text());
    Edit.Diameter = Read(DiameterEdit->text());
    switch (Simulation.EditSelectedBody(Edit)) {
    case TEditOutcome::NothingSelected:
        return;
    case TEditOutcome::BodyGone:
        ShowMessage(tr("Fehler: Objekt nicht mehr vorhanden"));
        break;
    case TEditOutcome::Edited:
        if (Refusal)
            std::rethrow_exception(Refusal);
        break;
    }
    ReleaseToggle();
}

bool TSettingsWindow::ReadGeneratorFields(TGeneratorFields& F, bool WithImpulse) const
{
    // Read in this order, so that the first refused field is the one reported.
    F.DiameterMax = StrToFloat(DiameterMaxEdit->text());
    F.DiameterMin = StrToFloat(DiameterMinEdit->text());
    F.MassMax = StrToFloat(MassMaxEdit->text());
    F.MassMin = StrToFloat(MassMinEdit->text());
    F.Spacing = StrToFloat(SpacingEdit->text());
    if (WithImpulse)
        F.Impulse = StrToFloat(ImpulseEdit->text());
    const std::int32_t Count = StrToInt(CountEdit->text());
    if (Count < 0 || Count > 65535) {
        // Passing on the low 16 bits would turn 70000 into 4464 bodies.
        ShowMessage(tr("Die Anzahl muss zwischen 0 und 65535 liegen!"));
        return false;
    }
    F.Count = static_cast<std::uint16_t>(Count);
    return true;
}

void TSettingsWindow::OnSolarSystemClicked()
{
    Simulation.LoadDefaultScenario();
}

void TSettingsWindow::OnExampleChosen()
{
    const QString Path = ExampleBox->currentData().toString();
    // The list asks for the next choice again, whatever becomes of this one.
    ExampleBox->setCurrentIndex(-1);
    if (Path.isEmpty())
        return;
    Simulation.LoadExample(QFile::encodeName(Path).toStdString());
}

void TSettingsWindow::OnCubeClicked()
{
    // Paused even when a field is refused.
    Simulation.Pause();
    TGeneratorFields Fields;
    if (ReadGeneratorFields(Fields, false))
        Simulation.GenerateCube(Fields);
}

void TSettingsWindow::OnSpiralClicked()
{
    Simulation.Pause();
    TGeneratorFields Fields;
    if (ReadGeneratorFields(Fields, true))
        Simulation.GenerateSpiral(Fields);
}

void TSettingsWindow::OnDeleteClicked()
{
    Simulation.DeleteSelectedBody();
}

void TSettingsWindow::OnTrailsToggled()
{
    PublishOverlay();
}

void TSettingsWindow::OnMethodChosen()
{
    const auto Kind = static_cast<TIntegratorKind>(MethodBox->currentData().toInt());
    ToleranceEdit->setEnabled(Kind == TIntegratorKind::Ias15);
    Simulation.SetMethod(Kind);
}

void TSettingsWindow::OnToleranceEdited()
{
    // A refused text gives way to the value in force, so the field never
    // shows a tolerance the steps do not use.
    try {
        // A tolerance of 0 or less would shrink every step to nothing.
        Simulation.SetTolerance(StrToFloatWhere(
            ToleranceEdit->text(), [](double Value) { return Value > 0.0; },
            tr("Die Toleranz muss größer als 0 sein!")));
    } catch (...) {
        ToleranceEdit->setText(FormatGeneralLocale(Simulation.Tolerance()));
        throw;
    }
}

void TSettingsWindow::OnForcesChosen()
{
    const auto Kind = static_cast<TForceKind>(ForcesBox->currentData().toInt());
    ThetaEdit->setEnabled(Kind == TForceKind::Tree);
    Simulation.SetForces(Kind);
}

void TSettingsWindow::OnThetaEdited()
{
    try {
        // The driver would ignore an angle it cannot use; a person is told.
        Simulation.SetTheta(
            StrToFloatWhere(ThetaEdit->text(), ValidTheta, tr("θ muss größer als 0 und höchstens 1 sein!")));
    } catch (...) {
        ThetaEdit->setText(FormatGeneralLocale(Simulation.Theta()));
        throw;
    }
}

void TSettingsWindow::OnSofteningEdited()
{
    Simulation.SetSoftening(StrToFloatWhere(SofteningEdit->text(), ValidSoftening));
}

void TSettingsWindow::ShowRunSettings(const TScenarioSettings& Settings)
{
    MethodBox->setCurrentIndex(MethodBox->findData(static_cast<int>(Settings.Integrator)));
    ToleranceEdit->setEnabled(Settings.Integrator == TIntegratorKind::Ias15);
    ToleranceEdit->setText(FormatGeneralLocale(Simulation.Tolerance()));
    ForcesBox->setCurrentIndex(ForcesBox->findData(static_cast<int>(Settings.Forces)));
    ThetaEdit->setEnabled(Settings.Forces == TForceKind::Tree);
    ThetaEdit->setText(FormatGeneralLocale(Simulation.Theta()));
    SofteningEdit->setText(FormatGeneralLocale(Simulation.Softening()));
    // The field in the unit of its mode: hours per real second for the pace,
    // as the apply button reads it back (times 3600).
    if (Settings.TimePerSecond > 0.0) {
        PaceModeRadio->setChecked(true);
        AccuracyEdit->setText(FormatGeneralLocale(Settings.TimePerSecond / 3600.0));
    } else {
        StepModeRadio->setChecked(true);
        if (Settings.TimeStep > 0.0)
            AccuracyEdit->setText(FormatGeneralLocale(Settings.TimeStep));
    }
    // The fields are narrow: they show a long number from its head, which
    // says its size, not from its last digits.
    for (QLineEdit* Field : {AccuracyEdit, ToleranceEdit, ThetaEdit})
        Field->setCursorPosition(0);
}
