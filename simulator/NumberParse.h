// Reading numbers typed into the windows' edit fields, in the user's locale
// (the default QLocale). A refused text throws std::runtime_error whose
// message the application's error dialog shows: the text as typed in double
// quotes, then " is an invalid float" or " is an invalid integer".
#pragma once

#include <QString>

#include <cstdint>

// Surrounding blanks are ignored; the locale's decimal separator marks the
// fraction; "e" or "E" with an optional sign starts an exponent ("1e25").
// Refused: the locale's digit-grouping character, a "." where the locale's
// separator is another character, and texts that are not finite numbers
// (a mass of "inf" or "nan" would spread through every body at the next step).
double StrToFloat(const QString& Text);
// The same, and also refused like a text that is no number when Accept
// turns the value down (a field whose range is narrower than all numbers),
// or, given OutOfRange, with that message: a number outside the range is
// not an invalid float, and a person is told the range instead.
double StrToFloatWhere(const QString& Text, bool (*Accept)(double));
double StrToFloatWhere(const QString& Text, bool (*Accept)(double), const QString& OutOfRange);

// A decimal integer with an optional sign, surrounding blanks ignored, that
// fits 32 bits.
std::int32_t StrToInt(const QString& Text);
