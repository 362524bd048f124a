// Numbers as the windows show them: digits and sign as written everywhere,
// the decimal separator of the default QLocale (the user's, unless a test sets
// another), never a digit-grouping character.
#pragma once

#include <QString>
#include <QtGlobal>

// "-1234"
QString FormatInteger(qint64 Value);
// Rounded to Decimals places, no exponent; no separator when Decimals is 0.
// "0,50" for 0.5 and 2 decimals under a decimal-comma locale.
QString FormatFixed(double Value, int Decimals);
// The general 15-digit form of the scenario files with the locale's
// separator: "1,5E30" under a decimal-comma locale.
QString FormatGeneralLocale(double Value);
// The general form cut to Digits significant digits (1 to 15) for readouts
// that a person reads at a glance: plain from 1E-4 up to Digits integer
// digits, otherwise mantissa, "E" and exponent as in the general form;
// trailing zeros dropped. "-1,97055E35" for -1.97054653364017E35 and 6 digits
// under a decimal-comma locale.
QString FormatSignificantLocale(double Value, int Digits);
// The default QLocale's decimal separator.
QString LocaleDecimalPoint();
