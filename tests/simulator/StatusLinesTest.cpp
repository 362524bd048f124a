// The status lines: their exact texts, the switches, and the locale's separator.
#include "simulator/DrawSystem.h"
#include "tests/simulator/TestMain.h"

#include <QObject>

namespace {

TStatusValues SampleValues()
{
    TStatusValues V;
    V.ObjectCount = 3;
    V.TimeStep = 0.5;
    V.CalcsPerSecond = 12.6;
    // On paper this is a tie at two decimals, but the double nearest to 1.005 lies just below it,
    // so the rows expect 1.00 and not 1.01.
    V.BridgedTime = 3600.0 * 1.005; // 1.005 h per second
    V.ElapsedTime = 86400.0 * 2.25;
    // Zero is its own case: it reads as "1(Singlecore optimiert)", whereas a count of 1 reads as a
    // plain "1".
    V.ThreadCount = 0;
    return V;
}

// The sample values plus a selected body, for the rows that need the details block.
TStatusValues WithSelection()
{
    TStatusValues V = SampleValues();
    V.HasSelection = true;
    V.Name = "Sonne";
    V.Mass = 1.5e30;
    // The line shows the radius, so half of this is expected: 1.392e9 / 2 = 696000000, written out
    // without an exponent.
    V.Diameter = 1.392e9;
    return V;
}

} // namespace

// QTest columns carry these structs inside a QVariant, which needs them declared as metatypes. The
// macro has to stand outside any namespace and ahead of the first addColumn or QFETCH that uses
// the type.
Q_DECLARE_METATYPE(TStatusValues)
Q_DECLARE_METATYPE(TStatusSwitches)

class StatusLinesTest : public QObject {
    Q_OBJECT
private slots:
    // QTest runs this after each data row, so a row that set de_DE cannot pass its decimal comma
    // on to the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    // Runs before Texts and fills its table. Column names and types must match the QFETCH lines
    // there exactly, and each row streams its values in column order.
    void Texts_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<TStatusValues>("Values");
        QTest::addColumn<TStatusSwitches>("Show");
        QTest::addColumn<QStringList>("Lines");
        // Default-constructed switches have every line on.
        const TStatusSwitches All;
        QTest::newRow("all on, no selection")
            << "C" << SampleValues() << All
            << QStringList{"Anzahl Objekte: 3",     "Genauigkeit(sec): 0.50",
                           "Berechnungen/sec: 13",  QString::fromUtf8("Zeitüberbr.(h)/sec: 1.00"),
                           "vergangene Tage: 2.25", "Anzahl Threads: 1(Singlecore optimiert)"};
        QTest::newRow("details of the selected body") << "C" << WithSelection() << All
                                                      << QStringList{"Anzahl Objekte: 3",
                                                                     "Genauigkeit(sec): 0.50",
                                                                     "Berechnungen/sec: 13",
                                                                     QString::fromUtf8("Zeitüberbr.(h)/sec: 1.00"),
                                                                     "vergangene Tage: 2.25",
                                                                     "Anzahl Threads: 1(Singlecore optimiert)",
                                                                     "--------------------------",
                                                                     "Name: Sonne",
                                                                     "Masse: 1.5E30",
                                                                     "Radius: 696000000"};
        // Switches off lines in the middle and at the end. A body is selected here, so the missing
        // details come from the switch alone.
        TStatusSwitches NoAccuracy;
        NoAccuracy.TimeStep = false;
        NoAccuracy.ElapsedDays = false;
        NoAccuracy.Details = false;
        QTest::newRow("lines switched off leave no gap")
            << "C" << WithSelection() << NoAccuracy
            << QStringList{"Anzahl Objekte: 3", "Berechnungen/sec: 13", QString::fromUtf8("Zeitüberbr.(h)/sec: 1.00"),
                           "Anzahl Threads: 1(Singlecore optimiert)"};
        // The flags are positional: object count, step, calculations, bridged time, elapsed days,
        // threads, details. Reordering the struct's fields would silently change what this and the
        // later sets switch on.
        TStatusSwitches OnlyDetails{false, false, false, false, false, false, true};
        QTest::newRow("details alone") << "C" << WithSelection() << OnlyDetails
                                       << QStringList{"--------------------------", "Name: Sonne", "Masse: 1.5E30",
                                                      "Radius: 696000000"};
        // Without a selection the dashed separator goes too, so the result is an empty list.
        QTest::newRow("details switched on without a selection")
            << "C" << SampleValues() << OnlyDetails << QStringList{};
        TStatusValues OneThread = SampleValues();
        OneThread.ThreadCount = 1;
        TStatusSwitches OnlyThreads{false, false, false, false, false, true, false};
        QTest::newRow("thread count 1") << "C" << OneThread << OnlyThreads << QStringList{"Anzahl Threads: 1"};
        TStatusValues SixteenThreads = SampleValues();
        SixteenThreads.ThreadCount = 16;
        QTest::newRow("thread count 16") << "C" << SixteenThreads << OnlyThreads << QStringList{"Anzahl Threads: 16"};
        // Default values: a count of zero still gets its line.
        TStatusValues Nothing;
        TStatusSwitches OnlyCount{true, false, false, false, false, false, false};
        QTest::newRow("no bodies") << "C" << Nothing << OnlyCount << QStringList{"Anzahl Objekte: 0"};
        TStatusValues Many = SampleValues();
        // German formatting would normally group this as 65.535; the count must stay plain digits.
        Many.ObjectCount = 65535;
        QTest::newRow("no digit grouping") << "de_DE" << Many << OnlyCount << QStringList{"Anzahl Objekte: 65535"};
        QTest::newRow("decimal comma") << "de_DE" << WithSelection() << All
                                       << QStringList{"Anzahl Objekte: 3",
                                                      "Genauigkeit(sec): 0,50",
                                                      "Berechnungen/sec: 13",
                                                      QString::fromUtf8("Zeitüberbr.(h)/sec: 1,00"),
                                                      "vergangene Tage: 2,25",
                                                      "Anzahl Threads: 1(Singlecore optimiert)",
                                                      "--------------------------",
                                                      "Name: Sonne",
                                                      "Masse: 1,5E30",
                                                      "Radius: 696000000"};
        // Approximate forces are named with their angle under the step's
        // switch, after the method; exact forces add nothing, whatever angle
        // the driver keeps for the tree.
        TStatusValues Tree = SampleValues();
        Tree.Forces = TForceKind::Tree;
        // The angle is not padded to two decimals as the step is: 0.5 here, beside 0.50 for the
        // step.
        Tree.Theta = 0.5;
        QTest::newRow("approximate forces") << "C" << Tree << All
                                            << QStringList{"Anzahl Objekte: 3",
                                                           "Genauigkeit(sec): 0.50",
                                                           QString::fromUtf8("Kräfte: genähert (θ = 0.5)"),
                                                           "Berechnungen/sec: 13",
                                                           QString::fromUtf8("Zeitüberbr.(h)/sec: 1.00"),
                                                           "vergangene Tage: 2.25",
                                                           "Anzahl Threads: 1(Singlecore optimiert)"};
        TStatusValues TreeWithMethod = Tree;
        TreeWithMethod.Method = TIntegratorKind::Leapfrog;
        TreeWithMethod.Theta = 0.25;
        TStatusSwitches OnlyStep{false, true, false, false, false, false, false};
        QTest::newRow("approximate forces after the method, decimal comma")
            << "de_DE" << TreeWithMethod << OnlyStep
            << QStringList{"Genauigkeit(sec): 0,50", "Verfahren: Leapfrog",
                           QString::fromUtf8("Kräfte: genähert (θ = 0,25)")};
        // OnlyCount has the step's switch off, which takes the forces line with it.
        QTest::newRow("approximate forces switched off with the step")
            << "C" << Tree << OnlyCount << QStringList{"Anzahl Objekte: 3"};
        // A day a step reads as the default step does, not as "8.64e+04";
        // only an adaptive step below a hundredth keeps four digits.
        TStatusValues Day = SampleValues();
        Day.Method = TIntegratorKind::Yoshida4;
        Day.TimeStep = 86400.0;
        QTest::newRow("a long step of another method")
            << "C" << Day << OnlyStep << QStringList{"Genauigkeit(sec): 86400.00", "Verfahren: Yoshida 4. Ordnung"};
        TStatusValues Short = Day;
        Short.Method = TIntegratorKind::Ias15;
        // Two decimals would show this step as 0.00.
        Short.TimeStep = 1.25e-3;
        QTest::newRow("a short adaptive step")
            << "C" << Short << OnlyStep << QStringList{"Genauigkeit(sec): 0.00125", "Verfahren: IAS15 (adaptiv)"};
        TStatusValues ExactWithAngle = SampleValues();
        // Forces keeps its default here, so the 0.7 must leave no trace in the text.
        ExactWithAngle.Theta = 0.7;
        QTest::newRow("exact forces") << "C" << ExactWithAngle << OnlyStep << QStringList{"Genauigkeit(sec): 0.50"};
    }
    void Texts()
    {
        QFETCH(QString, Locale);
        QFETCH(TStatusValues, Values);
        QFETCH(TStatusSwitches, Show);
        QFETCH(QStringList, Lines);
        // StatusLines is given no locale, so the default must be set before the call.
        QLocale::setDefault(QLocale(Locale));
        // Compares the whole list, so a missing, extra or misplaced line fails as well as a wrong
        // text.
        QCOMPARE(StatusLines(Values, Show), Lines);
    }
};

// Supplies main() for this test alone. The moc include after it is needed because the Q_OBJECT
// class is defined in a .cpp file.
KELVARA_QTEST_MAIN(StatusLinesTest)
#include "StatusLinesTest.moc"
