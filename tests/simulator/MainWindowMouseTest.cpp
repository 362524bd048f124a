// The mouse over the main window's view: a click selects, a drag pans or
// throws a body in, the wheel zooms.
#include "tests/simulator/MainWindowFixture.h"
#include "tests/simulator/TestMain.h"

// Plays mouse presses, moves, releases and wheel notches into the view box and then reads the
// outcome from three places: the simulation's view (offset, scale, selection), the settings
// window's editor, and the body list. The fixture's init() and cleanup() give every data row new
// windows, so a test starts without selection or pan left by the one before. UseBodies() comes
// first where the bodies matter, because it replaces the default solar system and pauses the
// driver, which keeps positions fixed while the pointer moves.
class MainWindowMouseTest : public TMainWindowFixture {
    Q_OBJECT
private slots:
    // Press and release without a move is a click: the nearest body is
    // chosen and loaded into the settings window's editor, and the name box's
    // own change handler does not undo the choice.
    void ClickSelectsAndFillsTheEditor_data()
    {
        // The same body is expected in two spellings: the mass takes the locale's decimal
        // separator, while the diameter has neither fraction nor digit grouping and so reads alike
        // in both.
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QString>("Mass");
        QTest::addColumn<QString>("Diameter");
        QTest::newRow("C") << "C"
                           << "1.5E30"
                           << "1392000000";
        QTest::newRow("de_DE") << "de_DE"
                               << "1,5E30"
                               << "1392000000";
    }
    void ClickSelectsAndFillsTheEditor()
    {
        QFETCH(QString, Locale);
        QFETCH(QString, Mass);
        QFETCH(QString, Diameter);
        // Set before the click, because the click is what formats the numbers into the editor. The
        // fixture's cleanup() puts the C locale back for the next row.
        QLocale::setDefault(QLocale(Locale));
        UseBodies([](TGSystem& S) {
            AddBody(S, "Links", PixelsToWorld(-100), 0);
            AddBody(S, "Sonne", PixelsToWorld(100), PixelsToWorld(50), 1.392e9, 0xFFFFFF, 1.5e30);
        });
        // PanBy() takes a distance, so subtracting the present offset lands on exactly 5. A value
        // other than 0 lets the later check show that selecting a body leaves the pan alone.
        Simulation->PanBy(5 - Simulation->View().OffsetX, 0);
        // The click is off the body on purpose: before the pan, "Sonne" lies 10 pixels further
        // right and 10 further down, and "Links" 190 pixels to the left. Nearness decides, not a
        // hit on the disc.
        QTest::mouseClick(SimulatorWindow->ViewBox, Qt::LeftButton, {}, Centre() + QPoint(90, 40));
        QCOMPARE(Simulation->View().Selected, 1);
        QCOMPARE(Simulation->View().OffsetX, 5);
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("Sonne"));
        QCOMPARE(SettingsWindow->MassEdit->text(), Mass);
        QCOMPARE(SettingsWindow->DiameterEdit->text(), Diameter);
        // With a body selected the button offers editing instead of throwing in. It must stay
        // unchecked, or the next press in the view would start a throw.
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Bearbeiten"));
        QVERIFY(!SettingsWindow->ThrowInButton->isChecked());
        QCOMPARE(System().GetCount(), 2);
    }

    void ClickWithoutBodiesChangesNothing()
    {
        UseBodies([](TGSystem&) {});
        QTest::mouseClick(SimulatorWindow->ViewBox, Qt::LeftButton, {}, QPoint(10, 10));
        // -1 stands for no selection. With an empty system there is no nearest body, so the click
        // has to leave it and the editor's texts as they are.
        QCOMPARE(Simulation->View().Selected, -1);
        QCOMPARE(SettingsWindow->NameBox->currentText(), QStringLiteral("Masse"));
        QCOMPARE(SettingsWindow->ThrowInButton->text(), QStringLiteral("Einwerfen"));
    }

    // One move event of one pixel between press and release pans by that
    // pixel, each later move by its own distance from the last, and the
    // release is no click.
    void OnePixelDragPans()
    {
        // One body is present so that a release wrongly taken for a click would select it and turn
        // Selected from -1 to 0.
        UseBodies([](TGSystem& S) { AddBody(S, "A", 0, 0); });
        QTest::mousePress(SimulatorWindow->ViewBox, Qt::LeftButton, {}, QPoint(100, 100));
        QTest::mouseMove(SimulatorWindow->ViewBox, QPoint(101, 100));
        QCOMPARE(Simulation->View().OffsetX, 1);
        QCOMPARE(Simulation->View().OffsetY, 0);
        QTest::mouseMove(SimulatorWindow->ViewBox, QPoint(111, 95));
        QTest::mouseRelease(SimulatorWindow->ViewBox, Qt::LeftButton, {}, QPoint(111, 95));
        // 1 from the first move plus 10 from the second. Measuring the second move from the press
        // instead would add 11 and give 12.
        QCOMPARE(Simulation->View().OffsetX, 11);
        QCOMPARE(Simulation->View().OffsetY, -5);
        QCOMPARE(Simulation->View().Selected, -1);
        // Without a button held, moves change nothing.
        QTest::mouseMove(SimulatorWindow->ViewBox, QPoint(200, 200));
        QCOMPARE(Simulation->View().OffsetX, 11);
    }

    // Moves arrive with and without a button held. One without a button
    // means the release went elsewhere: the drag ends there, whether it
    // panned or threw, and the pointer moving on changes nothing.
    void MoveWithoutAButtonEndsTheDrag_data()
    {
        QTest::addColumn<bool>("Throwing");
        QTest::newRow("panning") << false;
        QTest::newRow("throwing in") << true;
    }
    void MoveWithoutAButtonEndsTheDrag()
    {
        QFETCH(bool, Throwing);
        UseBodies([](TGSystem& S) { AddBody(S, "A", 0, 0); });
        // The editor gets values that would make a valid body, so in the throwing row an unchanged
        // count means the drag was dropped, not that the input was refused.
        SettingsWindow->NameBox->setEditText(QStringLiteral("Komet"));
        SettingsWindow->MassEdit->setText(QStringLiteral("1e20"));
        SettingsWindow->DiameterEdit->setText(QStringLiteral("1e6"));
        SettingsWindow->ThrowInButton->setChecked(Throwing);
        // Builds the event by hand to choose the held buttons freely. Qt reports no button as the
        // cause of a move, hence NoButton, and passes the held ones separately. sendEvent()
        // delivers before it returns, so the checks can follow directly.
        auto Move = [](QPoint At, Qt::MouseButtons Held) {
            QMouseEvent Event(QEvent::MouseMove, At, SimulatorWindow->ViewBox->mapToGlobal(At), Qt::NoButton, Held,
                              Qt::NoModifier);
            QApplication::sendEvent(SimulatorWindow->ViewBox, &Event);
        };
        QTest::mousePress(SimulatorWindow->ViewBox, Qt::LeftButton, {}, QPoint(100, 100));
        Move(QPoint(110, 100), Qt::LeftButton);
        const int Panned = Throwing ? 0 : 10;
        QCOMPARE(Simulation->View().OffsetX, Panned);
        // No release is ever sent. If this move still panned, the offset would become 50; the
        // second one shows that the drag does not resume either.
        Move(QPoint(150, 120), Qt::NoButton);
        Move(QPoint(200, 150), Qt::NoButton);
        QCOMPARE(Simulation->View().OffsetX, Panned);
        QCOMPARE(Simulation->View().OffsetY, 0);
        QCOMPARE(Simulation->View().Selected, -1);
        QCOMPARE(System().GetCount(), 1);
    }

    void ThrowsInWithAnyButton_data()
    {
        QTest::addColumn<Qt::MouseButton>("Button");
        QTest::addColumn<QPoint>("Drag");
        QTest::newRow("left, at rest") << Qt::LeftButton << QPoint(0, 0);
        QTest::newRow("right, at rest") << Qt::RightButton << QPoint(0, 0);
        QTest::newRow("left, 10 pixels right") << Qt::LeftButton << QPoint(10, 0);
        QTest::newRow("middle, down and left") << Qt::MiddleButton << QPoint(-3, 4);
    }
    void ThrowsInWithAnyButton()
    {
        QFETCH(Qt::MouseButton, Button);
        QFETCH(QPoint, Drag);
        UseBodies([](TGSystem& S) { AddBody(S, "Sonne", 0, 0); });
        ArmThrowIn(QStringLiteral("Komet"), QStringLiteral("1e20"), QStringLiteral("2.5e6"));
        const QPoint Press = Centre() + QPoint(50, -100);
        QTest::mousePress(SimulatorWindow->ViewBox, Button, {}, Press);
        // The stop halfway tells the total drag from the last move: for 10 pixels the release
        // comes 5 after the stop, yet the speed must match all 10.
        if (!Drag.isNull())
            QTest::mouseMove(SimulatorWindow->ViewBox, Press + Drag / 2);
        QTest::mouseRelease(SimulatorWindow->ViewBox, Button, {}, Press + Drag);
        QCOMPARE(Simulation->View().OffsetX, 0); // no panning while throwing
        QCOMPARE(Simulation->View().Selected, -1);
        QCOMPARE(System().GetCount(), 2);
        const TMasseObjekt& Body = *System().GetObject(1);
        QCOMPARE(Body.Name, std::string("Komet"));
        QCOMPARE(Body.Mass, 1e20);
        QCOMPARE(Body.Diameter, 2.5e6);
        QCOMPARE(Body.Color, 0xFFFFFF);
        // The position comes from the press, not the release. The view is neither panned nor
        // zoomed here, so 50 pixels right of the centre is PixelsToWorld(50).
        QVERIFY(std::abs(Body.PosX - PixelsToWorld(50)) < 1.0);
        QVERIFY(std::abs(Body.PosY - PixelsToWorld(-100)) < 1.0);
        // The drag's world length is divided by 100000. At 100 pixels to the astronomical unit, 10
        // pixels are about 1.496e10 metres, giving about 149,600 metres per second; no drag gives
        // 0.
        QVERIFY(std::abs(Body.SpeedX - PixelsToWorld(Drag.x()) / 100000.0) < 1e-6);
        QVERIFY(std::abs(Body.SpeedY - PixelsToWorld(Drag.y()) / 100000.0) < 1e-6);
        QVERIFY(SettingsWindow->ThrowInButton->isChecked()); // ready for the next throw
    }

    void RefusedThrowIn_data()
    {
        // Box tells two refusals apart: "MessageBox" for texts that can be read but make no
        // acceptable body, "ErrorBox" for a text that is no number.
        QTest::addColumn<QString>("Name");
        QTest::addColumn<QString>("Mass");
        QTest::addColumn<QString>("Diameter");
        QTest::addColumn<QString>("Box");
        QTest::addColumn<QString>("Message");
        const QString Refused = QString::fromUtf8("Neue Masse konnte nicht hinzugefügt werden!");
        QTest::newRow("empty name") << ""
                                    << "1e20"
                                    << "1e6"
                                    << "MessageBox" << Refused;
        QTest::newRow("mass 0") << "Komet"
                                << "0"
                                << "1e6"
                                << "MessageBox" << Refused;
        QTest::newRow("mass not a number") << "Komet"
                                           << "abc"
                                           << "1e6"
                                           << "ErrorBox"
                                           << "\"abc\" is an invalid float";
        // In the C locale a comma is no decimal separator, so "1,5" is refused as a whole and not
        // read as 1.
        QTest::newRow("diameter not a number") << "Komet"
                                               << "1e20"
                                               << "1,5"
                                               << "ErrorBox"
                                               << "\"1,5\" is an invalid float";
        // The mass is read first: its refusal is the one shown.
        QTest::newRow("neither a number") << "Komet"
                                          << "abc"
                                          << "1,5"
                                          << "ErrorBox"
                                          << "\"abc\" is an invalid float";
    }
    void RefusedThrowIn()
    {
        QFETCH(QString, Name);
        QFETCH(QString, Mass);
        QFETCH(QString, Diameter);
        QFETCH(QString, Box);
        QFETCH(QString, Message);
        UseBodies([](TGSystem& S) { AddBody(S, "Sonne", 0, 0); });
        ArmThrowIn(Name, Mass, Diameter);
        // Must exist before the release, which opens the dialog. Comparing whole lists below also
        // proves that exactly one box appeared.
        TModalCatcher Catcher;
        QTest::mousePress(SimulatorWindow->ViewBox, Qt::LeftButton, {}, QPoint(30, 30));
        QVERIFY(Catcher.Messages.isEmpty()); // the texts are read when the drag ends
        QTest::mouseRelease(SimulatorWindow->ViewBox, Qt::LeftButton, {}, QPoint(30, 30));
        QCOMPARE(Catcher.Boxes, QStringList{Box});
        QCOMPARE(Catcher.Messages, QStringList{Message});
        QCOMPARE(System().GetCount(), 1);
        // The refused press ended there: moving on pans nothing.
        QTest::mouseMove(SimulatorWindow->ViewBox, QPoint(60, 50));
        QCOMPARE(Simulation->View().OffsetX, 0);
        QCOMPARE(Simulation->View().OffsetY, 0);
    }

    // Offsets are rounded at every notch (half to even), so they need not come back.
    void WheelZooms()
    {
        // Opposite offsets of 7 and -7 let the loop check that rounding treats both signs alike.
        Simulation->PanBy(7 - Simulation->View().OffsetX, -7 - Simulation->View().OffsetY);
        QList<int> Out;
        for (int i = 0; i < 5; ++i) {
            Wheel(-1);
            Out << Simulation->View().OffsetX;
            QCOMPARE(Simulation->View().OffsetY, -Simulation->View().OffsetX);
        }
        // 7 * 0.8 = 5.6 gives 6, then 4.8 gives 5, 4.0 gives 4, 3.2 gives 3 and 2.4 gives 2.
        QCOMPARE(Out, (QList<int>{6, 5, 4, 3, 2}));
        QVERIFY(std::abs(Simulation->View().Scale - 100.0 * 0.8 * 0.8 * 0.8 * 0.8 * 0.8) < 1e-12);
        for (int i = 0; i < 5; ++i) {
            Wheel(1);
            // 2 * 1.25 = 2.5 is a tie and goes to the even 2, so the offset sticks there; rounding
            // halves up would give 3.
            QCOMPARE(Simulation->View().OffsetX, 2);
        }
        // The scale is not rounded, and 0.8 * 1.25 = 1, so it does come back, apart from
        // floating-point error.
        QVERIFY(std::abs(Simulation->View().Scale - 100.0) < 1e-12);
        // A wheel that sends two notches at once zooms twice.
        Wheel(2);
        // 100 * 1.25 * 1.25; a single zoom would stop at 125.
        QVERIFY(std::abs(Simulation->View().Scale - 156.25) < 1e-12);
    }

    // While a body is thrown in, the drag shows as an arrow until the release.
    void ThrowInShowsTheDrag()
    {
        UseBodies([](TGSystem&) {});
        ArmThrowIn(QStringLiteral("Komet"), QStringLiteral("1e20"), QStringLiteral("1e6"));
        // Counts pixels whose green exceeds both red and blue by more than 40, which leaves out
        // black, white and grey, such as the frame. grab() renders the box on the spot, so no
        // paint event has to be awaited.
        auto GreenPixels = [] {
            const QImage Picture = SimulatorWindow->ViewBox->grab().toImage();
            int Count = 0;
            for (int y = 0; y < Picture.height(); ++y)
                for (int x = 0; x < Picture.width(); ++x) {
                    const QColor C = Picture.pixelColor(x, y);
                    Count += C.green() > C.red() + 40 && C.green() > C.blue() + 40;
                }
            return Count;
        };
        QTest::mousePress(SimulatorWindow->ViewBox, Qt::LeftButton, {}, QPoint(300, 300));
        QTest::mouseMove(SimulatorWindow->ViewBox, QPoint(400, 250));
        // The drag runs 100 pixels across and 50 up, about 112 long, so an arrow over its full
        // length passes 100.
        QVERIFY(GreenPixels() > 100);
        QTest::mouseRelease(SimulatorWindow->ViewBox, Qt::LeftButton, {}, QPoint(400, 250));
        QCOMPARE(System().GetCount(), 1);
        // The new body is in the picture by now but is white, as ThrowsInWithAnyButton() checks,
        // so it adds nothing to the count.
        QCOMPARE(GreenPixels(), 0);
    }
};

// The .moc file included after this holds the class's meta-object code, needed because Q_OBJECT
// stands in a .cpp file; Qt Test finds the private slots through it.
KELVARA_QTEST_MAIN(MainWindowMouseTest)
#include "MainWindowMouseTest.moc"
