// Reading numbers from edit fields and the exponent form of the data table,
// on a locale with a decimal comma and on the C locale.
#include "simulator/ExponentFormat.h"
#include "simulator/NumberParse.h"

#include <QLocale>
#include <QTest>

#include <limits>
#include <stdexcept>

// Checks reading numbers from text and writing them in exponent form, with the process-wide locale
// switched between German and C. Accepted texts are compared by value; refused ones must throw a
// std::runtime_error whose message quotes the text untrimmed. Float and exponent rows name their
// locale, while the integer tests choose theirs in the test body. The functions under test are
// passed no locale, so each test sets the default before calling them, and it goes back to C after
// each row.
class NumberTextsTest : public QObject {
    Q_OBJECT

private:
    // Only "de" selects German; another name gives C, so a further locale needs its own case here
    // or its rows would run as C.
    static void UseLocale(const QString& Name)
    {
        QLocale::setDefault(Name == QLatin1String("de") ? QLocale(QLocale::German, QLocale::Germany) : QLocale::c());
    }

private slots:
    void cleanup() { QLocale::setDefault(QLocale::c()); }

    void ReadsFloats_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QString>("Text");
        QTest::addColumn<double>("Value");
        // These texts hold no decimal separator, so both locales must read the same value from
        // them.
        for (const char* Locale : {"de", "C"}) {
            const QString L = QString::fromLatin1(Locale);
            QTest::addRow("%s 1e25", Locale) << L << "1e25" << 1e25;
            QTest::addRow("%s 1e9", Locale) << L << "1e9" << 1e9;
            QTest::addRow("%s 100", Locale) << L << "100" << 100.0;
            QTest::addRow("%s 1E+3", Locale) << L << "1E+3" << 1e3;
            QTest::addRow("%s 2e-3", Locale) << L << "2e-3" << 2e-3;
            QTest::addRow("%s negative", Locale) << L << "-7" << -7.0;
            QTest::addRow("%s blanks", Locale) << L << "  5 " << 5.0;
        }
        QTest::addRow("de comma") << "de"
                                  << "1,5" << 1.5;
        QTest::addRow("de comma exponent") << "de"
                                           << "2,5e30" << 2.5e30;
        QTest::addRow("C point") << "C"
                                 << "0.0e0" << 0.0;
        QTest::addRow("C point fraction") << "C"
                                          << "1.5" << 1.5;
    }
    void ReadsFloats()
    {
        QFETCH(QString, Locale);
        QFETCH(QString, Text);
        QFETCH(double, Value);
        UseLocale(Locale);
        // For doubles QCOMPARE allows a relative difference of about 1e-12, which leaves no room
        // at 0.0: that row needs an exact zero.
        QCOMPARE(StrToFloat(Text), Value);
    }

    void RefusesFloats_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<QString>("Text");
        // The point is the German group separator, not the decimal one, so a text that C reads as
        // 0 is refused here.
        QTest::addRow("de default text") << "de"
                                         << "0.0e0";
        QTest::addRow("de point") << "de"
                                  << "1.5";
        // Even well-placed grouping is refused rather than read as 1000.5.
        QTest::addRow("de grouping") << "de"
                                     << "1.000,5";
        QTest::addRow("C grouping") << "C"
                                    << "1,000";
        QTest::addRow("C comma") << "C"
                                 << "1,5";
        for (const char* Locale : {"de", "C"}) {
            const QString L = QString::fromLatin1(Locale);
            QTest::addRow("%s empty", Locale) << L << "";
            QTest::addRow("%s blanks", Locale) << L << "   ";
            QTest::addRow("%s word", Locale) << L << "abc";
            QTest::addRow("%s trailing junk", Locale) << L << "12kg";
            // The largest double is about 1.8e308, so this must throw instead of giving infinity.
            QTest::addRow("%s overflow", Locale) << L << "1e400";
            QTest::addRow("%s inf", Locale) << L << "inf";
            QTest::addRow("%s nan", Locale) << L << "nan";
            QTest::addRow("%s bare exponent", Locale) << L << "e5";
        }
    }
    void RefusesFloats()
    {
        QFETCH(QString, Locale);
        QFETCH(QString, Text);
        UseLocale(Locale);
        try {
            StrToFloat(Text);
            // Reached only if StrToFloat returned; an exception of another type would pass the
            // catch below and not count as a refusal.
            QFAIL("accepted");
        } catch (const std::runtime_error& Error) {
            QCOMPARE(QString::fromStdString(Error.what()), "\"" + Text + "\" is an invalid float");
        }
    }

    void ReadsIntegers_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<int>("Value");
        QTest::newRow("plain") << "100" << 100;
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("plus") << "+65535" << 65535;
        QTest::newRow("minus") << "-1" << -1;
        QTest::newRow("blanks") << " 70000 " << 70000;
        QTest::newRow("int32 max") << "2147483647" << 2147483647;
    }
    void ReadsIntegers()
    {
        QFETCH(QString, Text);
        QFETCH(int, Value);
        // Both locales run within one row because they must not change how an integer reads; a
        // mismatch ends the row, so C is tried only after German has passed.
        for (const char* Locale : {"de", "C"}) {
            UseLocale(QString::fromLatin1(Locale));
            QCOMPARE(StrToInt(Text), Value);
        }
    }

    void RefusesIntegers_data()
    {
        QTest::addColumn<QString>("Text");
        QTest::newRow("empty") << "";
        QTest::newRow("sign only") << "-";
        QTest::newRow("fraction") << "1.5";
        QTest::newRow("exponent") << "1e2";
        QTest::newRow("grouped") << "1.000";
        QTest::newRow("hex") << "0x10";
        QTest::newRow("beyond 32 bits") << "2147483648";
        QTest::newRow("inner blank") << "1 0";
    }
    void RefusesIntegers()
    {
        QFETCH(QString, Text);
        // In German 1.000 is a well-formed thousand, so this locale makes the grouped row a test
        // of grouping; in C the point would be a decimal one.
        UseLocale(QStringLiteral("de"));
        try {
            StrToInt(Text);
            QFAIL("accepted");
        } catch (const std::runtime_error& Error) {
            QCOMPARE(QString::fromStdString(Error.what()), "\"" + Text + "\" is an invalid integer");
        }
    }

    // Digits counts significant digits, one before the separator and the rest after it: 6 gives
    // 2.00000E+30, 2 gives 1.5E+11.
    void FormatsExponent_data()
    {
        QTest::addColumn<QString>("Locale");
        QTest::addColumn<double>("Value");
        QTest::addColumn<int>("Digits");
        QTest::addColumn<QString>("Text");
        QTest::newRow("mass C") << "C" << 2e30 << 6 << "2.00000E+30";
        QTest::newRow("mass de") << "de" << 2e30 << 6 << "2,00000E+30";
        QTest::newRow("AU C") << "C" << 149597870691.0 << 2 << "1.5E+11";
        QTest::newRow("AU de") << "de" << 149597870691.0 << 2 << "1,5E+11";
        QTest::newRow("zero") << "C" << 0.0 << 2 << "0.0E+00";
        QTest::newRow("zero six") << "C" << 0.0 << 6 << "0.00000E+00";
        // Minus zero loses its sign, while the small negative number in the next row keeps it.
        QTest::newRow("negative zero") << "C" << -0.0 << 2 << "0.0E+00";
        QTest::newRow("negative small") << "C" << -2.5e-7 << 2 << "-2.5E-07";
        QTest::newRow("one") << "C" << 1.0 << 6 << "1.00000E+00";
        // At two digits 9.96 rounds to 10, so the mantissa becomes 1.0 and the exponent goes up
        // from 0 to 1.
        QTest::newRow("rounding up") << "C" << 9.96 << 2 << "1.0E+01";
        QTest::newRow("three exponent digits") << "C" << 1e300 << 2 << "1.0E+300";
        QTest::newRow("tiny") << "de" << 1.234567e-100 << 6 << "1,23457E-100";
        // Values that are not finite give bare words: Digits and the decimal comma play no part,
        // but minus infinity keeps its sign.
        QTest::newRow("nan") << "C" << std::numeric_limits<double>::quiet_NaN() << 6 << "NaN";
        QTest::newRow("inf") << "C" << std::numeric_limits<double>::infinity() << 6 << "INF";
        QTest::newRow("-inf") << "de" << -std::numeric_limits<double>::infinity() << 2 << "-INF";
    }
    void FormatsExponent()
    {
        QFETCH(QString, Locale);
        QFETCH(double, Value);
        QFETCH(int, Digits);
        QFETCH(QString, Text);
        UseLocale(Locale);
        QCOMPARE(FormatExponent(Value, Digits), Text);
    }
};

// The tests need only strings and locales, so a main with a QCoreApplication is enough and no
// display is required.
QTEST_GUILESS_MAIN(NumberTextsTest)
#include "NumberTextsTest.moc"
