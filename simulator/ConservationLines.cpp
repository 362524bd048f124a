#include "simulator/ConservationLines.h"

#include "gui/NumberFormat.h"

#include <QCoreApplication>

#include <cmath>

namespace {

const QString Pending = QStringLiteral("\u2026");

QString Pair(double X, double Y)
{
    return QStringLiteral("(") + FormatGeneralLocale(X) + QStringLiteral("; ") + FormatGeneralLocale(Y) +
           QStringLiteral(")");
}

} // namespace

QStringList ConservationLines(const std::optional<TConservation>& Now, const std::optional<TConservation>& Reference)
{
    QString Energy = Pending, EnergyChange = Pending, Momentum = Pending, MomentumChange = Pending;
    if (Now) {
        Energy = FormatGeneralLocale(Now->Energy()) + QStringLiteral(" J");
        Momentum = Pair(Now->MomentumX, Now->MomentumY) + QStringLiteral(" kg\u00b7m/s");
    }
    if (Now && Reference) {
        const double Before = Reference->Energy();
        // Relative to the reference; a system of zero energy has no scale to compare with.
        EnergyChange = Before == 0.0 ? FormatGeneralLocale(Now->Energy() - Before) + QStringLiteral(" J")
                                     : FormatGeneralLocale((Now->Energy() - Before) / std::abs(Before));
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
