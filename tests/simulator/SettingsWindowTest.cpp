// The settings window as laid out (every control where the window's design
// puts it), its display switches, the body editor and the thread count.
#include "tests/simulator/SettingsWindowFixture.h"
#include "tests/simulator/TestMain.h"

// Each case works the window that init() has just made through its real widgets, then compares up
// to three places: the window's own controls, the view held by Simulation, and the bodies and
// thread count behind System() and Driver(). Cases about bodies first put a known set in place,
// and where they pick from the list they bring the bodies page to the front before opening it.
// Refused input surfaces as a message box, which a TBoxCloser must answer while the click is still
// running, or as an exception caught by calling the handler directly. Simulation and the main
// window live on from case to case, so cases rely on init() to restore the starting state.
class SettingsWindowTest : public TSettingsWindowFixture {
    Q_OBJECT
private slots:
    // Changes nothing itself: the expected values are those init() sets before it makes the
    // window, so a new default there has to be followed here.
    void InitialStateMatchesTheDriver()
    {
        QCOMPARE(SettingsWindow->windowTitle(), QStringLiteral("Einstellungen"));
        QCOMPARE(SettingsWindow->Pages->currentWidget(), SettingsWindow->DisplayPage);
        QCOMPARE(Driver()->GetThreadCount(), 0);
        // Driver count 0 is the single-core mode and count 1 is one ordinary thread. The spin
        // field shows 1 for both, so the check box is what tells them apart.
        QVERIFY(SettingsWindow->SingleCoreCheck->isChecked() && SettingsWindow->SingleCoreCheck->isEnabled());
        QCOMPARE(SettingsWindow->ThreadCountSpin->value(), 1);
        QVERIFY(SettingsWindow->StepModeRadio->isChecked());
        QCOMPARE(SettingsWindow->AccuracyUnitLabel->text(), QStringLiteral("s/Berechnung"));
        // "Masse" is text in the edit field, not an entry. The list is filled when it is dropped
        // down, so a new window has none yet.
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("Masse"));
        QCOMPARE(SettingsWindow->NameBox->count(), 0);
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Einwerfen"));
        QVERIFY(SettingsWindow->ThrowInButton->isCheckable() && !SettingsWindow->ThrowInButton->isChecked());
        // These are found by object name, not through a member; a renamed control gives a null
        // pointer here and the failure message names it.
        for (const char* Name : {"Edit1", "Edit2", "Edit3", "Edit10", "ComboBox1", "ToggleBox1", "Memo1", "Bevel1"})
            QVERIFY2(SettingsWindow->findChild<QWidget*>(QString::fromLatin1(Name)), Name);
    }

    // Every control: the page or group it sits on, its caption (or initial
    // text or value) and its place and size there.
    void EveryControlAsLaidOut_data()
    {
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Parent");
        QTest::addColumn<QString>("Caption");
        QTest::addColumn<QRect>("Geometry");
        // Plain literals keep the table readable; the loop below converts them to the column
        // types. Caption holds whatever text the control's kind shows, so for a slider or spin
        // field it is the value as a number.
        struct TRow {
            const char* Name;
            const char* Parent;
            const char* Caption;
            QRect Geometry;
        };
        // Rectangles are x, y, width, height relative to the parent. Some overlap by design:
        // ComboBox1 starts at y 16 and is 29 high, so it ends at 45, while Label3 below it starts
        // at 43. The positions are therefore compared exactly and not tested for overlap.
        const TRow Rows[] = {
            {"Label1", "TabSheet1", "Zoomfaktor Durchmesser:", {0, 0, 178, 18}},
            {"TrackBar1", "TabSheet1", "1", {0, 16, 178, 46}},
            {"CheckBox1", "TabSheet1", "Anzahl Objekte anzeigen", {190, 0, 190, 24}},
            {"CheckBox2", "TabSheet1", "Genauigkeit anzeigen", {190, 24, 168, 24}},
            {"CheckBox3", "TabSheet1", "Berechnungen/sec anzeigen", {190, 48, 210, 24}},
            {"CheckBox4", "TabSheet1", "Zeitüberbrückung anzeigen", {190, 72, 207, 24}},
            {"CheckBox5", "TabSheet1", "vergangene Tage anzeigen", {190, 96, 199, 24}},
            {"CheckBox6", "TabSheet1", "Objektnamen anzeigen", {190, 120, 179, 24}},
            {"CheckBox7", "TabSheet1", "Anzahl Threads anzeigen", {190, 144, 190, 24}},
            {"CheckBox9", "TabSheet1", "Objektdetails anzeigen", {190, 168, 180, 24}},
            {"GroupBox1", "TabSheet2", "aktuelles System bearbeiten:", {0, 0, 233, 187}},
            {"Label2", "GroupBox1Client", "Name:", {0, 0, 45, 18}},
            {"ComboBox1", "GroupBox1Client", "Masse", {0, 16, 223, 29}},
            {"Label3", "GroupBox1Client", "Masse:", {0, 43, 48, 18}},
            {"Edit1", "GroupBox1Client", "0.0e0", {0, 59, 223, 27}},
            {"Label4", "GroupBox1Client", "Durchmesser:", {0, 91, 93, 18}},
            {"Edit2", "GroupBox1Client", "0.0e0", {0, 107, 223, 27}},
            {"ToggleBox1", "GroupBox1Client", "Einwerfen", {0, 139, 223, 25}},
            {"GroupBox2", "TabSheet2", "neues System erzeugen:", {238, 0, 233, 187}},
            {"Button1", "GroupBox2Client", "Sonnensystem", {0, 0, 223, 25}},
            {"Bevel1", "GroupBox2Client", "", {0, 26, 229, 7}},
            {"Label5", "GroupBox2Client", "Masse (von-bis):", {0, 34, 93, 15}},
            {"Edit3", "GroupBox2Client", "1e25", {0, 46, 55, 27}},
            {"Edit4", "GroupBox2Client", "1e29", {54, 46, 55, 27}},
            {"Label7", "GroupBox2Client", "Durchm.(von-bis):", {114, 34, 102, 15}},
            {"Edit5", "GroupBox2Client", "1e8", {114, 46, 55, 27}},
            {"Edit6", "GroupBox2Client", "1e9", {168, 46, 55, 27}},
            {"Label10", "GroupBox2Client", "Abstand:", {0, 74, 51, 15}},
            {"Edit8", "GroupBox2Client", "1e9", {0, 86, 73, 27}},
            {"Label11", "GroupBox2Client", "Impuls:", {75, 74, 42, 15}},
            {"Edit9", "GroupBox2Client", "1e3", {75, 86, 73, 27}},
            {"Label12", "GroupBox2Client", "Anzahl:", {150, 74, 43, 15}},
            {"Edit10", "GroupBox2Client", "100", {150, 86, 73, 27}},
            {"Button2", "GroupBox2Client", "Würfel aus Eigenschaften", {0, 114, 223, 25}},
            {"Button4", "GroupBox2Client", "Spirale aus Eigenschaften", {0, 139, 223, 25}},
            {"SpinEdit1", "TabSheet3", "1", {6, 3, 72, 27}},
            {"CheckBox8", "TabSheet3", "Singlecore optimiert", {6, 27, 164, 24}},
            {"RadioButton1", "TabSheet4", "Zeit pro Berechnung konstant halten", {8, 9, 268, 24}},
            {"RadioButton2", "TabSheet4", "Zeit pro Sekunde konstant halten", {8, 35, 247, 24}},
            {"Edit7", "TabSheet4", "1", {8, 59, 54, 27}},
            {"Label9", "TabSheet4", "s/Berechnung", {62, 65, 92, 18}},
            {"Button3", "TabSheet4", "aktualisieren", {164, 58, 112, 25}},
            {"Label14", "TabSheet4", "Verfahren:", {290, 9, 170, 18}},
            {"ComboBox3", "TabSheet4", "Euler (Standard)", {290, 29, 170, 27}},
            {"Label15", "TabSheet4", "Toleranz:", {290, 62, 170, 18}},
            {"Edit11", "TabSheet4", "1E-9", {290, 80, 100, 27}},
            {"Label16", "TabSheet4", "Kräfte:", {8, 100, 150, 18}},
            {"ComboBox4", "TabSheet4", "exakt", {8, 118, 150, 27}},
            {"Label17", "TabSheet4", "θ:", {164, 100, 60, 18}},
            {"Edit12", "TabSheet4", "0.5", {164, 118, 60, 27}},
        };
        // The object name doubles as the row name, so a failure says which control is off.
        // Captions go through fromUtf8 because of the umlauts and the theta; the names are plain
        // ASCII.
        for (const TRow& Row : Rows)
            QTest::newRow(Row.Name) << QString::fromLatin1(Row.Name) << QString::fromLatin1(Row.Parent)
                                    << QString::fromUtf8(Row.Caption) << Row.Geometry;
    }
    // Runs once per table row, each time on a fresh window, so no row sees what another has done.
    void EveryControlAsLaidOut()
    {
        QFETCH(QString, Name);
        QFETCH(QString, Parent);
        QFETCH(QString, Caption);
        QFETCH(QRect, Geometry);
        // The search goes through all levels below the window, so the parent is checked
        // separately; a control moved to another page would still be found.
        auto* Control = SettingsWindow->findChild<QWidget*>(Name);
        QVERIFY(Control);
        // Controls in a group box sit on an inner client widget, hence parents such as
        // "GroupBox1Client" and not "GroupBox1".
        QCOMPARE(Control->parentWidget()->objectName(), Parent);
        QCOMPARE(Control->geometry(), Geometry);
        // Stays empty for a control that matches none of the casts below, which then passes only
        // with an empty caption in the table.
        QString Shown;
        // The tested classes do not derive from one another, so the order of the casts does not
        // matter. QAbstractButton covers push buttons, check boxes and radio buttons alike.
        if (auto* Label = qobject_cast<QLabel*>(Control))
            Shown = Label->text();
        else if (auto* Button = qobject_cast<QAbstractButton*>(Control))
            Shown = Button->text();
        else if (auto* Edit = qobject_cast<QLineEdit*>(Control))
            Shown = Edit->text();
        else if (auto* Combo = qobject_cast<QComboBox*>(Control))
            Shown = Combo->currentText();
        else if (auto* Group = qobject_cast<QGroupBox*>(Control))
            Shown = Group->title();
        else if (auto* Spin = qobject_cast<QSpinBox*>(Control))
            Shown = QString::number(Spin->value());
        else if (auto* Slider = qobject_cast<QSlider*>(Control))
            Shown = QString::number(Slider->value());
        QCOMPARE(Shown, Caption);
    }

    // "Löschen" sits beside the body editor, inside its group, over no other
    // control, and is disabled while nothing is selected.
    void DeleteButtonCoversNothing()
    {
        QPushButton* Button = SettingsWindow->DeleteButton;
        QCOMPARE(Button->text(), QString::fromUtf8("Löschen"));
        QCOMPARE(Button->parentWidget()->objectName(), QStringLiteral("GroupBox1Client"));
        // rect() of the parent and geometry() of its child use the same coordinates, with the
        // origin at the parent's top left corner, so they can be compared without mapping.
        QVERIFY(Button->parentWidget()->rect().contains(Button->geometry()));
        // Direct children only: the geometry of a deeper widget is relative to its own parent and
        // would be compared in the wrong coordinates.
        for (QWidget* Other : Button->parentWidget()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // The button is among the children found and would intersect itself.
            if (Other != Button)
                QVERIFY2(!Other->geometry().intersects(Button->geometry()), qPrintable(Other->objectName()));
        }
        // The view has been reset and no entry chosen, so there is no body to delete.
        QVERIFY(!Button->isEnabled());
    }

    // The switches added to the display page start off, lie inside it over
    // none of its other controls, and are what the main window reads; the
    // trails switch also has the driver record the paths while it is on.
    void AddedSwitchesCoverNothing_data()
    {
        // Only name and caption are given, no rectangle: these switches may move as long as they
        // stay inside the page and clear of the other controls.
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Caption");
        QTest::newRow("conservation") << QStringLiteral("CheckBox10") << QString::fromUtf8("Erhaltungsgrößen anzeigen");
        QTest::newRow("trails") << QStringLiteral("CheckBox11") << QString::fromUtf8("Bahnen anzeigen");
    }
    void AddedSwitchesCoverNothing()
    {
        QFETCH(QString, Name);
        QFETCH(QString, Caption);
        // Found by object name among the page's direct children, so a box that ended up inside
        // another widget fails here.
        auto* Box = SettingsWindow->DisplayPage->findChild<QCheckBox*>(Name, Qt::FindDirectChildrenOnly);
        QVERIFY(Box);
        // Asks the window for its switches anew at each call and picks the one that belongs to
        // Box, so the same body serves both rows.
        const auto Read = [&] {
            const TOverlaySwitches Show = SettingsWindow->OverlaySwitches();
            return Box == SettingsWindow->ConservationCheck ? Show.Conservation : Show.Trails;
        };
        // The trails belong to the driver, so the flag is copied into On between lock and unlock
        // and only the copy leaves the lambda.
        const auto Recording = [] {
            Driver()->LockSystem();
            const bool On = Driver()->Trails().Recording();
            Driver()->UnlockSystem();
            return On;
        };
        QCOMPARE(Box->text(), Caption);
        // All three start off. Without this, the checks after setChecked(true) could pass on a
        // state that was there before.
        QVERIFY(!Box->isChecked());
        QVERIFY(!Read());
        QVERIFY(!Recording());
        QVERIFY(SettingsWindow->DisplayPage->rect().contains(Box->geometry()));
        for (QWidget* Other : SettingsWindow->DisplayPage->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (Other != Box)
                QVERIFY2(!Other->geometry().intersects(Box->geometry()), qPrintable(Other->objectName()));
        }
        // setChecked emits toggled but not clicked, so this also shows that the driver follows the
        // state of the box and not just a mouse click.
        Box->setChecked(true);
        QVERIFY(Read());
        // Checks both directions in one line: the trails row expects recording to be on, the
        // conservation row expects it to stay off.
        QCOMPARE(Recording(), Box == SettingsWindow->TrailsCheck);
        // Switching off has to end the recording too; the driver would otherwise go on gathering
        // paths that nothing shows.
        Box->setChecked(false);
        QVERIFY(!Recording());
    }

    // The window itself, its pages, and the note along the bottom of the
    // "Threads" page.
    void WindowAndPagesAsLaidOut()
    {
        QCOMPARE(SettingsWindow->windowTitle(), QStringLiteral("Einstellungen"));
        QCOMPARE(SettingsWindow->size(), QSize(475, 230));
        QCOMPARE(SettingsWindow->pos(), QPoint(391, 177));
        // Minimum and maximum equal the size, which is what keeps the user from resizing the
        // window; the fixed rectangles of the controls depend on that.
        QCOMPARE(SettingsWindow->minimumSize(), QSize(475, 230));
        QCOMPARE(SettingsWindow->maximumSize(), QSize(475, 230));
        QCOMPARE(SettingsWindow->Pages->geometry(), QRect(0, 0, 475, 230));
        const QStringList Pages = {"Darstellung", "Objekte", "Threads", "Genauigkeit"};
        QCOMPARE(SettingsWindow->Pages->count(), Pages.size());
        // Captions are checked in tab order, and object names count from 1: page 0 is "TabSheet1",
        // page 3 is "TabSheet4".
        for (int Page = 0; Page < Pages.size(); ++Page) {
            QCOMPARE(SettingsWindow->Pages->tabText(Page), Pages[Page]);
            QCOMPARE(SettingsWindow->Pages->widget(Page)->objectName(), QStringLiteral("TabSheet%1").arg(Page + 1));
        }
        // A widget on a tab page that is not current is not visible, so the page is brought
        // forward and the note awaited before it is measured.
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->ThreadsPage);
        QTRY_VERIFY(SettingsWindow->ThreadsNote->isVisible());
        const QRect Page = SettingsWindow->ThreadsPage->rect();
        // The place is worked out from the page's real height, which depends on the tab bar. On a
        // page 200 high, the 44 high note would start at y 156.
        QCOMPARE(SettingsWindow->ThreadsNote->geometry(), QRect(0, Page.height() - 44, Page.width(), 44));
        QVERIFY(SettingsWindow->ThreadsNote->isReadOnly());
        QVERIFY(!SettingsWindow->ThreadsNote->isEnabled());
        QVERIFY(!SettingsWindow->ThreadsNote->toPlainText().isEmpty());
    }

    // The slider's value reaches the view unscaled, so position 200 means factor 200.0.
    void TrackBarSetsTheDiameterZoom()
    {
        // Starts with 200 because a new window's slider already stands at 1, and setting the value
        // it has emits no valueChanged; the way back to 1 is then a real change.
        SettingsWindow->DiameterZoomSlider->setValue(200);
        QCOMPARE(Simulation->View().DiameterZoom, 200.0);
        SettingsWindow->DiameterZoomSlider->setValue(1);
        QCOMPARE(Simulation->View().DiameterZoom, 1.0);
    }

    // Covers two things: the list is cut at 100 entries and rebuilt at each opening, and
    // rebuilding it leaves everything else in the window and the view alone.
    void NameListHoldsTheFirstHundredBodies()
    {
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->BodiesPage);
        Driver()->Pause(false, false);
        // 250 bodies are well over the limit, so the list has to stop at M99 with 150 bodies left
        // out.
        MakeWindowCube(System(), 250);
        Driver()->Republish();
        // The mass "7", the offset 3 and the pressed toggle are markers. They differ from what a
        // choice would leave behind, so the checks at the end notice one made by accident.
        SettingsWindow->MassEdit->setText(QStringLiteral("7"));
        // PanBy moves by a distance, so the current offset is subtracted to land on a fixed one:
        // from 10, it pans by -7 and ends at 3.
        Simulation->PanBy(3 - Simulation->View().OffsetX, 0);
        QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton); // throw-in mode on
        // Opening fills the list; closing it again without a click must not count as picking an
        // entry.
        SettingsWindow->NameBox->showPopup();
        SettingsWindow->NameBox->hidePopup();
        QCOMPARE(SettingsWindow->NameBox->count(), 100);
        QCOMPARE(ListEntries().first(), QStringLiteral("M0"));
        QCOMPARE(ListEntries().last(), QStringLiteral("M99"));

        // Going from 100 entries to 5 and then to 3 shows that each filling replaces the old
        // entries; appended or left over names would make the list too long.
        SetBodies({{"A", 1e20, 1e6}, {"B", 1e20, 1e6}, {"C", 1e20, 1e6}, {"D", 1e20, 1e6}, {"E", 1e20, 1e6}});
        // Calls the drop-down handler directly, which refills the list without opening the popup.
        SettingsWindow->OnNameBoxDropDown();
        QCOMPARE(ListEntries(), QStringList({"A", "B", "C", "D", "E"}));
        SetBodies({{"X", 1e20, 1e6}, {"Y", 1e20, 1e6}, {"Z", 1e20, 1e6}});
        SettingsWindow->OnNameBoxDropDown();
        QCOMPARE(ListEntries(), QStringList({"X", "Y", "Z"}));

        // Filling the list is not a choice: the text, the editor, the toggle
        // and the view stay as they were.
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("Masse"));
        QCOMPARE(SettingsWindow->MassEdit->text(), QStringLiteral("7"));
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Einwerfen"));
        QVERIFY(SettingsWindow->ThrowInButton->isChecked());
        // -1 stands for no selected body.
        QCOMPARE(Simulation->View().Selected, -1);
        QCOMPARE(Simulation->View().OffsetX, 3);
    }

    // Choosing an entry does four things at once: it fills both number fields, turns the button to
    // editing, releases the throw-in toggle and centres the view on the body. Typing a name undoes
    // the selection.
    void ChoosingABodyFillsTheEditorAndFollowsIt()
    {
        // Set after init() has made the window, so the decimal commas expected below show that the
        // locale counts when the numbers are written. The next init() goes back to the C locale.
        QLocale::setDefault(LocaleNamed(QStringLiteral("de")));
        SetBodies({{"M0", 1e29, 1e9}, {"M1", 1e28, 1e9}, {"Erde", 2e30, 1.4e9}, {"M3", 1e27, 1e9}});
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->BodiesPage);
        // Both offsets are moved off zero, each in its own direction, so that the return to 0, 0
        // after the choice can be seen.
        Simulation->PanBy(5 - Simulation->View().OffsetX, 0);
        Simulation->PanBy(0, -7 - Simulation->View().OffsetY);
        QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton); // throw-in mode on
        QVERIFY(SettingsWindow->ThrowInButton->isChecked());

        ChooseEntry(2);
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("Erde"));
        // Numbers are written with five decimals and an exponent: 2e30 becomes 2,00000E+30 and
        // 1.4e9 becomes 1,40000E+09.
        QCOMPARE(SettingsWindow->MassEdit->text(), QStringLiteral("2,00000E+30"));
        QCOMPARE(SettingsWindow->DiameterEdit->text(), QStringLiteral("1,40000E+09"));
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Bearbeiten"));
        QVERIFY(!SettingsWindow->ThrowInButton->isChecked());
        QCOMPARE(Simulation->View().OffsetX, 0);
        QCOMPARE(Simulation->View().OffsetY, 0);
        QCOMPARE(Simulation->View().Selected, 2);

        // A typed name designates no entry: throw-in caption, no following.
        // It is not completed to a listed name either ("M" to "M0").
        Simulation->PanBy(3 - Simulation->View().OffsetX, 0);
        // The field still holds "Erde"; it is emptied so that the typed "M" stands alone.
        SettingsWindow->NameBox->lineEdit()->clear();
        // Keyboard focus needs an active window and may arrive late, so the case waits for it
        // before typing.
        SettingsWindow->activateWindow();
        SettingsWindow->NameBox->setFocus();
        QTRY_VERIFY(SettingsWindow->NameBox->lineEdit()->hasFocus());
        QTest::keyClicks(SettingsWindow->NameBox->lineEdit(), QStringLiteral("M"));
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("M"));
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Einwerfen"));
        QCOMPARE(Simulation->View().Selected, -1);
        // Following a body would have set the offset back to 0, as the choice above did.
        QCOMPARE(Simulation->View().OffsetX, 3);
        QVERIFY(Plain->Shown.isEmpty());
    }

    // A click in the view selects the body itself and hands its texts over; the editor shows them
    // and changes to editing, but must not run the steps of a choice from the list.
    void EditorLoadedFromAClickInTheViewIsNoChoice()
    {
        SetBodies({{"A", 1e20, 1e6}, {"Erde", 6e24, 1.2e7}});
        // Fills the list first, so "Erde" is a listed name. Writing it into the field must still
        // not count as picking that entry.
        SettingsWindow->OnNameBoxDropDown();
        Simulation->SelectBody(1, false);
        Simulation->PanBy(6 - Simulation->View().OffsetX, 0);
        // The texts are deliberately not in the five-decimal form. Had this run as a choice, the
        // mass would read 6.00000E+24 and the offset would be 0 instead of 6.
        SettingsWindow->LoadBodyIntoEditor(
            {QStringLiteral("Erde"), QStringLiteral("6E24"), QStringLiteral("12000000")});
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("Erde"));
        QCOMPARE(SettingsWindow->MassEdit->text(), QStringLiteral("6E24"));
        QCOMPARE(SettingsWindow->DiameterEdit->text(), QStringLiteral("12000000"));
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Bearbeiten"));
        QCOMPARE(Simulation->View().Selected, 1);
        QCOMPARE(Simulation->View().OffsetX, 6);

        // The edit then goes to that body.
        SettingsWindow->MassEdit->setText(QStringLiteral("7e24"));
        // With the button in its editing role a click applies the fields to the selected body and
        // the button comes back up, instead of switching throw-in mode on.
        QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
        QCOMPARE(System().GetObject(1)->Mass, 7e24);
        QVERIFY(!SettingsWindow->ThrowInButton->isChecked());
    }

    // The list is a snapshot from the moment it was opened, so a picked index may lie past the
    // bodies that exist by then.
    void ChoosingAnEntryBeyondTheListSelectsNothingElse()
    {
        SetBodies({{"A", 1e20, 1e6}, {"B", 1e20, 1e6}, {"C", 1e20, 1e6}, {"D", 1e20, 1e6}, {"E", 1e20, 1e6}});
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->BodiesPage);
        OpenList();
        QCOMPARE(SettingsWindow->NameBox->count(), 5);
        // Bodies merge away before the user picks from the open list.
        SetBodies({{"A", 1e20, 1e6}, {"B", 1e20, 1e6}, {"C", 1e20, 1e6}});
        Simulation->PanBy(4 - Simulation->View().OffsetX, 0);
        const QString Mass = SettingsWindow->MassEdit->text();
        // ClickEntry and not ChooseEntry: the latter would open the list again and refill it with
        // the three remaining bodies, and entry 4 would be gone.
        ClickEntry(4);
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("E"));
        // The view takes index 4 although bodies 0 to 2 are all there are. It is not moved to a
        // neighbour, and the editor, the caption and the offset stay as they were because there is
        // no body to load.
        QCOMPARE(Simulation->View().Selected, 4);
        QCOMPARE(SettingsWindow->MassEdit->text(), Mass);
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Einwerfen"));
        QCOMPARE(Simulation->View().OffsetX, 4);
    }

    // With nothing selected the button is a plain switch for throw-in mode, and neither pressing
    // nor releasing it edits a body.
    void ThrowInToggleOnlyStaysWhereItIsPut()
    {
        SetBodies({{"A", 1e20, 1e6}, {"B", 2e20, 2e6}});
        // A mass unlike that of either body, so an edit applied by mistake would show in the
        // checks below.
        SettingsWindow->MassEdit->setText(QStringLiteral("5e30"));
        QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
        QVERIFY(SettingsWindow->ThrowInButton->isChecked());
        QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
        QVERIFY(!SettingsWindow->ThrowInButton->isChecked());
        QCOMPARE(System().GetObject(0)->Mass, 1e20);
        QCOMPARE(System().GetObject(1)->Mass, 2e20);
        QVERIFY(Plain->Shown.isEmpty());
    }

    void EditAppliesMassThenDiameter_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QString>("MassText");
        QTest::addColumn<QString>("DiameterText");
        QTest::addColumn<QString>("Error");
        QTest::addColumn<double>("Mass");
        QTest::addColumn<double>("Diameter");
        // The values body B gets in the test body; rows in which a part of the edit is refused
        // expect them unchanged, so the two places must agree.
        const double OldMass = 2e20;
        const double OldDiameter = 2e6;
        // Mass and Diameter are what the body holds after the click, and an empty Error means that
        // the edit is accepted.
        QTest::newRow("valid C") << "C"
                                 << "3e30"
                                 << "2.5e9"
                                 << "" << 3e30 << 2.5e9;
        // The comma is the decimal sign here: "3,5e30" is read as 3.5e30.
        QTest::newRow("valid de") << "de"
                                  << "3,5e30"
                                  << "2e9"
                                  << "" << 3.5e30 << 2e9;
        // The text an untouched mass field shows has a decimal point, which the German locale
        // refuses. The mass is read first, so the valid diameter 2e9 is not applied either.
        QTest::newRow("mass refused: default text on de") << "de"
                                                          << "0.0e0"
                                                          << "2e9"
                                                          << "\"0.0e0\" is an invalid float" << OldMass << OldDiameter;
        // Any mass is taken as typed; the engine keeps bodies of mass 0 or
        // below finite.
        QTest::newRow("mass 0") << "C"
                                << "0"
                                << "2e9"
                                << "" << 0.0 << 2e9;
        QTest::newRow("negative mass") << "de"
                                       << "-3e30"
                                       << "2e9"
                                       << "" << -3e30 << 2e9;
        // The edit is not all or nothing: the mass 3e30 is already in the body when "1,5" is
        // refused under the C locale, and only the diameter keeps its old value.
        QTest::newRow("diameter refused after the mass") << "C"
                                                         << "3e30"
                                                         << "1,5"
                                                         << "\"1,5\" is an invalid float" << 3e30 << OldDiameter;
    }
    // Body B is edited between two neighbours, which shows that only the selected index is
    // touched.
    void EditAppliesMassThenDiameter()
    {
        QFETCH(QString, Locale);
        QFETCH(QString, MassText);
        QFETCH(QString, DiameterText);
        QFETCH(QString, Error);
        QFETCH(double, Mass);
        QFETCH(double, Diameter);
        QLocale::setDefault(LocaleNamed(Locale));
        SetBodies({{"A", 1e20, 1e6}, {"B", 2e20, 2e6}, {"C", 3e20, 3e6}});
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->BodiesPage);
        ChooseEntry(1);
        // Typed after the choice, because choosing an entry writes both fields and would overwrite
        // the texts.
        SettingsWindow->MassEdit->setText(MassText);
        SettingsWindow->DiameterEdit->setText(DiameterText);

        if (Error.isEmpty()) {
            QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
        } else {
            // The user's press; its error would reach the application's error dialog.
            SettingsWindow->ThrowInButton->setChecked(true);
            // Calling the handler directly lets ErrorOf catch the exception and compare its text.
            // setChecked emits no clicked signal, so the handler runs once here, with the button
            // already down as after a real press.
            QCOMPARE(ErrorOf([] { SettingsWindow->OnThrowInClicked(); }), Error);
        }
        QCOMPARE(System().GetObject(1)->Mass, Mass);
        QCOMPARE(System().GetObject(1)->Diameter, Diameter);
        QCOMPARE(System().GetObject(0)->Mass, 1e20);
        QCOMPARE(System().GetObject(2)->Diameter, 3e6);
        QCOMPARE(System().Backup.At(1)->Mass, 2e20); // a reset undoes the edit
        // The exception leaves the handler before the button is released, so after a refusal it
        // stays down; after an accepted edit it is up.
        QCOMPARE(SettingsWindow->ThrowInButton->isChecked(), !Error.isEmpty());
        QVERIFY(Plain->Shown.isEmpty());

        // The button is still down here, so the next click lets it up, and the handler must apply
        // the edit all the same. "7e30" and "7e9" have no decimal sign and are valid in both
        // locales.
        if (!Error.isEmpty()) {
            // Releasing the button tries the edit again.
            SettingsWindow->MassEdit->setText(QStringLiteral("7e30"));
            SettingsWindow->DiameterEdit->setText(QStringLiteral("7e9"));
            QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
            QCOMPARE(System().GetObject(1)->Mass, 7e30);
            QCOMPARE(System().GetObject(1)->Diameter, 7e9);
            QVERIFY(!SettingsWindow->ThrowInButton->isChecked());
        }
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Bearbeiten"));
        QCOMPARE(Simulation->View().Selected, 1);
    }

    // A selection is an index, and a merge shifts the bodies behind it. The edit must notice that
    // the index now means another body and refuse, rather than change the wrong one.
    void EditRefusesABodyThatMergedAway()
    {
        // A and B touch and merge in the first step; "Ziel" then moves from
        // index 2 to 1 and "Andere" takes index 2.
        SetBodies(
            {{"A", 1e30, 1e9, 0.0}, {"B", 1e30, 1e9, 1e8}, {"Ziel", 1e24, 1e7, 1e12}, {"Andere", 1e24, 1e7, 2e12}});
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->BodiesPage);
        ChooseEntry(2);
        QCOMPARE(Simulation->View().Selected, 2);
        // A and B have radii of 5e8 each and centres 1e8 apart, so they overlap from the start and
        // one step is enough to make them one body.
        Driver()->RunSteps(1);
        QCOMPARE(System().GetCount(), 3);
        // Index 2 is still in range but holds another body, so a range check alone would let the
        // edit through.
        QCOMPARE(System().GetObject(2)->Name, std::string("Andere"));

        // Both numbers are valid, so the missing body is the one reason left for a refusal.
        SettingsWindow->MassEdit->setText(QStringLiteral("5e30"));
        SettingsWindow->DiameterEdit->setText(QStringLiteral("5e9"));
        QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
        QCOMPARE(Plain->Shown, QStringList({BodyGone}));
        QVERIFY(!SettingsWindow->ThrowInButton->isChecked());
        // Index 1 is now "Ziel" and index 2 "Andere"; neither may have taken the new values.
        QCOMPARE(System().GetObject(1)->Mass, 1e24);
        QCOMPARE(System().GetObject(2)->Mass, 1e24);
        QCOMPARE(System().GetObject(2)->Diameter, 1e7);

        // An index past the end of the list is refused the same way, even
        // with numbers that would be refused themselves.
        Plain->Shown.clear();
        SetBodies({{"A", 1e20, 1e6}});
        // The message expected below is the one about the missing body and not one about the
        // number, so the body has to be looked up before the text is read.
        SettingsWindow->MassEdit->setText(QStringLiteral("kaputt"));
        QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
        QCOMPARE(Plain->Shown, QStringList({BodyGone}));
        QCOMPARE(System().GetObject(0)->Mass, 1e20);
    }

    void RefusalsReachTheUserThroughTheApplication()
    {
        // The window's own message boxes and the application's error dialog,
        // as a user meets them.
        Plain.reset();
        // The window is made anew after the fixture's box closer is gone. Left running, that
        // closer would answer the plain boxes as well and could take their texts before the local
        // one does.
        delete SettingsWindow;
        SettingsWindow = new TSettingsWindow(*Simulation);
        SettingsWindow->show();
        SetBodies({{"A", 1e20, 1e6}});
        {
            // Collects the application's error dialogs, which is where a refused number ends up.
            // Each click returns once its box has been answered, so the texts come in the order of
            // the clicks.
            TBoxCloser Errors(QStringLiteral("ErrorBox"));
            SettingsWindow->CountEdit->setText(QStringLiteral("zehn"));
            QTest::mouseClick(SettingsWindow->CubeButton, Qt::LeftButton);
            SettingsWindow->AccuracyEdit->setText(QStringLiteral("1,5"));
            QTest::mouseClick(SettingsWindow->ApplyAccuracyButton, Qt::LeftButton);
            QCOMPARE(Errors.Shown, QStringList({"\"zehn\" is an invalid integer", "\"1,5\" is an invalid float"}));
        }
        {
            // Hides the fixture's member of the same name, which is empty since the reset above.
            TBoxCloser Plain(QStringLiteral("MessageBox"));
            // 70000 is a proper integer and passes the reading step; it fails the range check of 0
            // to 65535, which answers with a plain box instead of the error dialog.
            SettingsWindow->CountEdit->setText(QStringLiteral("70000"));
            QTest::mouseClick(SettingsWindow->SpiralButton, Qt::LeftButton);
            Simulation->SelectBody(3, false); // beyond the one body
            QTest::mouseClick(SettingsWindow->ThrowInButton, Qt::LeftButton);
            QCOMPARE(Plain.Shown, QStringList({"Die Anzahl muss zwischen 0 und 65535 liegen!", BodyGone}));
        }
        // The one body is still there: neither the refused cube nor the refused spiral replaced
        // the system.
        QCOMPARE(System().GetCount(), 1);
        QVERIFY(!SettingsWindow->ThrowInButton->isChecked());
    }

    // A refused number ends its handler with the error dialog, and the other
    // receivers of the same click still run.
    void RefusedNumberLetsTheOtherReceiversRun()
    {
        // Starts the driver, so that the paused title at the end is a change caused by the click
        // on the cube button.
        QTest::mouseClick(SimulatorWindow->RunButton, Qt::LeftButton);
        QCOMPARE(SimulatorWindow->windowTitle(), QStringLiteral("Kelvara"));
        int OtherReceivers = 0;
        // Connected after the window's own handler and so called after it, as Qt calls slots in
        // the order of connection. An exception escaping from that handler would end the signal
        // before this counter is reached.
        connect(SettingsWindow->CubeButton, &QPushButton::clicked, SettingsWindow, [&] { ++OtherReceivers; });
        TBoxCloser Errors(QStringLiteral("ErrorBox"));
        SettingsWindow->CountEdit->setText(QStringLiteral("zehn"));
        QTest::mouseClick(SettingsWindow->CubeButton, Qt::LeftButton);
        QCOMPARE(Errors.Shown, QStringList({"\"zehn\" is an invalid integer"}));
        QCOMPARE(OtherReceivers, 1);
        // The click pauses the run even though its number is refused, so the driver is parked
        // again when the case ends.
        QCOMPARE(SimulatorWindow->windowTitle(), QStringLiteral("Kelvara (pausiert)"));
        VerifyParked();
    }

    // The spin field and the check box share one driver setting: more than one thread rules out
    // the single-core mode, and at 1 the box decides between counts 1 and 0.
    void ThreadCountFollowsSpinFieldAndCheckBox()
    {
        SettingsWindow->ThreadCountSpin->setValue(4);
        QVERIFY(!SettingsWindow->SingleCoreCheck->isEnabled());
        QVERIFY(!SettingsWindow->SingleCoreCheck->isChecked());
        QCOMPARE(Driver()->GetThreadCount(), 4);

        // Back at 1 the box can be used again but does not check itself, so the driver gets 1 and
        // not the 0 it started with.
        SettingsWindow->ThreadCountSpin->setValue(1);
        QVERIFY(SettingsWindow->SingleCoreCheck->isEnabled());
        QVERIFY(!SettingsWindow->SingleCoreCheck->isChecked());
        QCOMPARE(Driver()->GetThreadCount(), 1);

        // Checking the box turns the count from 1 to 0 and unchecking it turns it back, with the
        // spin field left at 1.
        QTest::mouseClick(SettingsWindow->SingleCoreCheck, Qt::LeftButton);
        QVERIFY(SettingsWindow->SingleCoreCheck->isChecked());
        QCOMPARE(Driver()->GetThreadCount(), 0);
        QTest::mouseClick(SettingsWindow->SingleCoreCheck, Qt::LeftButton);
        QCOMPARE(Driver()->GetThreadCount(), 1);

        SettingsWindow->ThreadCountSpin->setValue(32);
        QCOMPARE(Driver()->GetThreadCount(), 32);
        SettingsWindow->ThreadCountSpin->setValue(2);
        QCOMPARE(Driver()->GetThreadCount(), 2);
        // The driver stays parked: thread changes do not resume it.
        VerifyParked();
    }

    // Each change of the spin field or the check box hands the driver one
    // thread count: the one that holds.
    void ThreadCountIsSetOncePerChange()
    {
        QList<int> Counts;
        // SettingsWindow is the context object, so the connection ends when init() deletes the
        // window. Simulation lives on, and without a context later cases would still call the
        // lambda.
        connect(Simulation, &TSimulation::ThreadCountChanged, SettingsWindow,
                [&](std::int32_t Count) { Counts << Count; });
        // Unchecking the box by itself means count 1, so without care this change would report 1
        // as well as 4.
        SettingsWindow->ThreadCountSpin->setValue(4); // unchecks "Singlecore optimiert" as well
        QCOMPARE(Counts, QList<int>{4});
        SettingsWindow->ThreadCountSpin->setValue(1);
        QCOMPARE(Counts, (QList<int>{4, 1}));
        QTest::mouseClick(SettingsWindow->SingleCoreCheck, Qt::LeftButton);
        // The click adds a single 0, with no 1 in between from the spin field.
        QCOMPARE(Counts, (QList<int>{4, 1, 0}));
        QCOMPARE(Driver()->GetThreadCount(), 0);
    }

    // Choosing a name from the list runs the name box's handler once, also
    // when the name was not in the field before.
    void ChoosingANameRunsTheHandlerOnce()
    {
        SetBodies({{"A", 1e20, 1e6}, {"B", 2e20, 2e6}, {"C", 3e20, 3e6}});
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->BodiesPage);
        // Every run writes the mass field; the field is emptied behind each
        // write, so that the next run writes it anew.
        int MassWrites = 0;
        // Counts runs of the handler by their effect on the mass field, since textChanged is
        // emitted only if the text really differs.
        connect(SettingsWindow->MassEdit, &QLineEdit::textChanged, SettingsWindow, [&] {
            ++MassWrites;
            // clear() would itself emit textChanged and be counted as another run, so the field's
            // signals are held back until the lambda returns.
            const QSignalBlocker Quiet(SettingsWindow->MassEdit);
            SettingsWindow->MassEdit->clear();
        });
        // "B" is new to the field, so both the changed text and the picked entry could set the
        // handler off; together they may run it once.
        ChooseEntry(1);
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("B"));
        QCOMPARE(MassWrites, 1);
        QCOMPARE(Simulation->View().Selected, 1);
        // The text does not change this time, yet picking the entry must still run the handler, so
        // that the body's current values are loaded again.
        ChooseEntry(1); // the name is in the field already
        QCOMPARE(MassWrites, 2);
        ChooseEntry(2);
        QCOMPARE(MassWrites, 3);
        QCOMPARE(Simulation->View().Selected, 2);
    }
};

// The include below brings in the moc output for the test class. It is needed because the Q_OBJECT
// class is declared in this source file and not in a header.
KELVARA_QTEST_MAIN(SettingsWindowTest)
#include "SettingsWindowTest.moc"
