#include "bench/BenchChartData.h"

#include <algorithm>
#include <cmath>

namespace {

// The decade at or below Value: 10^k <= Value < 10^(k+1). log10 alone can land
// one off near a power of ten, so the exponent is checked against pow.
int DecadeBelow(double Value)
{
    int K = static_cast<int>(std::floor(std::log10(Value)));
    if (std::pow(10.0, K) > Value)
        --K;
    else if (std::pow(10.0, K + 1) <= Value)
        ++K;
    return K;
}

template <typename TValue>
TLogRange RangeOf(const std::vector<TChartSeries>& SeriesList, TValue Value, TLogRange Empty)
{
    bool Any = false;
    double Low = 0.0;
    double High = 0.0;
    for (const TChartSeries& Series : SeriesList) {
        for (const TChartPoint& Point : Series.Points) {
            const double V = Value(Point);
            Low = Any ? std::min(Low, V) : V;
            High = Any ? std::max(High, V) : V;
            Any = true;
        }
    }
    return Any ? DecadeRange(Low, High) : Empty;
}

} // namespace

// A value on a decade gets the next decade as the border, so that no point
// lies on the frame, where its marker would be cut in half.
TLogRange DecadeRange(double Low, double High)
{
    int Bottom = DecadeBelow(Low);
    if (std::pow(10.0, Bottom) == Low)
        --Bottom;
    return {std::pow(10.0, Bottom), std::pow(10.0, DecadeBelow(High) + 1)};
}

int LabelDecimals(TLogRange Range)
{
    return std::max(0, -DecadeBelow(Range.Min));
}

void TBenchChartData::AddResult(std::int32_t ThreadCount, std::int32_t BodyCount, double Rate)
{
    auto Found = std::find_if(SeriesList.begin(), SeriesList.end(),
                              [ThreadCount](const TChartSeries& Series) { return Series.ThreadCount == ThreadCount; });
    if (Found == SeriesList.end())
        Found = SeriesList.insert(SeriesList.end(), TChartSeries{ThreadCount, {}});
    if (BodyCount > 0 && Rate > 0.0 && std::isfinite(Rate))
        Found->Points.push_back({static_cast<double>(BodyCount), Rate});
}

void TBenchChartData::Clear()
{
    SeriesList.clear();
}

TLogRange TBenchChartData::BodyRange() const
{
    return RangeOf(
        SeriesList, [](const TChartPoint& Point) { return Point.Bodies; }, TLogRange{10.0, 10000.0});
}

TLogRange TBenchChartData::RateRange() const
{
    return RangeOf(
        SeriesList, [](const TChartPoint& Point) { return Point.Rate; }, TLogRange{1.0, 1000.0});
}
