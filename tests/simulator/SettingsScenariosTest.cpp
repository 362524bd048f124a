// The settings window's scenario commands: the generators, the examples and
// "Sonnensystem", each the new reset point.
#include "tests/simulator/SettingsWindowFixture.h"
#include "tests/simulator/TestMain.h"

// Replaces the running system of bodies through the settings window's buttons and example list,
// then checks what became of the old one. A typical test puts known bodies in with SetBodies,
// starts the driver, triggers one control and calls VerifyParked before it reads System(). It then
// compares the live bodies with System().Backup, the copy that Pause(true, true) returns to. Where
// a file supplies the bodies, the same file is loaded into a separate TGSystem for comparison, so
// the tests need a working directory in which "scenarios/" and "solsys.xgs" can be found. Refused
// input and a missing file must leave both the bodies and the backup as they were.
class SettingsScenariosTest : public TSettingsWindowFixture {
    Q_OBJECT
private slots:
    // Qt Test runs this before the test of the same name and calls that test once per row. The
    // values of a row must follow the order and types of the columns, and QFETCH finds them by
    // column name. A Count of -1 marks a row whose input is refused. Error holds text that the
    // handler raises itself, Message holds text shown in a box, and no row sets both.
    void GeneratorsBecomeTheResetPoint_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<bool>("Spiral");
        QTest::addColumn<QString>("CountText");
        QTest::addColumn<int>("Count");
        QTest::addColumn<QString>("Error");
        QTest::addColumn<QString>("Message");
        const QString Range = QStringLiteral("Die Anzahl muss zwischen 0 und 65535 liegen!");
        QTest::newRow("cube de defaults") << "de" << false << "100" << 100 << ""
                                          << "";
        QTest::newRow("cube C defaults") << "C" << false << "100" << 100 << ""
                                         << "";
        QTest::newRow("spiral de defaults") << "de" << true << "100" << 100 << ""
                                            << "";
        QTest::newRow("cube of none") << "C" << false << "0" << 0 << ""
                                      << "";
        QTest::newRow("spiral of none") << "C" << true << "0" << 0 << ""
                                        << "";
        // Together with the rows of none, this pins both ends of the accepted range: 0 and 65535
        // pass, while -1 and 70000 below are refused with the range message.
        QTest::newRow("largest count") << "C" << false << "65535" << 65535 << ""
                                       << "";
        QTest::newRow("count too large") << "C" << false << "70000" << -1 << "" << Range;
        QTest::newRow("negative count") << "C" << true << "-1" << -1 << "" << Range;
        // Text that is no integer fails while it is parsed, before there is a number to hold
        // against the range, so it is expected in Error and not in Message.
        QTest::newRow("count not a number") << "C" << false << "zehn" << -1 << "\"zehn\" is an invalid integer"
                                            << "";
    }
    void GeneratorsBecomeTheResetPoint()
    {
        QFETCH(QString, Locale);
        QFETCH(bool, Spiral);
        QFETCH(QString, CountText);
        QFETCH(int, Count);
        QFETCH(QString, Error);
        QFETCH(QString, Message);
        QLocale::setDefault(LocaleNamed(Locale));
        // The two old bodies differ from any generated result in name and count, so the checks
        // below can tell a replaced system from one that was kept.
        SetBodies({{"Alt0", 1e20, 1e6}, {"Alt1", 1e20, 1e6, 1e10}});
        Simulation->SelectBody(1, false);
        // PanBy moves by a difference, so subtracting the present offset brings OffsetX to exactly
        // 9, whatever it was before.
        Simulation->PanBy(9 - Simulation->View().OffsetX, 0);
        Driver()->Run();
        SettingsWindow->CountEdit->setText(CountText);
        QPushButton* Button = Spiral ? SettingsWindow->SpiralButton : SettingsWindow->CubeButton;

        // A row with an expected error calls the handler directly inside ErrorOf, which hands back
        // the error text; a mouse click would give the test nothing to compare.
        if (Error.isEmpty())
            QTest::mouseClick(Button, Qt::LeftButton);
        else
            QCOMPARE(ErrorOf([&] { Spiral ? SettingsWindow->OnSpiralClicked() : SettingsWindow->OnCubeClicked(); }),
                     Error);

        // Checked before the refused rows return, so a refused count has to park the driver just
        // as a successful one does.
        VerifyParked();
        QCOMPARE(Plain->Shown, Message.isEmpty() ? QStringList() : QStringList({Message}));
        // Unlike a chosen example, which clears the selection and fits the view, a generator
        // leaves both the selection and the pan alone.
        QCOMPARE(Simulation->View().Selected, 1);
        QCOMPARE(Simulation->View().OffsetX, 9);
        // A refused count must not touch the reset point: the backup still holds the two old
        // bodies.
        if (Count < 0) {
            QCOMPARE(System().Backup.Count(), 2);
            QCOMPARE(System().Backup.At(0)->Name, std::string("Alt0"));
            return;
        }
        QCOMPARE(System().GetCount(), Count);
        QCOMPARE(System().Backup.Count(), Count);
        // With a count of 0 there is no first or last body to look at. Otherwise names run from M0
        // to M(Count - 1), so 100 bodies end at M99 and the largest count ends at M65534.
        if (Count > 0) {
            QCOMPARE(System().GetObject(0)->Name, std::string("M0"));
            QCOMPARE(System().GetObject(0)->Mass, 1e29);
            QCOMPARE(System().GetObject(0)->Diameter, 1e9);
            QCOMPARE(QString::fromStdString(System().GetObject(Count - 1)->Name), QStringLiteral("M%1").arg(Count - 1));
            QCOMPARE(System().Backup.At(Count - 1)->PosX, System().GetObject(Count - 1)->PosX);
        }
        // A reset returns to the generated system.
        Driver()->Pause(true, true);
        QCOMPARE(System().GetCount(), Count);
    }

    // The mass fields of the generators may hold any numbers: every index
    // gets its body, also one whose mass comes out as 0 or below.
    void GeneratorsTakeAnyMasses_data()
    {
        QTest::addColumn<bool>("Spiral");
        QTest::addColumn<QString>("MassMin");
        QTest::addColumn<QString>("MassMax");
        QTest::addColumn<QString>("CountText");
        // Step is (1e29 - -1e29) / 2 = 1e29, so the two masses are 1e29 and 0.
        QTest::newRow("lower bound below 0, the last body reaches 0") << false << "-1e29"
                                                                      << "1e29"
                                                                      << "2";
        // Here the step is 2e27: body 50 comes out at 0 and the last one, body 99, at -9.8e28.
        QTest::newRow("lower bound below 0, spiral") << true << "-1e29"
                                                     << "1e29"
                                                     << "100";
        // The lower field holds the larger number, so the step is negative, -1e27, and the masses
        // rise from 0 to 9.9e28.
        QTest::newRow("upper bound 0, rising") << false << "1e29"
                                               << "0"
                                               << "100";
        QTest::newRow("negative upper bound") << true << "1e25"
                                              << "-1e25"
                                              << "3";
        QTest::newRow("no bodies") << false << "-5"
                                   << "-5"
                                   << "0";
    }
    void GeneratorsTakeAnyMasses()
    {
        QFETCH(bool, Spiral);
        QFETCH(QString, MassMin);
        QFETCH(QString, MassMax);
        QFETCH(QString, CountText);
        SetBodies({{"Alt", 1e20, 1e6}});
        Driver()->Run();
        SettingsWindow->MassMinEdit->setText(MassMin);
        SettingsWindow->MassMaxEdit->setText(MassMax);
        SettingsWindow->CountEdit->setText(CountText);
        // ErrorOf is used here for a run that should succeed: an empty string means that the
        // handler raised nothing. The text is compared only after VerifyParked.
        const QString Error = ErrorOf(
            [&] { Spiral ? SettingsWindow->OnSpiralClicked() : SettingsWindow->OnCubeClicked(); });
        VerifyParked();
        QCOMPARE(Error, QString());
        QCOMPARE(System().GetCount(), CountText.toInt());
        QCOMPARE(System().Backup.Count(), CountText.toInt());
        const double Max = MassMax.toDouble();
        // Body 0 gets the upper bound and each further one a step less, so the lower bound itself
        // is never reached. For a count of 0 this divides 0.0 by 0 and gives NaN, which does no
        // harm because the loop below then has no bodies to visit.
        const double Step = (Max - MassMin.toDouble()) / CountText.toInt();
        for (int Index = 0; Index < System().GetCount(); ++Index)
            QCOMPARE(System().GetObject(Index)->Mass, Max - Index * Step);
    }

    // The examples lie in the free space of the "Threads" page and cover
    // none of its controls.
    void ExamplesListCoversNoControl()
    {
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->ThreadsPage);
        QTRY_VERIFY(SettingsWindow->ExampleBox->isVisible());
        QCOMPARE(SettingsWindow->ExamplesLabel->text(), QStringLiteral("Beispiele:"));
        // The casts give the braced list one element type; without them the label and the combo
        // box are different pointer types and the loop does not compile.
        for (QWidget* Added : {static_cast<QWidget*>(SettingsWindow->ExamplesLabel),
                               static_cast<QWidget*>(SettingsWindow->ExampleBox)}) {
            // Geometry is relative to the parent widget, so the overlap checks mean something only
            // while the widgets share this page as their parent.
            QCOMPARE(Added->parentWidget(), SettingsWindow->ThreadsPage);
            QVERIFY2(SettingsWindow->ThreadsPage->rect().contains(Added->geometry()), qPrintable(Added->objectName()));
            for (QWidget* Other : {static_cast<QWidget*>(SettingsWindow->ThreadCountSpin),
                                   static_cast<QWidget*>(SettingsWindow->SingleCoreCheck),
                                   static_cast<QWidget*>(SettingsWindow->ThreadsNote)})
                QVERIFY2(!Added->geometry().intersects(Other->geometry()), qPrintable(Added->objectName()));
        }
        QVERIFY(!SettingsWindow->ExamplesLabel->geometry().intersects(SettingsWindow->ExampleBox->geometry()));
    }

    // The wheel and the keys of the closed list load nothing: they would
    // replace the system at every notch. Enter and the arrows open the list.
    void ExamplesLoadOnlyByAChoice()
    {
        SetBodies({{"Alt", 1e20, 1e6}});
        // Taken after SetBodies, so that only what the wheel and the keys do could change the
        // number compared below.
        const std::size_t Steps = Simulation->History().UndoCount();
        SettingsWindow->show();
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->ThreadsPage);
        QTRY_VERIFY(SettingsWindow->ExampleBox->isVisible());
        const QPoint Middle = SettingsWindow->ExampleBox->rect().center();
        // A delta of 120 is one notch of an ordinary wheel. The four notches add up to two
        // downwards, so movements of the list could not cancel out and go unnoticed.
        for (const int Delta : {-120, 120, -120, -120}) {
            QWheelEvent Notch(Middle, SettingsWindow->ExampleBox->mapToGlobal(Middle), QPoint(), QPoint(0, Delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(SettingsWindow->ExampleBox, &Notch);
        }
        // D is the first letter of two titles, so it would find an entry if typing selected one in
        // the closed list. The popup is hidden after each key because the arrows open it, and the
        // next key has to meet a closed list again.
        for (const Qt::Key Key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_D, Qt::Key_End}) {
            QTest::keyClick(SettingsWindow->ExampleBox, Key);
            SettingsWindow->ExampleBox->hidePopup();
        }
        QCOMPARE(System().GetCount(), 1);
        QCOMPARE(System().GetObject(0)->Name, std::string("Alt"));
        QCOMPARE(SettingsWindow->ExampleBox->currentIndex(), -1);
        QCOMPARE(Simulation->History().UndoCount(), Steps);

        // Enter in the open list is a choice.
        QTest::keyClick(SettingsWindow->ExampleBox, Qt::Key_Return);
        QAbstractItemView* List = SettingsWindow->ExampleBox->view();
        QTRY_VERIFY(List->isVisible());
        // Setting the view's current index only highlights the row; the Return key that follows
        // makes it a choice. The row is looked up by the file name in its tooltip, so the test
        // does not depend on titles or positions.
        List->setCurrentIndex(List->model()->index(
            SettingsWindow->ExampleBox->findData(QStringLiteral("Doppelstern.xgs"), Qt::ToolTipRole), 0));
        QTest::keyClick(List, Qt::Key_Return);
        QTRY_VERIFY(!List->isVisible());
        QCOMPARE(System().GetCount(), 3);
        // After loading, the box goes back to showing no entry.
        QCOMPARE(SettingsWindow->ExampleBox->currentIndex(), -1);
        QCOMPARE(SettingsWindow->ExampleBox->currentText(), QString());
        SettingsWindow->hide();
    }

    // Each example by its title, in the order of its file names; the file
    // name in its tooltip.
    void ExamplesListNamesTheScenarios()
    {
        QStringList Titles, Files;
        for (int I = 0; I < SettingsWindow->ExampleBox->count(); ++I) {
            Titles << SettingsWindow->ExampleBox->itemText(I);
            Files << SettingsWindow->ExampleBox->itemData(I, Qt::ToolTipRole).toString();
        }
        QCOMPARE(Titles,
                 QStringList({"Drei Sterne auf einer Acht", "Planet um einen Doppelstern", "Erde, Mond und Satellit",
                              "Zwei Galaxien, 2000 Sterne", "Zwei Galaxien, 20000 Sterne", "Ring um einen Planeten",
                              QString::fromUtf8("Pythagoreisches Dreikörperproblem"), "Jupiters Trojaner"}));
        // The order is that of the names without their suffix. Comparing whole names character by
        // character would put "Galaxienkollision-20000.xgs" before "Galaxienkollision.xgs", since
        // '-' sorts before '.'.
        QCOMPARE(Files, QStringList({"Achterschleife.xgs", "Doppelstern.xgs", "Erde-Mond-Satellit.xgs",
                                     "Galaxienkollision.xgs", "Galaxienkollision-20000.xgs", "Planetenring.xgs",
                                     "Pythagoras.xgs", "Trojaner.xgs"}));
        // The open list shows the longest title whole.
        QAbstractItemView* List = SettingsWindow->ExampleBox->view();
        // A combo box's popup otherwise takes its width from the box, which can be narrower than
        // the longest title.
        QVERIFY(List->minimumWidth() >= List->sizeHintForColumn(0));
        // Nothing is chosen until the user chooses.
        QCOMPARE(SettingsWindow->ExampleBox->currentIndex(), -1);
    }

    // Choosing an example pauses through the main window, loads the file as
    // the open button does, makes it the reset point, starts its time at 0
    // and fits it into the view; choosing it again loads it afresh.
    void ChosenExampleBecomesTheResetPoint()
    {
        TGSystem Expected;
        LoadFromXML(Expected, "scenarios/Doppelstern.xgs");
        QCOMPARE(Expected.GetCount(), 3);
        SetBodies({{"Alt", 1e20, 1e6}});
        Simulation->Run();
        QVERIFY(!SimulatorWindow->windowTitle().contains(QStringLiteral("pausiert")));
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->ThreadsPage);
        QTRY_VERIFY(SettingsWindow->ExampleBox->isVisible());
        const int Entry = SettingsWindow->ExampleBox->findData(QStringLiteral("Doppelstern.xgs"), Qt::ToolTipRole);
        QVERIFY(Entry >= 0);
        // The first pass replaces the old body, the second the same example after it has moved on,
        // which shows that choosing it again really reloads it.
        for (int Time = 0; Time < 2; ++Time) {
            // Sets up a pan, a selection and a running time that loading must undo. Without the
            // wait for a time above 0, the later comparison with 0 would prove nothing.
            Simulation->ResetView();
            Simulation->PanBy(4 - Simulation->View().OffsetX, 0);
            Simulation->SelectBody(0, false);
            QTRY_VERIFY(Driver()->GetElapsedTime() > 0.0);
            SettingsWindow->ExampleBox->showPopup();
            QAbstractItemView* List = SettingsWindow->ExampleBox->view();
            QTRY_VERIFY(List->isVisible());
            // visualRect answers in the viewport's coordinates, so the click has to go to the
            // viewport and not to the list itself.
            const QRect Cell = List->visualRect(List->model()->index(Entry, 0));
            QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, Cell.center());
            QTRY_VERIFY(!List->isVisible());

            VerifyParked();
            QVERIFY(SimulatorWindow->windowTitle().contains(QStringLiteral("pausiert")));
            QCOMPARE(System().GetCount(), 3);
            QCOMPARE(System().Backup.Count(), 3);
            for (int I = 0; I < 3; ++I) {
                QCOMPARE(System().GetObject(I)->Name, Expected.GetObject(I)->Name);
                QCOMPARE(System().GetObject(I)->PosX, Expected.GetObject(I)->PosX);
            }
            QCOMPARE(Driver()->GetElapsedTime(), 0.0);
            QCOMPARE(SettingsWindow->ExampleBox->currentIndex(), -1);
            QCOMPARE(Simulation->View().Selected, -1);
            // Fitting once more must change nothing, which shows the view was already fitted. The
            // scale is also held against a default TView, so that a view never fitted at all
            // cannot pass.
            TView Fitted = Simulation->View();
            SimulatorWindow->FitToMotion();
            QCOMPARE(Simulation->View().OffsetX, Fitted.OffsetX);
            QCOMPARE(Simulation->View().Scale, Fitted.Scale);
            QVERIFY(Fitted.Scale != TView{}.Scale);
            // Let the bodies move, then reset: back to the example. The
            // example is paced, so it moves by the window's ticks (stopped here).
            Simulation->Run();
            Simulation->AdvancePace(1.0);
            QTRY_VERIFY(Driver()->GetElapsedTime() > 0.0);
            Driver()->Pause(true, true);
            QCOMPARE(System().GetCount(), 3);
            QCOMPARE(System().GetObject(0)->PosX, Expected.GetObject(0)->PosX);
            // Leaves the example running for the next pass, which waits for an elapsed time above
            // 0 before choosing it again.
            Simulation->Run();
            Simulation->AdvancePace(1.0);
        }
        QVERIFY(Plain->Shown.isEmpty());
    }

    void SolarSystemBecomesTheResetPoint()
    {
        TGSystem Expected;
        LoadFromXML(Expected, "solsys.xgs");
        // An empty file would make the comparison of counts worthless and leave no first body to
        // compare.
        QVERIFY(Expected.GetCount() > 0);
        SetBodies({{"Alt", 1e20, 1e6}});
        Driver()->Run();
        QTest::mouseClick(SettingsWindow->SolarSystemButton, Qt::LeftButton);
        VerifyParked();
        QCOMPARE(System().GetCount(), Expected.GetCount());
        QCOMPARE(System().Backup.Count(), Expected.GetCount());
        QCOMPARE(System().GetObject(0)->Name, Expected.GetObject(0)->Name);
    }

    void SolarSystemFileMissing()
    {
        SetBodies({{"Alt", 1e20, 1e6}});
        Driver()->Run();
        QTemporaryDir Empty;
        QVERIFY(Empty.isValid());
        // The program looks for "solsys.xgs" relative to the current folder, so moving into an
        // empty one makes it missing. The old folder is restored before the results are checked,
        // because a failing QVERIFY returns at once and would leave the process in a folder that
        // QTemporaryDir removes.
        const QString Here = QDir::currentPath();
        QVERIFY(QDir::setCurrent(Empty.path()));
        const QString Error = ErrorOf([] { SettingsWindow->OnSolarSystemClicked(); });
        QVERIFY(QDir::setCurrent(Here));
        QVERIFY2(Error.contains(QStringLiteral("solsys.xgs")), qPrintable(Error));
        // The failed load still parks the driver, and the old body remains both live and as the
        // reset point.
        VerifyParked();
        QCOMPARE(System().GetCount(), 1);
        QCOMPARE(System().Backup.Count(), 1);
        QCOMPARE(System().GetObject(0)->Name, std::string("Alt"));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the generated .moc has to be included
// after it for its meta-object code to be compiled.
KELVARA_QTEST_MAIN(SettingsScenariosTest)
#include "SettingsScenariosTest.moc"
