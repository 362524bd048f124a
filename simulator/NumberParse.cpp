/*
 * Turns typed text into numbers, or throws with a message a person can read. StrToFloat does the
 * locale-aware parsing, and both StrToFloatWhere forms add a range test to its result. StrToInt
 * checks the characters itself, without the locale.
 */
#include "simulator/NumberParse.h"

#include <QCoreApplication>
#include <QLocale>

#include <cmath>
#include <limits>
#include <stdexcept>
#include <string_view>

namespace {

// Kind is "float" or "integer".
[[noreturn]] void Refuse(const QString& Text, const char* Kind)
{
    // Compared as string_view, so by characters and not by pointer.
    const QString Pattern = std::string_view(Kind) == "float"
                                ? QCoreApplication::translate("StrToFloat", "\"%1\" is an invalid float")
                                : QCoreApplication::translate("StrToInt", "\"%1\" is an invalid integer");
    throw std::runtime_error(Pattern.arg(Text).toStdString());
}

} // namespace

double StrToFloat(const QString& Text)
{
    const QLocale Locale;
    const QString Trimmed = Text.trimmed();
    const QString Group = Locale.groupSeparator();
    // The separator is tested for being empty first, since every text contains the empty string.
    // With "." as the grouping character, "1.234" is refused here rather than read as 1234.
    if (Trimmed.isEmpty() || (!Group.isEmpty() && Trimmed.contains(Group)))
        Refuse(Text, "float");
    if (Locale.decimalPoint() != QStringLiteral(".") && Trimmed.contains(QLatin1Char('.')))
        Refuse(Text, "float");

    QLocale Strict = Locale;
    Strict.setNumberOptions(QLocale::RejectGroupSeparator);
    bool Ok = false;
    const double Value = Strict.toDouble(Trimmed, &Ok);
    if (!Ok || !std::isfinite(Value))
        Refuse(Text, "float");
    return Value;
}

// Accept only ever sees finite values, as StrToFloat has thrown for the others.
double StrToFloatWhere(const QString& Text, bool (*Accept)(double))
{
    const double Value = StrToFloat(Text);
    if (!Accept(Value))
        Refuse(Text, "float");
    return Value;
}

double StrToFloatWhere(const QString& Text, bool (*Accept)(double), const QString& OutOfRange)
{
    const double Value = StrToFloat(Text);
    if (!Accept(Value))
        throw std::runtime_error(OutOfRange.toStdString());
    return Value;
}

std::int32_t StrToInt(const QString& Text)
{
    const QString Trimmed = Text.trimmed();
    qsizetype Start = 0;
    if (!Trimmed.isEmpty() && (Trimmed[0] == QLatin1Char('+') || Trimmed[0] == QLatin1Char('-')))
        Start = 1;
    // True for an empty text (0 == 0) and for a lone sign (1 == 1).
    if (Start == Trimmed.size())
        Refuse(Text, "integer");
    // Only ASCII digits may follow the sign, so "1 000" and "1e3" are refused.
    for (qsizetype I = Start; I < Trimmed.size(); ++I)
        if (Trimmed[I] < QLatin1Char('0') || Trimmed[I] > QLatin1Char('9'))
            Refuse(Text, "integer");

    bool Ok = false;
    // Parsed in 64 bits so that 2147483648 arrives intact and fails the range test instead of
    // wrapping; still longer numbers clear Ok.
    const qlonglong Value = Trimmed.toLongLong(&Ok, 10);
    if (!Ok || Value < std::numeric_limits<std::int32_t>::min() || Value > std::numeric_limits<std::int32_t>::max())
        Refuse(Text, "integer");
    return static_cast<std::int32_t>(Value);
}
