// The driver's choice between stepping with its workers and alone, fed with
// step times as a quiet and a loaded machine would give them.
#include "driver/SoloProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <algorithm>
#include <functional>

namespace {

using std::chrono::microseconds;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// The time of step I of a kind.
using TStepTimes = std::function<nanoseconds(std::int32_t)>;

TStepTimes Always(nanoseconds Took)
{
    return [Took](std::int32_t) { return Took; };
}

struct TStepped {
    std::int32_t Alone = 0;
    // The most steps in a row alone, and with the workers, after the first
    // step alone.
    std::int32_t AloneRun = 0;
    // Steps whose processor time the probe asked for, and found crowded.
    std::int32_t Asked = 0;
    std::int32_t Crowded = 0;
};

// Steps Count times, each taking Shared(I) or Alone(I) as the probe asks;
// Busy is the driver's processor time as a share of a shared step, given
// whenever the probe asks for it.
TStepped StepAll(TSoloProbe& Probe, std::int32_t Count, const TStepTimes& Shared, const TStepTimes& Alone,
                 double Busy = 1.0)
{
    TStepped Result;
    std::int32_t Run = 0;
    for (std::int32_t I = 0; I < Count; ++I) {
        const bool Solo = Probe.Alone();
        const bool Asks = Probe.WantsProcessorTime();
        EXPECT_FALSE(Solo && Asks) << "only shared steps are checked for a crowded processor";
        const nanoseconds Took = Solo ? Alone(I) : Shared(I);
        Result.Crowded += Probe.Record(Took, Asks ? nanoseconds(static_cast<std::int64_t>(
                                                        static_cast<double>(Took.count()) * Busy))
                                                  : nanoseconds(-1))
                              ? 1
                              : 0;
        Result.Asked += Asks ? 1 : 0;
        Result.Alone += Solo ? 1 : 0;
        Run = Solo ? Run + 1 : 0;
        Result.AloneRun = std::max(Result.AloneRun, Run);
    }
    return Result;
}

TStepped StepAll(TSoloProbe& Probe, std::int32_t Count, nanoseconds Shared, nanoseconds Alone, double Busy = 1.0)
{
    return StepAll(Probe, Count, Always(Shared), Always(Alone), Busy);
}

// Probes in Count steps of Step each that keep the choice: after
// FirstWait, 64, 128, ... steps, up to MostInterval or MostGap.
std::int32_t ProbesAtMost(std::int32_t Count, nanoseconds Step)
{
    const auto Gap = static_cast<std::int32_t>(
        std::min<std::int64_t>(TSoloProbe::MostInterval, TSoloProbe::MostGap / Step));
    return Count / std::max(1, Gap / 2) + 8;
}

} // namespace

// Short and long steps (a probe of long ones is a few steps), and few or
// many workers (alone on many, each step alone costs several shared ones).
TEST(SoloProbe, KeepsTheWorkersWhileTheyHelpAndProbesSeldom)
{
    struct TCase {
        nanoseconds Shared;
        nanoseconds Alone;
        std::int32_t AloneStepsAtMost; // per probe
    };
    const TCase Cases[] = {
        {microseconds(770), microseconds(1000), TSoloProbe::ProbeSteps},
        {milliseconds(30), milliseconds(40), TSoloProbe::LeastProbeSteps},
        {microseconds(400), microseconds(1000), 2},
        {milliseconds(15), milliseconds(40), 2},
    };
    for (const TCase& Case : Cases) {
        TSoloProbe Probe;
        EXPECT_FALSE(Probe.Alone());
        const TStepped First = StepAll(Probe, 4096, Case.Shared, Case.Alone);
        EXPECT_GT(First.Alone, 0) << Case.Shared.count();
        EXPECT_LE(First.Alone, ProbesAtMost(4096, Case.Shared) * Case.AloneStepsAtMost) << Case.Shared.count();
        EXPECT_LE(First.AloneRun, Case.AloneStepsAtMost) << Case.Shared.count();
        // Then seldom: every MostInterval steps, or MostGap.
        const std::int32_t Later = StepAll(Probe, 4096, Case.Shared, Case.Alone).Alone;
        EXPECT_LE(Later, (ProbesAtMost(4096, Case.Shared) - 4) * Case.AloneStepsAtMost) << Case.Shared.count();
        EXPECT_GT(Later, 0) << Case.Shared.count();
        EXPECT_FALSE(Probe.Alone());
    }
}

// Another program keeps a processor: shared steps are slower, short ones
// (1,600 bodies) and long ones (6,400, where the probe used to stay away)
// alike. The first probe comes after FirstWait steps; when the program ends,
// a probe finds the workers faster again.
TEST(SoloProbe, StepsAloneWhileTheWorkersHinderAndGoesBackWhenTheyHelp)
{
    for (const nanoseconds Alone : {nanoseconds(microseconds(1000)), nanoseconds(milliseconds(40))}) {
        TSoloProbe Probe;
        const nanoseconds Hindered = Alone * 14 / 10;
        const nanoseconds Helped = Alone * 77 / 100;
        StepAll(Probe, TSoloProbe::FirstWait + 2 * TSoloProbe::ProbeSteps, Hindered, Alone);
        EXPECT_TRUE(Probe.Alone()) << Alone.count();
        EXPECT_GE(StepAll(Probe, 4096, Hindered, Alone).Alone, 4096 - ProbesAtMost(4096, Alone) * 2) << Alone.count();
        StepAll(Probe, 2 * (TSoloProbe::MostInterval + 2 * TSoloProbe::ProbeSteps), Helped, Alone);
        EXPECT_FALSE(Probe.Alone()) << Alone.count();
        EXPECT_LE(StepAll(Probe, 4096, Helped, Alone).Alone, ProbesAtMost(4096, Helped) * 2) << Alone.count();
    }
}

// Long steps are probed at least every MostGap: a load that goes away is
// noticed within seconds, not after MostInterval steps of 40 ms.
TEST(SoloProbe, LongStepsAreProbedWithinMostGap)
{
    const nanoseconds Alone = milliseconds(40);
    TSoloProbe Probe;
    StepAll(Probe, 64, Alone * 2, Alone);
    ASSERT_TRUE(Probe.Alone());
    StepAll(Probe, 4096, Alone * 2, Alone);
    const auto GapSteps = static_cast<std::int32_t>(TSoloProbe::MostGap / Alone);
    StepAll(Probe, GapSteps + 2 * TSoloProbe::ProbeSteps, Alone / 2, Alone);
    EXPECT_FALSE(Probe.Alone());
}

// Timing a few steps is noisy: a difference within the margin keeps the
// choice, whichever way it points, and so does one step that lost a time
// slice to another program.
TEST(SoloProbe, ANearTieOrOneSlowStepKeepsTheChoice)
{
    TSoloProbe Probe;
    EXPECT_LE(StepAll(Probe, 4096, microseconds(1000), microseconds(960)).Alone,
              ProbesAtMost(4096, microseconds(1000)) * TSoloProbe::ProbeSteps);
    EXPECT_FALSE(Probe.Alone());

    // Six workers: a step alone takes 2.5 times a shared one, but every
    // twentieth shared step is preempted for 10 ms, so that some probes
    // time one of them.
    TSoloProbe Many;
    std::int32_t SharedSteps = 0;
    const auto Preempted = [&](std::int32_t) {
        return ++SharedSteps % 20 == 0 ? microseconds(10400) : microseconds(400);
    };
    EXPECT_LE(StepAll(Many, 4096, Preempted, Always(microseconds(1000))).Alone,
              ProbesAtMost(4096, microseconds(400)) * 2);
    EXPECT_FALSE(Many.Alone());
}

// A late worker, or a driver that had only half of a shared step's wall time
// as processor time (a worker on its processor), calls the probe at once
// instead of after the interval, but no more often than every FirstInterval
// steps, and an early probe that keeps the choice leaves the next one to
// the regular interval.
TEST(SoloProbe, ACrowdedStepCallsAProbeSoon)
{
    struct TCase {
        bool Late;
        double Busy;
        bool Early;
    };
    for (const TCase Case : {TCase{true, 1.0, true}, TCase{false, 0.5, true}, TCase{false, 0.8, false}}) {
        TSoloProbe Probe;
        // Let the interval grow to MostInterval on a quiet machine, and
        // stop right after a probe.
        StepAll(Probe, 4096, milliseconds(2), milliseconds(3));
        while (!Probe.Alone())
            StepAll(Probe, 1, milliseconds(2), milliseconds(3));
        while (Probe.Alone())
            StepAll(Probe, 1, milliseconds(2), milliseconds(3));
        // Now the driver shares its processor with a worker: shared steps
        // take 4 ms, alone 3.
        std::int32_t Steps = 0;
        while (!Probe.Alone() && Steps < TSoloProbe::MostInterval) {
            if (Case.Late)
                Probe.Suspect();
            StepAll(Probe, 1, milliseconds(4), milliseconds(3), Case.Busy);
            ++Steps;
        }
        if (Case.Early) {
            EXPECT_LE(Steps, TSoloProbe::FirstInterval + TSoloProbe::ProbeSteps) << Case.Late << " " << Case.Busy;
            EXPECT_GT(Steps, TSoloProbe::FirstInterval) << Case.Late << " " << Case.Busy;
        } else
            EXPECT_GT(Steps, TSoloProbe::FirstInterval + TSoloProbe::ProbeSteps) << Case.Busy;
    }

    // Suspicion that probes do not confirm: the workers still help.
    TSoloProbe Probe;
    StepAll(Probe, 4096, milliseconds(2), milliseconds(3));
    std::int32_t AloneSteps = 0;
    for (std::int32_t I = 0; I < 4096; ++I) {
        Probe.Suspect();
        AloneSteps += StepAll(Probe, 1, milliseconds(2), milliseconds(3), 0.5).Alone;
    }
    // One early probe per regular one at most, each with two steps alone.
    EXPECT_LE(AloneSteps, 2 * 2 * (4096 / TSoloProbe::MostInterval + 1));
    EXPECT_FALSE(Probe.Alone());
}

// Steps alone are never checked for a crowded processor (StepAll checks
// that), long shared ones always, short ones every CrowdCheckEvery steps,
// very short ones never (the check is a system call); only a step checked
// and found crowded is reported as such.
TEST(SoloProbe, ProcessorTimeIsAskedForSeldomOnShortSteps)
{
    struct TCase {
        nanoseconds Shared;
        std::int32_t AskedAtLeast;
        std::int32_t AskedAtMost;
    };
    constexpr std::int32_t Steps = 1000;
    constexpr std::int32_t Probed = 2 * TSoloProbe::ProbeSteps * 5; // at most five probes in 1000 steps
    const TCase Cases[] = {
        {microseconds(50), 0, 0},
        {microseconds(200), (Steps - Probed) / (TSoloProbe::CrowdCheckEvery + 1) - 1,
         Steps / TSoloProbe::CrowdCheckEvery},
        {milliseconds(2), Steps - 2 * Probed, Steps}, // a crowded step calls probes early
    };
    for (const TCase& Case : Cases) {
        for (const double Busy : {1.0, 0.5}) {
            TSoloProbe Probe;
            const TStepped Stepped = StepAll(Probe, Steps, Case.Shared, Case.Shared * 3 / 2, Busy);
            EXPECT_GE(Stepped.Asked, Case.AskedAtLeast) << Case.Shared.count();
            EXPECT_LE(Stepped.Asked, Case.AskedAtMost) << Case.Shared.count();
            EXPECT_EQ(Stepped.Crowded, Busy < 1.0 ? Stepped.Asked : 0) << Case.Shared.count();
        }
    }
}
