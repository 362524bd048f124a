// The driver's choice between stepping with its workers and alone, fed with
// step times as a quiet and a loaded machine would give them.
#include "driver/SoloProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>

namespace {

using std::chrono::microseconds;

// Steps Count times, each taking Shared or Alone as the probe asks; returns
// how many of them ran alone.
std::int32_t StepAll(TSoloProbe& Probe, std::int32_t Count, microseconds Shared, microseconds Alone)
{
    std::int32_t AloneSteps = 0;
    for (std::int32_t I = 0; I < Count; ++I) {
        const bool Solo = Probe.Alone();
        AloneSteps += Solo ? 1 : 0;
        Probe.Record(Solo ? Alone : Shared);
    }
    return AloneSteps;
}

} // namespace

// Probes in 4096 steps: after 32, 64, ... up to 1024 steps, 16 steps each.
constexpr std::int32_t ProbesAtMost = 8;

TEST(SoloProbe, KeepsTheWorkersWhileTheyHelpAndProbesSeldom)
{
    TSoloProbe Probe;
    EXPECT_FALSE(Probe.Alone());
    // Workers make steps 1.3 times faster: only probes run alone, fewer and
    // fewer of them.
    const std::int32_t First = StepAll(Probe, 4096, microseconds(770), microseconds(1000));
    EXPECT_GT(First, 0);
    EXPECT_LE(First, ProbesAtMost * TSoloProbe::ProbeSteps);
    const std::int32_t Later = StepAll(Probe, 4096, microseconds(770), microseconds(1000));
    EXPECT_LE(Later, 4 * TSoloProbe::ProbeSteps);
    EXPECT_FALSE(Probe.Alone());
}

TEST(SoloProbe, StepsAloneWhileTheWorkersHinderAndGoesBackWhenTheyHelp)
{
    TSoloProbe Probe;
    // Another program keeps a processor: shared steps are slower.
    StepAll(Probe, TSoloProbe::FirstInterval + 2 * TSoloProbe::ProbeSteps, microseconds(1400), microseconds(1000));
    EXPECT_TRUE(Probe.Alone());
    EXPECT_GE(StepAll(Probe, 4096, microseconds(1400), microseconds(1000)),
              4096 - ProbesAtMost * TSoloProbe::ProbeSteps);
    // The program ends: a probe soon finds the workers faster again.
    StepAll(Probe, 2 * (TSoloProbe::MostInterval + 2 * TSoloProbe::ProbeSteps), microseconds(770), microseconds(1000));
    EXPECT_FALSE(Probe.Alone());
    EXPECT_LE(StepAll(Probe, 4096, microseconds(770), microseconds(1000)), ProbesAtMost * TSoloProbe::ProbeSteps);
}

// Timing a few steps is noisy: a difference within ten percent keeps the
// choice, whichever way it points.
TEST(SoloProbe, ANearTieKeepsTheChoice)
{
    TSoloProbe Probe;
    EXPECT_LE(StepAll(Probe, 4096, microseconds(1000), microseconds(950)), ProbesAtMost * TSoloProbe::ProbeSteps);
    EXPECT_FALSE(Probe.Alone());
}

// Long steps are left to the late worker rule: no probe runs alone, and a
// long step ends stepping alone at once.
TEST(SoloProbe, LongStepsNeverProbe)
{
    const microseconds Long = TSoloProbe::ProbeStepLimit + microseconds(1);
    TSoloProbe Probe;
    EXPECT_EQ(StepAll(Probe, 4096, Long, microseconds(1)), 0);
    StepAll(Probe, TSoloProbe::FirstInterval + 2 * TSoloProbe::ProbeSteps, microseconds(1400), microseconds(1000));
    ASSERT_TRUE(Probe.Alone());
    Probe.Record(Long);
    EXPECT_FALSE(Probe.Alone());
}
