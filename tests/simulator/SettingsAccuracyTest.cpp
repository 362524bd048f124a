// The settings window's "Genauigkeit" page: the accuracy mode, the method
// and its tolerance, the forces and their angle, and what an example sets.
#include "tests/simulator/SettingsWindowFixture.h"
#include "simulator/StepLockGuard.h"
#include "tests/simulator/TestMain.h"

class SettingsAccuracyTest : public TSettingsWindowFixture {
    Q_OBJECT
private slots:
    void AccuracyModeTakesEffectOnUpdate()
    {
        QLocale::setDefault(LocaleNamed(QStringLiteral("de")));
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->AccuracyPage);
        QTest::mouseClick(SettingsWindow->PaceModeRadio, Qt::LeftButton);
        QCOMPARE(SettingsWindow->AccuracyUnitLabel->text(), QStringLiteral("h/Sekunde"));
        QVERIFY(!Simulation->ConstantTimePerSecond());
        SettingsWindow->AccuracyEdit->setText(QStringLiteral("2"));
        QTest::mouseClick(SettingsWindow->ApplyAccuracyButton, Qt::LeftButton);
        QVERIFY(Simulation->ConstantTimePerSecond());
        QCOMPARE(Simulation->TargetTimePerSecond(), 7200.0);

        // Only the unit changes until "aktualisieren" is pressed.
        QTest::mouseClick(SettingsWindow->StepModeRadio, Qt::LeftButton);
        QCOMPARE(SettingsWindow->AccuracyUnitLabel->text(), QStringLiteral("s/Berechnung"));
        QVERIFY(Simulation->ConstantTimePerSecond());

        SettingsWindow->AccuracyEdit->setText(QStringLiteral("0,5"));
        QTest::mouseClick(SettingsWindow->ApplyAccuracyButton, Qt::LeftButton);
        QVERIFY(!Simulation->ConstantTimePerSecond());
        Driver()->RunSteps(1);
        QCOMPARE(Driver()->GetTimeStep(), 0.5);
    }

    // The method's controls lie inside the page and cover none of the
    // accuracy mode's.
    void MethodControlsCoverNoOther()
    {
        const QRect Page(0, 0, 471, 199);
        for (QWidget* Added :
             std::initializer_list<QWidget*>{SettingsWindow->MethodLabel, SettingsWindow->MethodBox,
                                             SettingsWindow->ToleranceLabel, SettingsWindow->ToleranceEdit}) {
            QVERIFY(Page.contains(Added->geometry()));
            for (QWidget* Given : std::initializer_list<QWidget*>{
                     SettingsWindow->StepModeRadio, SettingsWindow->PaceModeRadio, SettingsWindow->AccuracyEdit,
                     SettingsWindow->AccuracyUnitLabel, SettingsWindow->ApplyAccuracyButton})
                QVERIFY2(!Added->geometry().intersects(Given->geometry()),
                         qPrintable(Added->objectName() + " covers " + Given->objectName()));
        }
    }

    // The forces' controls lie inside the page and cover none of the
    // accuracy mode's, none of the method's, nor each other.
    void ForcesControlsCoverNoOther()
    {
        const QRect Page(0, 0, 471, 199);
        const std::initializer_list<QWidget*> Added{SettingsWindow->ForcesLabel,    SettingsWindow->ForcesBox,
                                                    SettingsWindow->ThetaLabel,     SettingsWindow->ThetaEdit,
                                                    SettingsWindow->SofteningLabel, SettingsWindow->SofteningEdit};
        const std::initializer_list<QWidget*> Others{
            SettingsWindow->StepModeRadio,     SettingsWindow->PaceModeRadio,       SettingsWindow->AccuracyEdit,
            SettingsWindow->AccuracyUnitLabel, SettingsWindow->ApplyAccuracyButton, SettingsWindow->MethodLabel,
            SettingsWindow->MethodBox,         SettingsWindow->ToleranceLabel,      SettingsWindow->ToleranceEdit};
        for (QWidget* New : Added) {
            QCOMPARE(New->parentWidget(), SettingsWindow->AccuracyPage);
            QVERIFY(Page.contains(New->geometry()));
            for (QWidget* Other : Others)
                QVERIFY2(!New->geometry().intersects(Other->geometry()),
                         qPrintable(New->objectName() + " covers " + Other->objectName()));
            for (QWidget* Other : Added)
                QVERIFY2(Other == New || !New->geometry().intersects(Other->geometry()),
                         qPrintable(New->objectName() + " covers " + Other->objectName()));
        }
    }

    // The choice sets the driver's forces; the angle is open for the tree
    // only, and a refused one is reported as any refused field and leaves
    // the angle as it was.
    void ForcesChoiceAndTheta()
    {
        QStringList Items;
        for (int I = 0; I < SettingsWindow->ForcesBox->count(); ++I)
            Items << SettingsWindow->ForcesBox->itemText(I);
        QCOMPARE(Items, QStringList({"exakt", QString::fromUtf8("genähert")}));
        QCOMPARE(SettingsWindow->ForcesBox->currentIndex(), 0);
        QCOMPARE(Driver()->GetForces(), TForceKind::Exact);
        QVERIFY(!SettingsWindow->ThetaEdit->isEnabled());
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->AccuracyPage);

        const struct {
            int Index;
            TForceKind Kind;
        } Choices[] = {{1, TForceKind::Tree}, {0, TForceKind::Exact}, {1, TForceKind::Tree}};
        for (const auto& Choice : Choices) {
            SettingsWindow->ForcesBox->setCurrentIndex(Choice.Index);
            emit SettingsWindow->ForcesBox->activated(Choice.Index);
            QCOMPARE(Driver()->GetForces(), Choice.Kind);
            QCOMPARE(SettingsWindow->ThetaEdit->isEnabled(), Choice.Kind == TForceKind::Tree);
        }

        SettingsWindow->ThetaEdit->setFocus();
        SettingsWindow->ThetaEdit->selectAll();
        QTest::keyClicks(SettingsWindow->ThetaEdit, QStringLiteral("0.7"));
        QTest::keyClick(SettingsWindow->ThetaEdit, Qt::Key_Return);
        QCOMPARE(Driver()->GetTheta(), 0.7);
        {
            TBoxCloser Errors(QStringLiteral("ErrorBox"));
            for (const char* Refused : {"eng", "0", "-1", "1.5"}) {
                SettingsWindow->ThetaEdit->selectAll();
                QTest::keyClicks(SettingsWindow->ThetaEdit, QString::fromLatin1(Refused));
                QTest::keyClick(SettingsWindow->ThetaEdit, Qt::Key_Return);
            }
            // A number outside the range is told by its range, and the
            // field shows the angle in force again.
            const QString Range = QString::fromUtf8("θ muss größer als 0 und höchstens 1 sein!");
            QCOMPARE(Errors.Shown, QStringList({"\"eng\" is an invalid float", Range, Range, Range}));
        }
        QCOMPARE(Driver()->GetTheta(), 0.7);
        QCOMPARE(SettingsWindow->ThetaEdit->text(), QStringLiteral("0.7"));
    }

    // The softening length is open whatever the forces: typed, it is the
    // driver's from the next step on and the readout starts anew; a refused
    // one is reported as any refused field and leaves the length as it was.
    void SofteningField()
    {
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->AccuracyPage);
        QCOMPARE(SettingsWindow->SofteningEdit->text(), QStringLiteral("0"));
        QVERIFY(SettingsWindow->SofteningEdit->isEnabled());
        SettingsWindow->SofteningEdit->setFocus();
        SettingsWindow->SofteningEdit->selectAll();
        QTest::keyClicks(SettingsWindow->SofteningEdit, QStringLiteral("2.5e9"));
        QTest::keyClick(SettingsWindow->SofteningEdit, Qt::Key_Return);
        QCOMPARE(Driver()->GetSoftening(), 2.5e9);
        Driver()->RunSteps(1);
        {
            TStepLockGuard Lock(Driver());
            QCOMPARE(Driver()->System()->Softening(), 2.5e9);
        }
        {
            TBoxCloser Errors(QStringLiteral("ErrorBox"));
            for (const char* Refused : {"eng", "-1", "inf"}) {
                SettingsWindow->SofteningEdit->selectAll();
                QTest::keyClicks(SettingsWindow->SofteningEdit, QString::fromLatin1(Refused));
                QTest::keyClick(SettingsWindow->SofteningEdit, Qt::Key_Return);
            }
            QCOMPARE(Errors.Shown, QStringList({"\"eng\" is an invalid float", "\"-1\" is an invalid float",
                                                "\"inf\" is an invalid float"}));
        }
        QCOMPARE(Driver()->GetSoftening(), 2.5e9);
        SettingsWindow->SofteningEdit->selectAll();
        QTest::keyClicks(SettingsWindow->SofteningEdit, QStringLiteral("0"));
        QTest::keyClick(SettingsWindow->SofteningEdit, Qt::Key_Return);
        QCOMPARE(Driver()->GetSoftening(), 0.0);
    }

    // An example shows its forces and angle as if chosen; one that names
    // none of them is run on exact forces again.
    void ExampleSetsForces()
    {
        SettingsWindow->ThetaEdit->setText(QStringLiteral("0.9"));
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->ThreadsPage);
        QTRY_VERIFY(SettingsWindow->ExampleBox->isVisible());
        const struct {
            const char* Example;
            const char* Forces;
            bool Tree;
        } Rows[] = {{"Galaxienkollision-20000", "genähert", true}, {"Trojaner", "exakt", false}};
        for (const auto& Row : Rows) {
            const int Entry = SettingsWindow->ExampleBox->findData(
                QString::fromLatin1(Row.Example) + QStringLiteral(".xgs"), Qt::ToolTipRole);
            QVERIFY(Entry >= 0);
            SettingsWindow->ExampleBox->setCurrentIndex(Entry);
            emit SettingsWindow->ExampleBox->activated(Entry);
            QCOMPARE(Driver()->GetForces(), Row.Tree ? TForceKind::Tree : TForceKind::Exact);
            QCOMPARE(SettingsWindow->ForcesBox->currentText(), QString::fromUtf8(Row.Forces));
            QCOMPARE(SettingsWindow->ThetaEdit->isEnabled(), Row.Tree);
            QCOMPARE(SettingsWindow->ThetaEdit->text(), QStringLiteral("0.5"));
            QCOMPARE(Driver()->GetTheta(), 0.5);
            // And its softening, none when it names none.
            QCOMPARE(Driver()->GetSoftening(), Row.Tree ? 2e19 : 0.0);
            QCOMPARE(SettingsWindow->SofteningEdit->text(), QString::fromLatin1(Row.Tree ? "2E19" : "0"));
        }
    }

    // The choice sets the driver's method; the tolerance is open for the
    // adaptive method only, and a refused one is reported as any refused
    // field and leaves the tolerance as it was.
    void MethodChoiceAndTolerance()
    {
        QStringList Items;
        for (int I = 0; I < SettingsWindow->MethodBox->count(); ++I)
            Items << SettingsWindow->MethodBox->itemText(I);
        QCOMPARE(Items, QStringList({"Euler (Standard)", "Leapfrog", "Yoshida 4. Ordnung", "IAS15 (adaptiv)",
                                     "Leapfrog (Kick-Drift-Kick)", "Yoshida 4. Ordnung (Kick-Drift-Kick)",
                                     "Wisdom-Holman (ein Zentralkörper)"}));
        QCOMPARE(SettingsWindow->MethodBox->currentIndex(), 0);
        QCOMPARE(Driver()->GetIntegrator(), TIntegratorKind::Euler);
        QVERIFY(!SettingsWindow->ToleranceEdit->isEnabled());
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->AccuracyPage);

        const struct {
            int Index;
            TIntegratorKind Kind;
        } Choices[] = {{3, TIntegratorKind::Ias15},        {1, TIntegratorKind::Leapfrog},
                       {2, TIntegratorKind::Yoshida4},     {5, TIntegratorKind::Yoshida4Kdk},
                       {6, TIntegratorKind::WisdomHolman}, {0, TIntegratorKind::Euler},
                       {3, TIntegratorKind::Ias15}};
        for (const auto& Choice : Choices) {
            SettingsWindow->MethodBox->setCurrentIndex(Choice.Index);
            emit SettingsWindow->MethodBox->activated(Choice.Index);
            QCOMPARE(Driver()->GetIntegrator(), Choice.Kind);
            QCOMPARE(SettingsWindow->ToleranceEdit->isEnabled(), Choice.Kind == TIntegratorKind::Ias15);
        }

        SettingsWindow->ToleranceEdit->setFocus();
        SettingsWindow->ToleranceEdit->selectAll();
        QTest::keyClicks(SettingsWindow->ToleranceEdit, QStringLiteral("1e-11"));
        QTest::keyClick(SettingsWindow->ToleranceEdit, Qt::Key_Return);
        QCOMPARE(Driver()->GetTolerance(), 1e-11);
        {
            TBoxCloser Errors(QStringLiteral("ErrorBox"));
            for (const char* Refused : {"fein", "0", "-1e-9"}) {
                SettingsWindow->ToleranceEdit->selectAll();
                QTest::keyClicks(SettingsWindow->ToleranceEdit, QString::fromLatin1(Refused));
                QTest::keyClick(SettingsWindow->ToleranceEdit, Qt::Key_Return);
            }
            const QString Range = QString::fromUtf8("Die Toleranz muss größer als 0 sein!");
            QCOMPARE(Errors.Shown, QStringList({"\"fein\" is an invalid float", Range, Range}));
        }
        QCOMPARE(Driver()->GetTolerance(), 1e-11);
        QCOMPARE(SettingsWindow->ToleranceEdit->text(), QStringLiteral("1E-11"));
        Driver()->SetTolerance(DefaultTolerance);
    }

    // An example shows its method, tolerance and pace as if typed in: the
    // pace in hours per real second, which "aktualisieren" reads back.
    void ExampleSetsMethodStepAndPace()
    {
        SettingsWindow->Pages->setCurrentWidget(SettingsWindow->ThreadsPage);
        QTRY_VERIFY(SettingsWindow->ExampleBox->isVisible());
        const int Entry = SettingsWindow->ExampleBox->findData(QStringLiteral("Trojaner.xgs"), Qt::ToolTipRole);
        QVERIFY(Entry >= 0);
        SettingsWindow->ExampleBox->setCurrentIndex(Entry);
        emit SettingsWindow->ExampleBox->activated(Entry);
        QCOMPARE(Driver()->GetIntegrator(), TIntegratorKind::Yoshida4);
        QCOMPARE(SettingsWindow->MethodBox->currentText(), QStringLiteral("Yoshida 4. Ordnung"));
        QVERIFY(!SettingsWindow->ToleranceEdit->isEnabled());
        QVERIFY(SettingsWindow->PaceModeRadio->isChecked());
        QCOMPARE(SettingsWindow->AccuracyUnitLabel->text(), QStringLiteral("h/Sekunde"));
        QVERIFY(Simulation->ConstantTimePerSecond());
        QCOMPARE(Simulation->TargetTimePerSecond(), 1e8);
        QCOMPARE(StrToFloat(SettingsWindow->AccuracyEdit->text()) * 3600.0, 1e8);
        // The narrow field shows the number's head, not its last digits.
        QCOMPARE(SettingsWindow->AccuracyEdit->cursorPosition(), 0);
        // The file's step is the step of the next one.
        Simulation->EndTimePerSecond();
        Driver()->RunSteps(1);
        QCOMPARE(Driver()->GetTimeStep(), 187000.0);

        const int Adaptive = SettingsWindow->ExampleBox->findData(QStringLiteral("Pythagoras.xgs"), Qt::ToolTipRole);
        SettingsWindow->ExampleBox->setCurrentIndex(Adaptive);
        emit SettingsWindow->ExampleBox->activated(Adaptive);
        QCOMPARE(SettingsWindow->MethodBox->currentText(), QStringLiteral("IAS15 (adaptiv)"));
        QVERIFY(SettingsWindow->ToleranceEdit->isEnabled());
        QCOMPARE(SettingsWindow->ToleranceEdit->text(), QStringLiteral("2E-11"));
        QCOMPARE(Driver()->GetTolerance(), 2e-11);
        Driver()->SetTolerance(DefaultTolerance);
    }

    void AccuracyModeRefusals()
    {
        SettingsWindow->AccuracyEdit->setText(QStringLiteral("schnell"));
        // Time per calculation: the constant mode is already off when the value is refused.
        SetPace(true, Simulation->TargetTimePerSecond());
        Driver()->SetTimeStep(3.0);
        Driver()->RunSteps(1);
        QCOMPARE(ErrorOf([] { SettingsWindow->OnApplyAccuracyClicked(); }),
                 QStringLiteral("\"schnell\" is an invalid float"));
        QVERIFY(!Simulation->ConstantTimePerSecond());
        Driver()->RunSteps(1);
        QCOMPARE(Driver()->GetTimeStep(), 3.0);

        // Time per second: nothing changes.
        SettingsWindow->PaceModeRadio->setChecked(true);
        SetPace(false, 5.0);
        QCOMPARE(ErrorOf([] { SettingsWindow->OnApplyAccuracyClicked(); }),
                 QStringLiteral("\"schnell\" is an invalid float"));
        QVERIFY(!Simulation->ConstantTimePerSecond());
        QCOMPARE(Simulation->TargetTimePerSecond(), 5.0);
    }
};

KELVARA_QTEST_MAIN(SettingsAccuracyTest)
#include "SettingsAccuracyTest.moc"
