// What the results chart shows, without painting: one line per thread
// setting, its points (body count, steps per second) in the order the results
// arrived, and the ranges of the two logarithmic axes. The window only copies
// this into its series and axes, so the rules are tested without a screen.
#pragma once

#include <cstdint>
#include <vector>

struct TChartPoint {
    double Bodies = 0.0;
    double Rate = 0.0; // steps per second
};

struct TChartSeries {
    std::int32_t ThreadCount = 0;
    std::vector<TChartPoint> Points;
};

// Whole decades, Min < Max, both positive.
struct TLogRange {
    double Min = 1.0;
    double Max = 10.0;
};

// The smallest range of whole decades that holds Low and High inside its
// borders (0 < Low <= High).
TLogRange DecadeRange(double Low, double High);

// Decimal places that the labels of Range need to tell its decades apart:
// 0 from 1 upwards, 1 for 0.1, 2 for 0.01 ...
int LabelDecimals(TLogRange Range);

class TBenchChartData {
public:
    // A series per thread setting, created by its first result. A rate that a
    // logarithmic axis cannot show (zero: no step in the whole measurement)
    // adds no point; the result list still has the line.
    void AddResult(std::int32_t ThreadCount, std::int32_t BodyCount, double Rate);
    void Clear();

    const std::vector<TChartSeries>& Series() const { return SeriesList; }

    // Without a point, the body axis spans every lattice the benchmark offers
    // and the rate axis a few decades, so an empty chart still reads sensibly.
    TLogRange BodyRange() const;
    TLogRange RateRange() const;

private:
    std::vector<TChartSeries> SeriesList;
};
