// The measuring protocol behind kelvara-cli bench: each body count starts on a
// new lattice, and the later thread counts go on with the bodies the previous
// measurement left, step for step.
#include <gtest/gtest.h>

#include "tools/BenchSeries.h"
#include "engine/GSystem.h"
#include "tests/common/TestScenes.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Every field that a step changes, exactly.
std::string Exact(const TGSystem& System)
{
    std::string Text;
    char Line[512];
    for (std::int32_t I = 0; I < System.GetCount(); ++I) {
        const TMasseObjekt& B = *System.GetObject(I);
        std::snprintf(Line, sizeof Line, "%s %a %a %a %a %a %a %a %a\n", B.Name.c_str(), B.Mass, B.Diameter, B.PosX,
                      B.PosY, B.SpeedX, B.SpeedY, B.ForceX, B.ForceY);
        Text += Line;
    }
    return Text;
}

// A fresh benchmark lattice after Steps phased steps of 1 s on one thread.
// The phased step gives the same bodies for every thread count n >= 1.
std::string ReferenceAfter(std::uint16_t Bodies, std::uint64_t Steps)
{
    const auto System = BenchCube(Bodies);
    PhasedSteps(*System, static_cast<int>(Steps), 1.0);
    return Exact(*System);
}

struct TSeen {
    TBenchMeasurement Measurement;
    std::string Bodies;
    double Interval; // seconds since the start of the series or the previous measurement, by the test's clock
};

TEST(BenchSeries, LaterThreadCountsContinueOnTheBodiesOfTheEarlierOnes)
{
    TBenchPlan Plan;
    Plan.Bodies = {25, 12};
    Plan.Threads = {1, 3, 2};
    Plan.Seconds = 0.05;
    std::vector<TSeen> Seen;
    using Clock = std::chrono::steady_clock;
    Clock::time_point Last = Clock::now();
    RunBenchSeries(Plan, [&](const TBenchMeasurement& M, const TGSystem& System) {
        const Clock::time_point Now = Clock::now();
        Seen.push_back({M, Exact(System), std::chrono::duration<double>(Now - Last).count()});
        Last = Clock::now(); // the comparison above is not part of the next measurement
    });

    ASSERT_EQ(Seen.size(), 6u);
    for (std::size_t E = 0; E < Plan.Bodies.size(); ++E) {
        std::uint64_t Total = 0; // steps since this lattice was built
        for (std::size_t S = 0; S < Plan.Threads.size(); ++S) {
            const TSeen& Now = Seen[E * Plan.Threads.size() + S];
            SCOPED_TRACE("bodies " + std::to_string(Plan.Bodies[E]) + ", threads " + std::to_string(Plan.Threads[S]));
            EXPECT_EQ(Now.Measurement.Bodies, Plan.Bodies[E]);
            EXPECT_EQ(Now.Measurement.Threads, Plan.Threads[S]);
            EXPECT_GT(Now.Measurement.Steps, 0u);
            // The measured time lies between the planned time and what the
            // test's own clock saw pass; the rate is the steps (checked
            // against the reference below) per that time.
            EXPECT_GE(Now.Measurement.Seconds, Plan.Seconds);
            EXPECT_LE(Now.Measurement.Seconds, Now.Interval);
            const double Steps = static_cast<double>(Now.Measurement.Steps);
            EXPECT_GE(Now.Measurement.StepsPerSecond, Steps / Now.Interval);
            EXPECT_LE(Now.Measurement.StepsPerSecond, Steps / Plan.Seconds);
            Total += Now.Measurement.Steps;
            EXPECT_EQ(Now.Bodies, ReferenceAfter(Plan.Bodies[E], Total));
        }
    }
}

} // namespace
