#include "gui/NumberFormat.h"

#include "engine/NumberText.h"

#include <QLocale>

#include <cmath>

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
