// The crew's choice between the pair schedule and the ranges for an exact
// force phase, fed with phase times as the two kinds would give them.
#include "driver/PairProbe.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>

namespace {

using std::chrono::microseconds;
using std::chrono::nanoseconds;

// The time of phase I on the pair schedule (OnPairs) or the ranges.
using TPhaseTimes = std::function<nanoseconds(std::int32_t I, bool OnPairs)>;

TPhaseTimes Steady(microseconds Pairs, microseconds Ranges)
{
    return [=](std::int32_t, bool OnPairs) -> nanoseconds { return OnPairs ? Pairs : Ranges; };
}

// Runs Count phases as the probe asks; returns those on the pair schedule
// among the last Tail of them.
std::int32_t PhasesOnPairs(TPairProbe& Probe, std::int32_t Count, const TPhaseTimes& Times, std::int32_t Tail)
{
    std::int32_t OnPairs = 0;
    for (std::int32_t I = 0; I < Count; ++I) {
        const bool Pairs = Probe.Pairs();
        Probe.Record(Pairs, Times(I, Pairs));
        OnPairs += Pairs && I >= Count - Tail ? 1 : 0;
    }
    return OnPairs;
}

struct TChoiceCase {
    const char* Name;
    microseconds Pairs;
    microseconds Ranges;
    bool PairsKept;
};

TEST(PairProbe, KeepsTheFasterKindAndTheSchedulePastTheMargin)
{
    const TChoiceCase Cases[] = {
        {"the schedule faster", microseconds(700), microseconds(1000), true},
        {"the ranges faster", microseconds(2300), microseconds(1800), false},
        {"the ranges faster by less than the margin", microseconds(1000), microseconds(960), true},
        {"equal", microseconds(1000), microseconds(1000), true},
    };
    for (const TChoiceCase& Case : Cases) {
        TPairProbe Probe;
        // Past the first probe: between probes every phase runs the choice.
        const std::int32_t Count = TPairProbe::FirstWait + TPairProbe::ProbeLimit + TPairProbe::FirstInterval / 2;
        const std::int32_t OnPairs = PhasesOnPairs(Probe, Count, Steady(Case.Pairs, Case.Ranges), 16);
        EXPECT_EQ(OnPairs, Case.PairsKept ? 16 : 0) << Case.Name;
    }
}

TEST(PairProbe, TimesBothKindsAlternatedSoonAndThenRarely)
{
    TPairProbe Probe;
    std::int32_t Ranges = 0;
    std::int32_t FirstRange = -1;
    const std::int32_t Count = 2000;
    for (std::int32_t I = 0; I < Count; ++I) {
        const bool Pairs = Probe.Pairs();
        if (!Pairs && FirstRange < 0)
            FirstRange = I;
        Ranges += Pairs ? 0 : 1;
        Probe.Record(Pairs, Pairs ? microseconds(700) : microseconds(1000));
    }
    EXPECT_EQ(FirstRange, TPairProbe::FirstWait) << "the first probe starts early";
    // Probes of ProbePhases phases on the ranges after 2, 128, 256, 512 and
    // 1024 phases on the schedule.
    EXPECT_EQ(Ranges, 5 * TPairProbe::ProbePhases);
}

TEST(PairProbe, OneSlowPhaseDoesNotDecide)
{
    // Every phase on the schedule is faster but one, slowed by a time slice
    // lost to another program.
    TPairProbe Probe;
    std::int32_t PairPhases = 0;
    const TPhaseTimes Times = [&PairPhases](std::int32_t, bool OnPairs) -> nanoseconds {
        if (!OnPairs)
            return microseconds(1000);
        return ++PairPhases == TPairProbe::FirstWait + 2 ? microseconds(20000) : microseconds(700);
    };
    EXPECT_EQ(PhasesOnPairs(Probe, 40, Times, 16), 16);
}

TEST(PairProbe, AProbeWhoseScheduleDidNotRunKeepsTheChoice)
{
    // The stall rule keeps the schedule out: every phase runs on the ranges.
    TPairProbe Probe;
    for (std::int32_t I = 0; I < TPairProbe::FirstWait + TPairProbe::ProbeLimit + 1; ++I)
        Probe.Record(false, microseconds(1000));
    EXPECT_TRUE(Probe.Pairs()) << "a probe ends after ProbeLimit phases, without a side to compare";
}

TEST(PairProbe, ForgetsWhatItMeasured)
{
    TPairProbe Probe;
    PhasesOnPairs(Probe, 40, Steady(microseconds(2000), microseconds(1000)), 0);
    ASSERT_FALSE(Probe.Pairs());
    Probe.Forget();
    EXPECT_TRUE(Probe.Pairs());
}

} // namespace
