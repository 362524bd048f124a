#include "Kelvara_Control.h"

#include "DefaultScenario.h"
#include "ExampleScenarios.h"
#include "ExponentFormat.h"
#include "GSystemThread.h"
#include "KelvaraApplication.h"
#include "Kelvara_Main.h"
#include "NumberParse.h"
#include "StepLockGuard.h"
#include "ToolbarIcons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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
#include <optional>
#include <string>

TForm2* Form2 = nullptr;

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

// The shipped examples' names in the window's language; a file the user put
// beside them keeps its own name.
struct TMarkedText {
    const char* Source;
    const char* Comment;
};
[[maybe_unused]] const TMarkedText ShippedExamples[] = {
    QT_TRANSLATE_NOOP3("TForm2", "Achterschleife", "example scenario"),
    QT_TRANSLATE_NOOP3("TForm2", "Doppelstern", "example scenario"),
    QT_TRANSLATE_NOOP3("TForm2", "Erde-Mond-Satellit", "example scenario"),
    QT_TRANSLATE_NOOP3("TForm2", "Galaxienkollision", "example scenario"),
    QT_TRANSLATE_NOOP3("TForm2", "Galaxienkollision-20000", "example scenario"),
    QT_TRANSLATE_NOOP3("TForm2", "Planetenring", "example scenario"),
    QT_TRANSLATE_NOOP3("TForm2", "Pythagoras", "example scenario"),
    QT_TRANSLATE_NOOP3("TForm2", "Trojaner", "example scenario"),
};

QString ExampleCaption(const std::string& Name)
{
    return TForm2::tr(Name.c_str(), "example scenario");
}

template <typename T>
T* Make(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height)
{
    T* Control = new T(Parent);
    Control->setObjectName(QString::fromLatin1(Name));
    Control->setGeometry(Left, Top, Width, Height);
    return Control;
}

QLabel* MakeLabel(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height, const QString& Text)
{
    QLabel* Label = Make<QLabel>(Parent, Name, Left, Top, Width, Height);
    Label->setText(Text);
    return Label;
}

QCheckBox* MakeCheckBox(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height,
                        const QString& Text, bool Checked)
{
    QCheckBox* Box = Make<QCheckBox>(Parent, Name, Left, Top, Width, Height);
    Box->setText(Text);
    Box->setChecked(Checked);
    return Box;
}

QLineEdit* MakeEdit(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height, const QString& Text)
{
    QLineEdit* Edit = Make<QLineEdit>(Parent, Name, Left, Top, Width, Height);
    Edit->setText(Text);
    return Edit;
}

QPushButton* MakeButton(QWidget* Parent, const char* Name, int Left, int Top, int Width, int Height,
                        const QString& Text)
{
    QPushButton* Button = Make<QPushButton>(Parent, Name, Left, Top, Width, Height);
    Button->setText(Text);
    return Button;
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

TForm2::TForm2(QWidget* Parent)
    : QWidget(Parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint)
{
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(tr("Einstellungen"));
    setWindowIcon(KelvaraWindowIcon());
    move(391, 177);
    setFixedSize(ClientWidth, ClientHeight);

    PageControl1 = Make<QTabWidget>(this, "PageControl1", 0, 0, ClientWidth, ClientHeight);
    TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    TabSheet3 = new QWidget;
    TabSheet3->setObjectName(QStringLiteral("TabSheet3"));
    TabSheet4 = new QWidget;
    TabSheet4->setObjectName(QStringLiteral("TabSheet4"));
    PageControl1->addTab(TabSheet1, tr("Darstellung"));
    PageControl1->addTab(TabSheet2, tr("Objekte"));
    PageControl1->addTab(TabSheet3, tr("Threads"));
    PageControl1->addTab(TabSheet4, tr("Genauigkeit"));
    PageControl1->setCurrentIndex(0);

    BuildDarstellung();
    BuildObjekte();
    BuildThreads();
    BuildGenauigkeit();
    ConnectHandlers();

    ShowMessage = [](const QString& Text) { ::ShowMessage(Text); };
    SetThreadCount = [](std::int32_t Count) { Form1->SystemThread->SetThreadCount(Count); };
}

void TForm2::BuildDarstellung()
{
    QWidget* Page = TabSheet1;
    Label1 = MakeLabel(Page, "Label1", 0, 0, 178, 18, tr("Zoomfaktor Durchmesser:"));
    TrackBar1 = Make<QSlider>(Page, "TrackBar1", 0, 16, 178, 46);
    TrackBar1->setOrientation(Qt::Horizontal);
    TrackBar1->setRange(1, 200);
    TrackBar1->setValue(1);
    TrackBar1->setTickPosition(QSlider::TicksBelow);
    TrackBar1->setTickInterval(10);

    CheckBox1 = MakeCheckBox(Page, "CheckBox1", 190, 0, 190, 24, tr("Anzahl Objekte anzeigen"), true);
    CheckBox2 = MakeCheckBox(Page, "CheckBox2", 190, 24, 168, 24, tr("Genauigkeit anzeigen"), true);
    CheckBox3 =
        MakeCheckBox(Page, "CheckBox3", 190, 48, 210, 24, tr("Berechnungen/sec anzeigen"), true);
    CheckBox4 = MakeCheckBox(Page, "CheckBox4", 190, 72, 207, 24,
                             tr("Zeitüberbrückung anzeigen"), true);
    CheckBox5 = MakeCheckBox(Page, "CheckBox5", 190, 96, 199, 24, tr("vergangene Tage anzeigen"), true);
    CheckBox6 = MakeCheckBox(Page, "CheckBox6", 190, 120, 179, 24, tr("Objektnamen anzeigen"), true);
    CheckBox7 = MakeCheckBox(Page, "CheckBox7", 190, 144, 190, 24, tr("Anzahl Threads anzeigen"), true);
    CheckBox9 = MakeCheckBox(Page, "CheckBox9", 190, 168, 180, 24, tr("Objektdetails anzeigen"), true);
    // In the free strip below the zoom slider, clear of the switch column.
    CheckBox10 = MakeCheckBox(Page, "CheckBox10", 0, 96, 185, 24,
                              tr("Erhaltungsgrößen anzeigen"), false);
    CheckBox11 = MakeCheckBox(Page, "CheckBox11", 0, 72, 185, 24, tr("Bahnen anzeigen"), false);
}

void TForm2::BuildObjekte()
{
    QWidget* Page = TabSheet2;

    GroupBox1 = Make<QGroupBox>(Page, "GroupBox1", 0, 0, 233, 187);
    GroupBox1->setTitle(tr("aktuelles System bearbeiten:"));
    QWidget* Editor = GroupClient(GroupBox1, 229, 168);
    Label2 = MakeLabel(Editor, "Label2", 0, 0, 45, 18, tr("Name:"));
    ComboBox1 = Make<TNameComboBox>(Editor, "ComboBox1", 0, 16, 223, 29);
    ComboBox1->setEditable(true);
    // Typed names are new bodies to throw in: they are neither added to the
    // list nor completed to the name of a body that exists.
    ComboBox1->setInsertPolicy(QComboBox::NoInsert);
    ComboBox1->setCompleter(nullptr);
    ComboBox1->setEditText(tr("Masse", "the name a new body gets"));
    Label3 = MakeLabel(Editor, "Label3", 0, 43, 48, 18, tr("Masse:"));
    Edit1 = MakeEdit(Editor, "Edit1", 0, 59, 223, 27, QStringLiteral("0.0e0"));
    Label4 = MakeLabel(Editor, "Label4", 0, 91, 93, 18, tr("Durchmesser:"));
    Edit2 = MakeEdit(Editor, "Edit2", 0, 107, 223, 27, QStringLiteral("0.0e0"));
    ToggleBox1 = MakeButton(Editor, "ToggleBox1", 0, 139, 223, 25, tr("Einwerfen"));
    ToggleBox1->setCheckable(true);
    ToggleBox1->setChecked(false);
    // In the free strip right of "Durchmesser:", between the two fields.
    Button5 = MakeButton(Editor, "Button5", 123, 86, 100, 21, tr("Löschen"));
    Button5->setEnabled(false);

    GroupBox2 = Make<QGroupBox>(Page, "GroupBox2", 238, 0, 233, 187);
    GroupBox2->setTitle(tr("neues System erzeugen:"));
    QWidget* Generator = GroupClient(GroupBox2, 229, 168);
    Button1 = MakeButton(Generator, "Button1", 0, 0, 223, 25, tr("Sonnensystem"));
    Bevel1 = Make<QFrame>(Generator, "Bevel1", 0, 26, 229, 7);
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Label5 = MakeLabel(Generator, "Label5", 0, 34, 93, 15, tr("Masse (von-bis):"));
    Edit3 = MakeEdit(Generator, "Edit3", 0, 46, 55, 27, QStringLiteral("1e25"));
    Edit4 = MakeEdit(Generator, "Edit4", 54, 46, 55, 27, QStringLiteral("1e29"));
    Label7 = MakeLabel(Generator, "Label7", 114, 34, 102, 15, tr("Durchm.(von-bis):"));
    Edit5 = MakeEdit(Generator, "Edit5", 114, 46, 55, 27, QStringLiteral("1e8"));
    Edit6 = MakeEdit(Generator, "Edit6", 168, 46, 55, 27, QStringLiteral("1e9"));
    Label10 = MakeLabel(Generator, "Label10", 0, 74, 51, 15, tr("Abstand:"));
    Edit8 = MakeEdit(Generator, "Edit8", 0, 86, 73, 27, QStringLiteral("1e9"));
    Label11 = MakeLabel(Generator, "Label11", 75, 74, 42, 15, tr("Impuls:"));
    Edit9 = MakeEdit(Generator, "Edit9", 75, 86, 73, 27, QStringLiteral("1e3"));
    Label12 = MakeLabel(Generator, "Label12", 150, 74, 43, 15, tr("Anzahl:"));
    Edit10 = MakeEdit(Generator, "Edit10", 150, 86, 73, 27, QStringLiteral("100"));
    Button2 = MakeButton(Generator, "Button2", 0, 114, 223, 25, tr("Würfel aus Eigenschaften"));
    Button4 = MakeButton(Generator, "Button4", 0, 139, 223, 25, tr("Spirale aus Eigenschaften"));

    // The field captions of the generator are set small so that they fit
    // above the narrow fields.
    QFont Small(QStringLiteral("Sans"));
    Small.setPixelSize(11);
    for (QLabel* Label : {Label5, Label7, Label10, Label11, Label12})
        Label->setFont(Small);
}

void TForm2::BuildThreads()
{
    QWidget* Page = TabSheet3;
    SpinEdit1 = Make<QSpinBox>(Page, "SpinEdit1", 6, 3, 72, 27);
    SpinEdit1->setRange(1, 32);
    SpinEdit1->setValue(1);
    CheckBox8 = MakeCheckBox(Page, "CheckBox8", 6, 27, 164, 24, tr("Singlecore optimiert"), true);
    CheckBox8->setEnabled(true);

    // The examples, in the free space below the thread controls.
    Label13 = MakeLabel(Page, "Label13", 6, 60, 223, 18, tr("Beispiele:"));
    ComboBox2 = Make<TExampleComboBox>(Page, "ComboBox2", 6, 78, 223, 29);
    ComboBox2->setPlaceholderText(tr("Beispiel wählen"));
    for (const TExampleScenario& Example : ExampleScenarios(ExampleFolder()))
        ComboBox2->addItem(ExampleCaption(Example.Name),
                           QFile::decodeName(QByteArray::fromStdString(Example.Path.string())));
    ComboBox2->setCurrentIndex(-1);

    // The note lies along the bottom of the page over its full width,
    // wherever the tab widget's frame puts that bottom.
    constexpr int MemoHeight = 44;
    Memo1 = Make<QPlainTextEdit>(Page, "Memo1", 0, PageHeight - MemoHeight, PageWidth, MemoHeight);
    Memo1->setFixedHeight(MemoHeight);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* Bottom = new QVBoxLayout(Page);
    Bottom->setContentsMargins(0, 0, 0, 0);
    Bottom->addStretch();
    Bottom->addWidget(Memo1);
    Memo1->setReadOnly(true);
    Memo1->setEnabled(false);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setPlainText(tr(
        "Mehrere Threads lohnen sich erst ab einigen hundert Objekten. Bei wenigen Objekten "
        "rechnet ein Thread mit \"Singlecore optimiert\" am schnellsten."));
}

void TForm2::BuildGenauigkeit()
{
    QWidget* Page = TabSheet4;
    RadioButton1 = Make<QRadioButton>(Page, "RadioButton1", 8, 9, 268, 24);
    RadioButton1->setText(tr("Zeit pro Berechnung konstant halten"));
    RadioButton1->setChecked(true);
    RadioButton2 = Make<QRadioButton>(Page, "RadioButton2", 8, 35, 247, 24);
    RadioButton2->setText(tr("Zeit pro Sekunde konstant halten"));
    Edit7 = MakeEdit(Page, "Edit7", 8, 59, 54, 27, QStringLiteral("1"));
    Label9 = MakeLabel(Page, "Label9", 62, 65, 92, 18, tr("s/Berechnung"));
    Button3 = MakeButton(Page, "Button3", 164, 58, 112, 25, tr("aktualisieren"));
}

void TForm2::ConnectHandlers()
{
    ConnectHandler(TrackBar1, &QSlider::valueChanged, this, &TForm2::TrackBar1Change);
    ConnectHandler(RadioButton1, &QRadioButton::toggled, this, &TForm2::RadioButton1Change);
    ConnectHandler(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);
    ConnectHandler(SpinEdit1, &QSpinBox::valueChanged, this, &TForm2::SpinEdit1Change);
    ConnectHandler(CheckBox8, &QCheckBox::toggled, this, &TForm2::CheckBox8Change);
    ConnectHandler(Memo1, &QPlainTextEdit::textChanged, this, &TForm2::Memo1Change);

    static_cast<TNameComboBox*>(ComboBox1)->OnDropDown = [this] { RunHandler([this] { ComboBox1DropDown(); }); };
    // Once for each typed change and once for each choice from the list:
    // choosing an entry also changes the field's text, but not as an edit.
    ConnectHandler(ComboBox1->lineEdit(), &QLineEdit::textEdited, this, &TForm2::ComboBox1Change);
    ConnectHandler(ComboBox1, &QComboBox::activated, this, &TForm2::ComboBox1Change);
    // User presses and releases only: when the window releases the button
    // itself, nothing else is to happen.
    ConnectHandler(ToggleBox1, &QPushButton::clicked, this, &TForm2::ToggleBox1Change);

    ConnectHandler(Button1, &QPushButton::clicked, this, &TForm2::Button1Click);
    ConnectHandler(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
    ConnectHandler(Button4, &QPushButton::clicked, this, &TForm2::Button4Click);
    // A choice from the open list (a click or Enter); the list then shows
    // its prompt again, so choosing the same example loads it afresh.
    ConnectHandler(ComboBox2, &QComboBox::activated, this, &TForm2::ComboBox2Change);
    ConnectHandler(Button5, &QPushButton::clicked, this, &TForm2::Button5Click);
    ConnectHandler(CheckBox11, &QCheckBox::toggled, this, &TForm2::CheckBox11Change);
}

void TForm2::hideEvent(QHideEvent* Event)
{
    QWidget::hideEvent(Event);
    FormHide();
}

void TForm2::FormHide()
{
    // Closing only hides the window; its controls keep their contents.
}

TOverlaySwitches TForm2::OverlaySwitches() const
{
    TOverlaySwitches Show;
    Show.Lines.ObjectCount = CheckBox1->isChecked();
    Show.Lines.TimeStep = CheckBox2->isChecked();
    Show.Lines.CalcsPerSecond = CheckBox3->isChecked();
    Show.Lines.BridgedTime = CheckBox4->isChecked();
    Show.Lines.ElapsedDays = CheckBox5->isChecked();
    Show.Lines.ThreadCount = CheckBox7->isChecked();
    Show.Lines.Details = CheckBox9->isChecked();
    Show.Names = CheckBox6->isChecked();
    Show.Conservation = CheckBox10->isChecked();
    Show.Trails = CheckBox11->isChecked();
    return Show;
}

bool TForm2::ThrowInMode() const
{
    return ToggleBox1->isChecked();
}

TBodyEditorTexts TForm2::BodyEditorTexts() const
{
    return {ComboBox1->currentText(), Edit1->text(), Edit2->text()};
}

void TForm2::LoadBodyIntoEditor(const TBodyEditorTexts& Texts)
{
    {
        const QSignalBlocker Blocker(ComboBox1);
        ComboBox1->setEditText(Texts.Name);
    }
    Edit1->setText(Texts.Mass);
    Edit2->setText(Texts.Diameter);
    ToggleBox1->setText(tr("Bearbeiten"));
}

void TForm2::ForgetEditedBody()
{
    ToggleBox1->setText(tr("Einwerfen"));
}

void TForm2::ReleaseToggle()
{
    // The handler listens to user clicks only, so this runs nothing else.
    ToggleBox1->setChecked(false);
}

void TForm2::Memo1Change()
{
}

void TForm2::TrackBar1Change()
{
    Form1->SetDiameterZoom(static_cast<double>(TrackBar1->value()));
}

void TForm2::RadioButton1Change()
{
    if (RadioButton1->isChecked())
        Label9->setText(tr("s/Berechnung"));
    else if (RadioButton2->isChecked())
        Label9->setText(tr("h/Sekunde"));
}

void TForm2::Button3Click()
{
    if (RadioButton1->isChecked()) {
        // The time-per-second mode ends even when the new step is refused.
        Form1->EndTimePerSecond();
        Form1->SystemThread->SetTimeStep(StrToFloat(Edit7->text()));
    } else if (RadioButton2->isChecked()) {
        // Hours per real second, kept as simulated seconds per real second.
        Form1->HoldTimePerSecond(StrToFloat(Edit7->text()) * 3600.0);
    }
}

void TForm2::SpinEdit1Change()
{
    const int Value = SpinEdit1->value();
    if (Value == 1) {
        CheckBox8->setEnabled(true);
    } else {
        CheckBox8->setEnabled(false);
        // Unchecked quietly: the count is set once, below.
        const QSignalBlocker Blocker(CheckBox8);
        CheckBox8->setChecked(false);
    }
    SetThreadCount(Value);
}

void TForm2::CheckBox8Change()
{
    // Thread count 0 is the optimised single-thread step.
    const bool Optimised = CheckBox8->isChecked() && SpinEdit1->value() == 1;
    SetThreadCount(Optimised ? 0 : 1);
}

int TForm2::ChosenEntry() const
{
    const int Index = ComboBox1->currentIndex();
    if (Index >= 0 && ComboBox1->itemText(Index) == ComboBox1->currentText())
        return Index;
    return -1;
}

void TForm2::ComboBox1DropDown()
{
    QStringList Names;
    {
        TStepLockGuard Lock(Form1->SystemThread);
        const TGSystem& System = *Form1->SystemThread->System();
        const int Count = std::min(System.GetCount(), MaxListedNames);
        Names.reserve(Count);
        for (int Index = 0; Index < Count; ++Index)
            Names << QString::fromStdString(System.GetObject(Index)->Name);
    }

    // Rewriting the list must neither change the text in the field nor count
    // as a choice: the toolkit would otherwise pick the first entry of a list
    // that was empty and copy it into the field.
    const QSignalBlocker Blocker(ComboBox1);
    const QString Text = ComboBox1->currentText();
    const int Chosen = ChosenEntry();
    for (int Index = 0; Index < Names.size(); ++Index) {
        if (Index < ComboBox1->count())
            ComboBox1->setItemText(Index, Names[Index]);
        else
            ComboBox1->addItem(Names[Index]);
    }
    while (ComboBox1->count() > Names.size())
        ComboBox1->removeItem(ComboBox1->count() - 1);
    ComboBox1->setCurrentIndex(Chosen < ComboBox1->count() ? Chosen : -1);
    ComboBox1->setEditText(Text);
}

void TForm2::ComboBox1Change()
{
    const int Chosen = ChosenEntry();
    if (Chosen == -1) {
        ToggleBox1->setText(tr("Einwerfen"));
        Form1->SelectBody(-1, false);
        return;
    }
    bool Present = false;
    double Mass = 0.0;
    double Diameter = 0.0;
    {
        TStepLockGuard Lock(Form1->SystemThread);
        const TGSystem& System = *Form1->SystemThread->System();
        // Bodies may have merged since the list was filled.
        if (Chosen < System.GetCount()) {
            const TMasseObjekt& Body = *System.GetObject(Chosen);
            Mass = Body.Mass;
            Diameter = Body.Diameter;
            Present = true;
        }
    }
    if (Present) {
        Edit1->setText(FormatExponent(Mass, 6));
        Edit2->setText(FormatExponent(Diameter, 6));
        ToggleBox1->setText(tr("Bearbeiten"));
        ReleaseToggle();
    }
    // The view follows the chosen body, centred; an entry beyond the end of
    // the list selects no body and leaves the pan as it is.
    Form1->SelectBody(Chosen, Present);
}

void TForm2::ToggleBox1Change()
{
    // Throw-in mode: the button just stays where the user put it; the main
    // window throws bodies in while it is down.
    if (Form1->SelectedBody() == -1)
        return;

    // Edit. Both numbers are read before the lock is taken, but a refusal
    // counts only where the reading would have happened: after the name
    // check, the mass first, then the diameter.
    double Mass = 0.0;
    double Diameter = 0.0;
    std::exception_ptr MassError;
    std::exception_ptr DiameterError;
    try {
        Mass = StrToFloat(Edit1->text());
    } catch (...) {
        MassError = std::current_exception();
    }
    try {
        Diameter = StrToFloat(Edit2->text());
    } catch (...) {
        DiameterError = std::current_exception();
    }
    const std::string Name = ComboBox1->currentText().toStdString();

    bool Present = false;
    std::optional<TBodySnapshot> Before;
    {
        TStepLockGuard Lock(Form1->SystemThread);
        TGSystem& System = *Form1->SystemThread->System();
        const int Index = Form1->SelectedBody();
        // An index can come to designate another body when bodies ahead of
        // it merge, so the name must still match.
        if (Index >= 0 && Index < System.GetCount() && System.GetObject(Index)->Name == Name) {
            Present = true;
            TMasseObjekt& Body = *System.GetObject(Index);
            if (!MassError) {
                Before = Form1->UndoSnapshot();
                Body.Mass = Mass;
                if (!DiameterError)
                    Body.Diameter = Diameter;
            }
        }
    }

    if (Before)
        Form1->RecordUndoStep(std::move(*Before));
    if (!Present) {
        ShowMessage(tr("Fehler: Objekt nicht mehr vorhanden"));
        ReleaseToggle();
        return;
    }
    // A refused number leaves the button as it is; releasing it tries again.
    if (MassError)
        std::rethrow_exception(MassError);
    if (DiameterError)
        std::rethrow_exception(DiameterError);
    ReleaseToggle();
}

bool TForm2::ReadCount(std::uint16_t& Count)
{
    const std::int32_t Value = StrToInt(Edit10->text());
    if (Value < 0 || Value > 65535) {
        // Passing on the low 16 bits would turn 70000 into 4464 bodies.
        ShowMessage(tr("Die Anzahl muss zwischen 0 und 65535 liegen!"));
        return false;
    }
    Count = static_cast<std::uint16_t>(Value);
    return true;
}

void TForm2::LoadAsResetPoint(const std::function<std::string()>& FileName)
{
    // Paused first: a file that cannot even be found leaves the driver parked too.
    Form1->PauseSimulation(false, false);
    TGSystem& System = *Form1->SystemThread->System();
    const std::string Name = FileName();
    // Recorded only once the file has loaded: a file that cannot be read
    // changes nothing, the redo steps included.
    TBodySnapshot Before = Form1->UndoSnapshot();
    System.LoadFromXML(Name);
    System.SaveBackup();
    Form1->RecordUndoStep(std::move(Before));
    Form1->ForgetRates();
}

void TForm2::Button1Click()
{
    LoadAsResetPoint(DefaultScenarioPath);
}

void TForm2::ComboBox2Change()
{
    const QString Path = ComboBox2->currentData().toString();
    // The list asks for the next choice again, whatever becomes of this one.
    ComboBox2->setCurrentIndex(-1);
    if (Path.isEmpty())
        return;
    LoadAsResetPoint([&Path] { return QFile::encodeName(Path).toStdString(); });
    // An example starts afresh: its own time from 0, no body of the old
    // system followed, all of it in view.
    Form1->SystemThread->SetElapsedTime(0.0);
    Form1->SelectBody(-1, false);
    Form1->FitToView();
}

TForm2::TScenarioFields TForm2::ReadScenarioFields() const
{
    // Read in this order, so that the first refused field is the one reported.
    TScenarioFields F;
    F.DiameterMax = StrToFloat(Edit6->text());
    F.DiameterMin = StrToFloat(Edit5->text());
    F.MassMax = StrToFloat(Edit4->text());
    F.MassMin = StrToFloat(Edit3->text());
    F.Spacing = StrToFloat(Edit8->text());
    return F;
}

void TForm2::Button2Click()
{
    Form1->PauseSimulation(false, false);
    TGSystemThread* Thread = Form1->SystemThread;
    const TScenarioFields F = ReadScenarioFields();
    std::uint16_t Count = 0;
    if (!ReadCount(Count))
        return;
    Form1->RecordUndoStep();
    // The driver is parked: the list can be replaced without the lock.
    Thread->System()->CreateCube(Count, F.Spacing, F.MassMin, F.MassMax, F.DiameterMin, F.DiameterMax);
    Thread->System()->SaveBackup();
    Form1->MarkConservationReference();
}

void TForm2::Button4Click()
{
    Form1->PauseSimulation(false, false);
    TGSystemThread* Thread = Form1->SystemThread;
    const TScenarioFields F = ReadScenarioFields();
    const double Impulse = StrToFloat(Edit9->text());
    std::uint16_t Count = 0;
    if (!ReadCount(Count))
        return;
    Form1->RecordUndoStep();
    Thread->System()->CreateSpiral(Count, Impulse, F.Spacing, F.MassMin, F.MassMax, F.DiameterMin, F.DiameterMax);
    Thread->System()->SaveBackup();
    Form1->MarkConservationReference();
}

void TForm2::Button5Click()
{
    Form1->DeleteSelectedBody();
}

void TForm2::CheckBox11Change()
{
    if (Form1)
        Form1->ShowTrails(CheckBox11->isChecked());
}
