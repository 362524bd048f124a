// The settings window "Einstellungen": overlay switches, the body editor, the
// scenario commands, the thread count, the accuracy mode and the forces.
//
// The window keeps no state of its own beyond its controls. It wires them to
// the simulation it receives: its switches and the throw-in state are handed
// over as values (TOverlaySwitches, TBodyEditorTexts) whenever they change,
// its commands are the simulation's, and it follows the simulation's signals
// (the selection, a body picked in the view). Message boxes and exceptions are
// raised only after the driver's step lock is released.
#pragma once

#include "simulator/Simulation.h"

#include <QString>
#include <QWidget>

#include <cstdint>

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

class TSettingsWindow : public QWidget {
    Q_OBJECT
public:
    explicit TSettingsWindow(TSimulation& Simulation, QWidget* Parent = nullptr);

    // Each control by its role; the comment is its objectName, by which
    // findChild, the layout and the window pictures know it.
    QTabWidget* Pages;     // PageControl1
    QWidget* DisplayPage;  // TabSheet1 "Darstellung"
    QWidget* BodiesPage;   // TabSheet2 "Objekte"
    QWidget* ThreadsPage;  // TabSheet3 "Threads"
    QWidget* AccuracyPage; // TabSheet4 "Genauigkeit"

    // "Darstellung"
    QLabel* DiameterZoomLabel;      // Label1
    QSlider* DiameterZoomSlider;    // TrackBar1
    QCheckBox* ObjectCountCheck;    // CheckBox1
    QCheckBox* TimeStepCheck;       // CheckBox2
    QCheckBox* CalcsPerSecondCheck; // CheckBox3
    QCheckBox* BridgedTimeCheck;    // CheckBox4
    QCheckBox* ElapsedDaysCheck;    // CheckBox5
    QCheckBox* NamesCheck;          // CheckBox6
    QCheckBox* ThreadCountCheck;    // CheckBox7
    QCheckBox* DetailsCheck;        // CheckBox9
    QCheckBox* ConservationCheck;   // CheckBox10 "Erhaltungsgr\u00f6\u00dfen anzeigen"
    QCheckBox* TrailsCheck;         // CheckBox11 "Bahnen anzeigen"

    // "Objekte": the body editor ...
    QGroupBox* EditorGroup;     // GroupBox1
    QLabel* NameLabel;          // Label2
    QComboBox* NameBox;         // ComboBox1
    QLabel* MassLabel;          // Label3
    QLineEdit* MassEdit;        // Edit1
    QLabel* DiameterLabel;      // Label4
    QLineEdit* DiameterEdit;    // Edit2
    QPushButton* ThrowInButton; // ToggleBox1, checkable; "Einwerfen" or "Bearbeiten"
    QPushButton* DeleteButton;  // Button5 "Löschen": deletes the selected body
    // ... and the scenario commands
    QGroupBox* GeneratorGroup;      // GroupBox2
    QPushButton* SolarSystemButton; // Button1
    QFrame* GeneratorBevel;         // Bevel1
    QLabel* MassRangeLabel;         // Label5
    QLineEdit* MassMinEdit;         // Edit3
    QLineEdit* MassMaxEdit;         // Edit4
    QLabel* DiameterRangeLabel;     // Label7
    QLineEdit* DiameterMinEdit;     // Edit5
    QLineEdit* DiameterMaxEdit;     // Edit6
    QLabel* SpacingLabel;           // Label10
    QLineEdit* SpacingEdit;         // Edit8
    QLabel* ImpulseLabel;           // Label11
    QLineEdit* ImpulseEdit;         // Edit9
    QLabel* CountLabel;             // Label12
    QLineEdit* CountEdit;           // Edit10
    QPushButton* CubeButton;        // Button2
    QPushButton* SpiralButton;      // Button4
    // ... and the example scenarios, below the generator group
    QLabel* ExamplesLabel; // Label13
    QComboBox* ExampleBox; // ComboBox2

    // "Threads"
    QSpinBox* ThreadCountSpin;   // SpinEdit1
    QCheckBox* SingleCoreCheck;  // CheckBox8
    QPlainTextEdit* ThreadsNote; // Memo1

    // "Genauigkeit"
    QRadioButton* StepModeRadio;      // RadioButton1 "Zeit pro Berechnung konstant halten"
    QRadioButton* PaceModeRadio;      // RadioButton2 "Zeit pro Sekunde konstant halten"
    QLineEdit* AccuracyEdit;          // Edit7
    QLabel* AccuracyUnitLabel;        // Label9
    QPushButton* ApplyAccuracyButton; // Button3
    // ... and, right of them, the method and the adaptive method's tolerance
    QLabel* MethodLabel;      // Label14 "Verfahren:"
    QComboBox* MethodBox;     // ComboBox3
    QLabel* ToleranceLabel;   // Label15 "Toleranz:"
    QLineEdit* ToleranceEdit; // Edit11, enabled for the adaptive method only
    // ... and, below the accuracy mode, exact or approximate forces
    QLabel* ForcesLabel;      // Label16 "Kräfte:"
    QComboBox* ForcesBox;     // ComboBox4 "exakt", "genähert"
    QLabel* ThetaLabel;       // Label17 "θ:"
    QLineEdit* ThetaEdit;     // Edit12, the tree's opening angle, enabled for approximate forces only
    QLabel* SofteningLabel;   // Label18 "Glättungslänge (m):"
    QLineEdit* SofteningEdit; // Edit13, the softening length of every force, 0 for none

    TOverlaySwitches OverlaySwitches() const;
    // Throw-in mode: ThrowInButton is down.
    bool ThrowInMode() const;
    TBodyEditorTexts BodyEditorTexts() const;
    // Fills the body editor from a body picked elsewhere (a click in the
    // view) and captions the toggle "Bearbeiten". This is not a user's edit of
    // the name box, so the name box's change handler does not run and the
    // selection stays as the caller set it.
    void LoadBodyIntoEditor(const TBodyEditorTexts& Texts);
    // The edited body is gone: the toggle throws in again.
    void ForgetEditedBody();

    // Handlers, named after the control's role and the event.
    void FormHide();
    void OnThreadsNoteChanged();
    void OnDiameterZoomChanged();
    void OnAccuracyModeChanged();
    void OnApplyAccuracyClicked();
    void OnThreadCountChanged();
    void OnSingleCoreToggled();
    void OnNameBoxDropDown();
    void OnNameBoxChanged();
    void OnThrowInClicked();
    void OnSolarSystemClicked();
    void OnCubeClicked();
    void OnSpiralClicked();
    // Loads the chosen example as the main window's open button loads a file,
    // and makes it the reset point as the generators do.
    void OnExampleChosen();
    void OnDeleteClicked();
    void OnTrailsToggled();
    void OnMethodChosen();
    void OnToleranceEdited();
    void OnForcesChosen();
    void OnThetaEdited();
    void OnSofteningEdited();
    // A scenario's run settings, shown as if a person had entered them.
    void ShowRunSettings(const TScenarioSettings& Settings);

protected:
    void hideEvent(QHideEvent* Event) override;

private:
    void BuildDarstellung();
    void BuildObjekte();
    void BuildThreads();
    void BuildGenauigkeit();
    void ConnectHandlers();
    void ConnectSimulation();
    // Hands the switches and the throw-in state to the simulation.
    void PublishOverlay();
    void PublishThrowIn();
    // ThrowInButton looks down in the selection's colours.
    void ShowThrowInState(bool Down);
    // Releases ThrowInButton without running its handler.
    void ReleaseToggle();
    // The index of the list entry the name box's text designates, or -1
    // when the text is not the chosen entry's (the user typed).
    int ChosenEntry() const;
    // The generators' fields, Impulse only with it; false (after a message)
    // when the count is outside 0 to 65535.
    bool ReadGeneratorFields(TGeneratorFields& Fields, bool WithImpulse) const;

    TSimulation& Simulation;
};
