#include "NumberParse.h"

#include <QLocale>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

[[noreturn]] void Refuse(const QString& Text, const char* What)
{
    throw std::runtime_error(("\"" + Text + "\" is an invalid " + QString::fromLatin1(What)).toStdString());
}

} // namespace

double StrToFloat(const QString& Text)
{
    const QLocale Locale;
    const QString Trimmed = Text.trimmed();
    const QString Group = Locale.groupSeparator();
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

std::int32_t StrToInt(const QString& Text)
{
    const QString Trimmed = Text.trimmed();
    qsizetype Start = 0;
    if (!Trimmed.isEmpty() && (Trimmed[0] == QLatin1Char('+') || Trimmed[0] == QLatin1Char('-')))
        Start = 1;
    if (Start == Trimmed.size())
        Refuse(Text, "integer");
    for (qsizetype I = Start; I < Trimmed.size(); ++I)
        if (Trimmed[I] < QLatin1Char('0') || Trimmed[I] > QLatin1Char('9'))
            Refuse(Text, "integer");

    bool Ok = false;
    const qlonglong Value = Trimmed.toLongLong(&Ok, 10);
    if (!Ok || Value < std::numeric_limits<std::int32_t>::min() || Value > std::numeric_limits<std::int32_t>::max())
        Refuse(Text, "integer");
    return static_cast<std::int32_t>(Value);
}

void RefuseMass()
{
    throw std::runtime_error(QStringLiteral("Die Masse muss gr\u00f6\u00dfer als 0 sein!").toStdString());
}
