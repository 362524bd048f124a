// What the energy chart shows, without painting: one point per value of the
// conservation readout, at the simulated time since the reference point,
// with the relative energy change the readout shows and the body count.
#pragma once

#include "engine/Conservation.h"

#include <cstdint>
#include <string>
#include <vector>

struct TEnergyPoint {
    double Time = 0.0;  // s since the reference point
    double Error = 0.0; // the relative energy change
    std::int32_t Bodies = 0;
};

class TEnergyChartData {
public:
    // A value of the readout; one with a reference of zero energy has no
    // relative change and is left out.
    void Add(const TConservation& Now, const TConservation& Reference);
    void Clear() { Points.clear(); }
    const std::vector<TEnergyPoint>& Shown() const { return Points; }
    // The smallest error a logarithmic axis shows: an error of exactly 0
    // (the reference point itself) is drawn there.
    static constexpr double Floor = 1e-17;
    // "time_s,relative_energy_error,bodies" and a line per point, every
    // number with all its digits.
    std::string Csv() const;

private:
    std::vector<TEnergyPoint> Points;
};
