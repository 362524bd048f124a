/*
 * Collects readout values as chart points in order of arrival, dropping those without a relative
 * change, and writes them out as CSV text.
 */
#include "simulator/EnergyChartData.h"

#include "simulator/ConservationLines.h"

#include <cstdio>

void TEnergyChartData::Add(const TConservation& Now, const TConservation& Reference)
{
    const std::optional<double> Error = RelativeEnergyChange(Now, Reference);
    if (!Error)
        return;
    Points.push_back({Now.Time - Reference.Time, *Error, Now.BodyCount});
}

std::string TEnergyChartData::Csv() const
{
    std::string Text = "time_s,relative_energy_error,bodies\n";
    char Line[128];
    for (const TEnergyPoint& Point : Points) {
        // Seventeen significant digits let a reader get back exactly the same double.
        std::snprintf(Line, sizeof Line, "%.17g,%.17g,%d\n", Point.Time, Point.Error, Point.Bodies);
        Text += Line;
    }
    return Text;
}
