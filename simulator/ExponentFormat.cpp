#include "simulator/ExponentFormat.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>

QString FormatExponent(double Value, int Digits)
{
    if (std::isnan(Value))
        return QStringLiteral("NaN");
    if (std::isinf(Value))
        return Value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");

    // A body at rest reads 0,0E+00 whether its zero is signed or not.
    if (Value == 0.0)
        Value = 0.0;

    // to_chars is correctly rounded and ignores the C library's locale, which
    // the application sets from the environment: "d.ddddde+XX".
    char Buffer[64];
    const int Fraction = std::max(Digits, 1) - 1;
    const auto Result = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::scientific, Fraction);
    QString Text = QString::fromLatin1(Buffer, static_cast<qsizetype>(Result.ptr - Buffer));
    Text.replace(QLatin1Char('e'), QLatin1Char('E'));
    Text.replace(QLatin1Char('.'), QLocale().decimalPoint());
    return Text;
}
