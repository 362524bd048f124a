// The late worker rule's stretches, fed with what waited-for phases showed.
#include "driver/LateWorkerRule.h"

#include "driver/PhasePlan.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// How the steps after a late phase are cut: F fine, A alone, C coarse.
std::string NextSteps(TLateWorkerRule& Rule, std::int32_t Count, bool Judged)
{
    std::string Cuts;
    for (std::int32_t I = 0; I < Count; ++I) {
        Rule.BeginStep();
        Cuts += Rule.StepsAlone(Judged) ? 'A' : Rule.CutsFine() ? 'F' : 'C';
    }
    return Cuts;
}

std::string Repeated(char Cut, std::int32_t Count)
{
    return std::string(static_cast<std::size_t>(Count), Cut);
}

} // namespace

// A step shared with other processes (no probe judges it): late over a
// coarse range, a stretch cut fine; then late over a fine range, a stretch
// alone, twice as long; on time, the stretches shrink again.
TEST(LateWorkerRule, WithoutAProbeALateFinePhaseStepsAloneForAStretch)
{
    TLateWorkerRule Rule;
    EXPECT_EQ(NextSteps(Rule, 2, false), "CC");
    EXPECT_FALSE(Rule.Note(true, false, false));
    EXPECT_EQ(NextSteps(Rule, LateStretchFirst + 1, false), Repeated('F', LateStretchFirst) + "C");
    EXPECT_FALSE(Rule.Note(true, true, false));
    EXPECT_EQ(NextSteps(Rule, 2 * LateStretchFirst + 1, false), Repeated('A', 2 * LateStretchFirst) + "C");
    for (int I = 0; I < 3; ++I)
        Rule.Note(false, false, false);
    Rule.Note(true, false, false);
    EXPECT_EQ(NextSteps(Rule, LateStretchFirst + 1, false), Repeated('F', LateStretchFirst) + "C");
    // A step that the probe judges ends a stretch alone.
    Rule.Note(true, true, false);
    EXPECT_EQ(NextSteps(Rule, 2, false) + NextSteps(Rule, 1, true), "AAC");
}

// Where the probe judges, a late phase calls it, and even a late fine
// phase leaves the cut fine (the probe alone chooses to step alone).
TEST(LateWorkerRule, WithAProbeALatePhaseCallsItAndNeverStepsAlone)
{
    TLateWorkerRule Rule;
    EXPECT_FALSE(Rule.Note(false, false, true));
    EXPECT_TRUE(Rule.Note(true, false, true));
    EXPECT_EQ(NextSteps(Rule, LateStretchFirst, true), Repeated('F', LateStretchFirst));
    EXPECT_TRUE(Rule.Note(true, true, true));
    EXPECT_EQ(NextSteps(Rule, 2 * LateStretchFirst + 1, true), Repeated('F', 2 * LateStretchFirst) + "C");
    // Late again and again: the stretch stops growing at LateStretchMost.
    for (int I = 0; I < 20; ++I)
        Rule.Note(true, true, true);
    EXPECT_EQ(NextSteps(Rule, LateStretchMost + 1, true), Repeated('F', LateStretchMost) + "C");
}
