/*
 * Turns the sums of two moments into four labelled lines, in a fixed order whatever is known. Each
 * value starts as the pending mark and is overwritten once its inputs exist: the totals need Now,
 * the changes need both moments.
 */
#include "simulator/ConservationLines.h"

#include "gui/NumberFormat.h"

#include <QCoreApplication>

#include <cmath>

namespace {

const QString Pending = QStringLiteral("\u2026");

// Enough to read a sum at a glance; its drift shows in the change line,
// which is relative and keeps its exponent however small it gets.
constexpr int Digits = 6;

// A semicolon separates the components because the locale's decimal separator may be a comma.
QString Pair(double X, double Y)
{
    return QStringLiteral("(") + ConservationNumber(X) + QStringLiteral("; ") + ConservationNumber(Y) +
           QStringLiteral(")");
}

} // namespace

QString ConservationNumber(double Value)
{
    return FormatSignificantLocale(Value, Digits);
}

std::optional<double> RelativeEnergyChange(const TConservation& Now, const TConservation& Reference)
{
    const double Before = Reference.Energy();
    if (Before == 0.0)
        return std::nullopt;
    // Dividing by the magnitude keeps the sign meaning gain or loss when the energy is negative:
    // from -200 to -190 gives +0.05, not -0.05.
    return (Now.Energy() - Before) / std::abs(Before);
}

QStringList ConservationLines(const std::optional<TConservation>& Now, const std::optional<TConservation>& Reference)
{
    QString Energy = Pending, EnergyChange = Pending, Momentum = Pending, MomentumChange = Pending;
    if (Now) {
        Energy = ConservationNumber(Now->Energy()) + QStringLiteral(" J");
        Momentum = Pair(Now->MomentumX, Now->MomentumY) + QStringLiteral(" kg\u00b7m/s");
    }
    if (Now && Reference) {
        const std::optional<double> Relative = RelativeEnergyChange(*Now, *Reference);
        // With a reference energy of zero the plain difference in joules stands in for the ratio.
        EnergyChange = Relative ? ConservationNumber(*Relative)
                                : ConservationNumber(Now->Energy() - Reference->Energy()) + QStringLiteral(" J");
        // The momentum change is a difference per component, not a ratio, so a reference at rest
        // needs no special case.
        MomentumChange = Pair(Now->MomentumX - Reference->MomentumX, Now->MomentumY - Reference->MomentumY) +
                         QStringLiteral(" kg\u00b7m/s");
        if (Now->BodyCount < Reference->BodyCount) {
            const QString Merged = QCoreApplication::translate("ConservationLines", " (Verschmelzung)");
            EnergyChange += Merged;
            MomentumChange += Merged;
        }
    }
    return {QCoreApplication::translate("ConservationLines", "Gesamtenergie: ") + Energy,
            QCoreApplication::translate("ConservationLines", "Energieänderung (relativ): ") + EnergyChange,
            QCoreApplication::translate("ConservationLines", "Gesamtimpuls: ") + Momentum,
            QCoreApplication::translate("ConservationLines", "Impulsänderung: ") + MomentumChange};
}
