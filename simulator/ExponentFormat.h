// The exponent number form of the windows: one digit, the locale's decimal
// separator, Digits - 1 further digits, "E", the exponent's sign and at least
// two exponent digits ("2,00000E+30" for 2e30 with 6 digits on a German
// locale, "1.5E+11" for one astronomical unit with 2 digits on the C locale).
#pragma once

#include <QString>

// Uses the decimal separator of the default QLocale. Digits is at least 2.
// Non-finite values give "NaN", "INF" or "-INF".
QString FormatExponent(double Value, int Digits);
