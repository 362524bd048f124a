/*
 * Builds the text of fractional numbers with a point first and swaps in the default locale's
 * separator last, so the steps between can search for '.' whatever the locale. The fixed and
 * significant forms turn NaN and infinities into words before any digits are made. The significant
 * form rounds once to learn the exponent, then picks plain or exponent notation.
 */
#include "gui/NumberFormat.h"

#include "engine/NumberText.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>

namespace {

QString WithLocaleSeparator(QString Text)
{
    const QString Point = LocaleDecimalPoint();
    if (Point != QLatin1String("."))
        Text.replace(QLatin1Char('.'), Point);
    return Text;
}

QString NonFinite(double Value)
{
    if (std::isnan(Value))
        return QStringLiteral("NaN");
    return Value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
}

// Drops the zeros that end a fraction, and its separator with them.
void StripFraction(std::string& Text)
{
    if (Text.find('.') == std::string::npos)
        return;
    // "1.500" becomes "1.5"; "2.000" becomes "2." and then loses its point. The early return above
    // keeps the zeros of a whole number such as "100".
    Text.erase(Text.find_last_not_of('0') + 1);
    if (Text.back() == '.')
        Text.pop_back();
}

} // namespace

QString LocaleDecimalPoint()
{
    return QLocale().decimalPoint();
}

QString FormatInteger(qint64 Value)
{
    return QString::number(Value);
}

QString FormatFixed(double Value, int Decimals)
{
    if (!std::isfinite(Value))
        return NonFinite(Value);
    return WithLocaleSeparator(QString::number(Value, 'f', Decimals));
}

QString FormatGeneralLocale(double Value)
{
    return WithLocaleSeparator(QString::fromStdString(FormatGeneral(Value, '.')));
}

QString FormatSignificantLocale(double Value, int Digits)
{
    if (!std::isfinite(Value))
        return NonFinite(Value);
    // Negative zero lands here too and loses its sign.
    if (Value == 0.0)
        return QStringLiteral("0");
    Digits = std::clamp(Digits, 1, 15);
    // The exponent after rounding to the digits kept: 999999.7 with 6 digits
    // is 1E6, not 1000000.
    char Buffer[64];
    const auto Scientific = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::scientific,
                                          Digits - 1);
    std::string Text(Buffer, Scientific.ptr);
    const std::size_t EPos = Text.find('e');
    const int Exponent = std::atoi(Text.c_str() + EPos + 1);
    if (Exponent >= -4 && Exponent < Digits) {
        // The exponent is that of the first digit, so this many decimals keep Digits significant
        // ones: 1234.5 with 6 digits has exponent 3 and gets 2 decimals, "1234.50", stripped to
        // "1234.5".
        const auto Fixed = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::fixed,
                                         Digits - 1 - Exponent);
        Text.assign(Buffer, Fixed.ptr);
        StripFraction(Text);
    } else {
        std::string Mantissa = Text.substr(0, EPos);
        StripFraction(Mantissa);
        Text = Mantissa + 'E' + std::to_string(Exponent);
    }
    return WithLocaleSeparator(QString::fromStdString(Text));
}
