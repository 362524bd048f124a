// The settings window "Einstellungen": overlay switches, the body editor, the
// scenario commands, the thread count and the accuracy mode.
//
// The window keeps no state of its own beyond its controls. What it sets lives
// in the main window (the view, the time-per-second mode), which it hands over
// through the main window's setters, and in the driver (Form1->SystemThread).
// The main window in turn reads this window's switches and body editor as
// values (TOverlaySwitches, TBodyEditorTexts). Every access to bodies holds
// the driver's step lock for no longer than the access itself; message boxes
// and exceptions are raised only after the lock is released.
#pragma once

#include "DrawSystem.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QHideEvent;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTabWidget;

// What the "Darstellung" page switches on: the status lines and the names.
struct TOverlaySwitches {
    TStatusSwitches Lines;
    bool Names = true;
    bool Conservation = false; // energy and momentum lines below the others
    bool Trails = false;       // every body's recent path
};

// The body editor's texts: the name box, the mass and the diameter field.
struct TBodyEditorTexts {
    QString Name;
    QString Mass;
    QString Diameter;
};

class TForm2 : public QWidget {
    Q_OBJECT
public:
    explicit TForm2(QWidget* Parent = nullptr);

    QTabWidget* PageControl1;
    QWidget* TabSheet1;
    QWidget* TabSheet2;
    QWidget* TabSheet3;
    QWidget* TabSheet4;

    // "Darstellung"
    QLabel* Label1;
    QSlider* TrackBar1;
    QCheckBox* CheckBox1;
    QCheckBox* CheckBox2;
    QCheckBox* CheckBox3;
    QCheckBox* CheckBox4;
    QCheckBox* CheckBox5;
    QCheckBox* CheckBox6;
    QCheckBox* CheckBox7;
    QCheckBox* CheckBox9;
    QCheckBox* CheckBox10; // "Erhaltungsgr\u00f6\u00dfen anzeigen"
    QCheckBox* CheckBox11; // "Bahnen anzeigen"

    // "Objekte": the body editor ...
    QGroupBox* GroupBox1;
    QLabel* Label2;
    QComboBox* ComboBox1;
    QLabel* Label3;
    QLineEdit* Edit1;
    QLabel* Label4;
    QLineEdit* Edit2;
    QPushButton* ToggleBox1; // checkable; "Einwerfen" or "Bearbeiten"
    QPushButton* Button5;    // "Löschen": deletes the selected body
    // ... and the scenario commands
    QGroupBox* GroupBox2;
    QPushButton* Button1;
    QFrame* Bevel1;
    QLabel* Label5;
    QLineEdit* Edit3;
    QLineEdit* Edit4;
    QLabel* Label7;
    QLineEdit* Edit5;
    QLineEdit* Edit6;
    QLabel* Label10;
    QLineEdit* Edit8;
    QLabel* Label11;
    QLineEdit* Edit9;
    QLabel* Label12;
    QLineEdit* Edit10;
    QPushButton* Button2;
    QPushButton* Button4;
    // ... and the example scenarios, below the generator group
    QLabel* Label13;
    QComboBox* ComboBox2;

    // "Threads"
    QSpinBox* SpinEdit1;
    QCheckBox* CheckBox8;
    QPlainTextEdit* Memo1;

    // "Genauigkeit"
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QLineEdit* Edit7;
    QLabel* Label9;
    QPushButton* Button3;

    // Plain message box with an OK button. Tests replace it to collect the
    // texts instead of running a modal dialog.
    std::function<void(const QString&)> ShowMessage;
    // Hands a thread count to the driver. Tests replace it to count the calls.
    std::function<void(std::int32_t)> SetThreadCount;

    TOverlaySwitches OverlaySwitches() const;
    // Throw-in mode: ToggleBox1 is down.
    bool ThrowInMode() const;
    TBodyEditorTexts BodyEditorTexts() const;
    // Fills the body editor from a body picked elsewhere (a click in the
    // view) and captions the toggle "Bearbeiten". This is not a user's edit of
    // the name box, so the name box's change handler does not run and the
    // selection stays as the caller set it.
    void LoadBodyIntoEditor(const TBodyEditorTexts& Texts);
    // The edited body is gone: the toggle throws in again.
    void ForgetEditedBody();

    // Handlers, named after control and event.
    void FormHide();
    void Memo1Change();
    void TrackBar1Change();
    void RadioButton1Change();
    void Button3Click();
    void SpinEdit1Change();
    void CheckBox8Change();
    void ComboBox1DropDown();
    void ComboBox1Change();
    void ToggleBox1Change();
    void Button1Click();
    void Button2Click();
    void Button4Click();
    // Loads the chosen example as the main window's open button loads a file,
    // and makes it the reset point as the generators do.
    void ComboBox2Change();
    void Button5Click();
    void CheckBox11Change();

protected:
    void hideEvent(QHideEvent* Event) override;

private:
    // Pauses, loads the file FileName names and makes it the reset point, as
    // one undo step.
    void LoadAsResetPoint(const std::function<std::string()>& FileName);
    void BuildDarstellung();
    void BuildObjekte();
    void BuildThreads();
    void BuildGenauigkeit();
    void ConnectHandlers();
    // Releases ToggleBox1 without running its handler.
    void ReleaseToggle();
    // The index of the list entry the name box's text designates, or -1
    // when the text is not the chosen entry's (the user typed).
    int ChosenEntry() const;
    // The generators' shared fields: mass and diameter ranges and spacing.
    struct TScenarioFields {
        double DiameterMax, DiameterMin, MassMax, MassMin, Spacing;
    };
    TScenarioFields ReadScenarioFields() const;
    // Edit10 as a body count; shows a message and returns false outside 0 to 65535.
    bool ReadCount(std::uint16_t& Count);
};

extern TForm2* Form2;
