// Integer, fixed-point, general and readout number texts in the user's locale.
#include "gui/NumberFormat.h"
#include "tests/simulator/TestMain.h"

#include <QObject>

#include <cmath>
#include <limits>

// Checks the texts of four number formatters, one table row at a time. Each row carries a locale
// name, a form code, a number and the expected text; the test body makes the locale the
// process-wide default, lets the code pick the formatter and compares the result exactly. The
// formatter calls pass no locale, so the default has to be set before the call, and it is put back
// afterwards. Numbers travel as double, also those for the integer form, which are cast just
// before use.
class NumberFormatTest : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this after each row, a failed one included, so the decimal comma of one row
    // does not leak into the next.
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void Formats_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QString>("Form"); // "i", "f0", "f2", "g", "s6" (6 significant digits)
        QTest::addColumn<double>("Value");
        QTest::addColumn<QString>("Text");
        QTest::newRow("integer") << "C"
                                 << "i" << -1234.0 << "-1234";
        // Usual grouping would give 1.234.567 here and 1,234,567 in the en_US row; both expect the
        // digits unbroken.
        QTest::newRow("integer without grouping") << "de_DE"
                                                  << "i" << 1234567.0 << "1234567";
        QTest::newRow("integer without grouping, en") << "en_US"
                                                      << "i" << 1234567.0 << "1234567";
        QTest::newRow("12.6 with 0 decimals") << "C"
                                              << "f0" << 12.6 << "13";
        QTest::newRow("0 decimals, no separator") << "de_DE"
                                                  << "f0" << 1234.4 << "1234";
        QTest::newRow("0.5 with 2 decimals") << "C"
                                             << "f2" << 0.5 << "0.50";
        QTest::newRow("0.5 with a decimal comma") << "de_DE"
                                                  << "f2" << 0.5 << "0,50";
        QTest::newRow("fixed without grouping") << "de_DE"
                                                << "f2" << 1234567.891 << "1234567,89";
        // 1e20 is exact as a double, so all 21 integer digits are known and none is rounding
        // noise.
        QTest::newRow("fixed large, no exponent") << "C"
                                                  << "f2" << 1e20 << "100000000000000000000.00";
        // 2.375 is exact in binary, so this is a true tie at the third decimal; it goes to 2.38,
        // not 2.37.
        QTest::newRow("fixed negative") << "C"
                                        << "f2" << -2.375 << "-2.38";
        QTest::newRow("fixed NaN") << "C"
                                   << "f2" << std::nan("") << "NaN";
        QTest::newRow("fixed infinite") << "C"
                                        << "f0" << std::numeric_limits<double>::infinity() << "INF";
        QTest::newRow("general mass") << "C"
                                      << "g" << 1.5e30 << "1.5E30";
        QTest::newRow("general mass, decimal comma") << "de_DE"
                                                     << "g" << 1.5e30 << "1,5E30";
        QTest::newRow("general plain") << "de_DE"
                                       << "g" << 696000000.0 << "696000000";
        QTest::newRow("general fraction") << "de_DE"
                                          << "g" << 0.125 << "0,125";
        QTest::newRow("general small") << "C"
                                       << "g" << 9.99e-6 << "9.99E-6";
        QTest::newRow("general 15 digits") << "C"
                                           << "g" << 1.0 / 3.0 << "0.333333333333333";
        QTest::newRow("6 digits, exponent") << "C"
                                            << "s6" << -1.97054653364017e35 << "-1.97055E35";
        QTest::newRow("6 digits, decimal comma") << "de_DE"
                                                 << "s6" << -1.97054653364017e35 << "-1,97055E35";
        // To six digits this is 37.0000; the zeros after the point are dropped, and the point with
        // them.
        QTest::newRow("6 digits, rounds to an integer") << "C"
                                                        << "s6" << 36.99999999967965568 << "37";
        QTest::newRow("6 digits, plain up to 6 integer digits") << "C"
                                                                << "s6" << 123456.4 << "123456";
        // The rounded value decides between plain and exponent form: 999999.7 has six integer
        // digits but rounds to 1000000 with seven, so it becomes 1E6.
        QTest::newRow("6 digits, rounding carries to 7") << "C"
                                                         << "s6" << 999999.7 << "1E6";
        QTest::newRow("6 digits, fraction") << "de_DE"
                                            << "s6" << -0.7297297297 << "-0,72973";
        // Zeros before the first nonzero digit do not count toward the six, so six digits follow
        // them here; one decade lower, the next row takes an exponent.
        QTest::newRow("6 digits, plain down to 1E-4") << "C"
                                                      << "s6" << 0.000123456789 << "0.000123457";
        QTest::newRow("6 digits, small") << "C"
                                         << "s6" << 1.23456789e-5 << "1.23457E-5";
        QTest::newRow("6 digits, tiny error") << "C"
                                              << "s6" << 2.5e-15 << "2.5E-15";
        QTest::newRow("6 digits, zero") << "C"
                                        << "s6" << 0.0 << "0";
        QTest::newRow("6 digits, NaN") << "C"
                                       << "s6" << std::nan("") << "NaN";
    }
    void Formats()
    {
        QFETCH(QString, Locale);
        QFETCH(QString, Form);
        QFETCH(double, Value);
        QFETCH(QString, Text);
        QLocale::setDefault(QLocale(Locale));
        QString Result;
        // The last branch takes whatever code is not named above it, which is how s6 gets there; a
        // new code needs its own branch before it.
        if (Form == "i")
            Result = FormatInteger(static_cast<qint64>(Value));
        else if (Form == "f0")
            Result = FormatFixed(Value, 0);
        else if (Form == "f2")
            Result = FormatFixed(Value, 2);
        else if (Form == "g")
            Result = FormatGeneralLocale(Value);
        else
            Result = FormatSignificantLocale(Value, 6);
        QCOMPARE(Result, Text);
    }
};

KELVARA_QTEST_MAIN(NumberFormatTest)
#include "NumberFormatTest.moc"
