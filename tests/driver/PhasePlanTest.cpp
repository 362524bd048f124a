// What the driver offers in a phase, case by case: how many ranges, where
// they are cut and which workers are offered theirs.
#include <gtest/gtest.h>

#include "engine/GravityKernels.h"
#include "driver/PhasePlan.h"

#include <string>
#include <vector>

namespace {

// One row of the plan table. Asleep has one mark fewer than Input.Threads because range 0 has no
// mark: entry 0 belongs to worker 1, so {0, 1} with three threads means that worker 2 sleeps.
// Starts also fixes the expected number of ranges.
struct TPlanCase {
    std::string Label;
    TPlanInput Input;
    std::vector<std::uint8_t> Asleep; // per worker
    // Expected: the ranges' starts (the last ends at the body count) and
    // which are offered.
    std::vector<std::int32_t> Starts;
    // As long as Starts; the first entry is false in every case, since range 0 is the driver's
    // own.
    std::vector<bool> Offered;
};

// Leaves First, Last and the two test switches at their defaults, so the phase covers all Bodies
// unless Share narrows it.
TPlanInput Forces(std::int32_t Bodies, std::int32_t Threads, std::int32_t Processors, bool Spin = true)
{
    TPlanInput In;
    In.Phase = TCalcPhase::Forces;
    In.Bodies = Bodies;
    In.Threads = Threads;
    In.Processors = Processors;
    In.WorkersSpin = Spin;
    return In;
}

TPlanInput Move(std::int32_t Bodies, std::int32_t Threads, std::int32_t Processors, bool Spin = true)
{
    TPlanInput In = Forces(Bodies, Threads, Processors, Spin);
    // Only the phase differs from Forces, so rows of the two kinds can be compared by body count
    // alone.
    In.Phase = TCalcPhase::Move;
    return In;
}

// A process's own bodies First .. Last - 1 of a shared step.
TPlanInput Share(TPlanInput In, std::int32_t First, std::int32_t Last)
{
    // Bodies keeps the full count, because a share's bodies also pair with those outside it. For
    // 96 of 1,600 in two ranges, each range has 48 * 1552 + 48 * 47 / 2 = 75,624 evaluations;
    // among the 96 alone it would be 3,432.
    In.First = First;
    In.Last = Last;
    return In;
}

// Takes its input by value, so it can wrap Forces without touching another row. OfferEverything
// overrides size, sleep and processor count; SplitEverything cuts one range per thread but offers
// none, and rounding may leave a range empty: 20 bodies in three start at 0, 0 and 8.
TPlanInput With(TPlanInput In, bool OfferEverything, bool SplitEverything)
{
    In.OfferEverything = OfferEverything;
    In.SplitEverything = SplitEverything;
    return In;
}

// Inner cuts are rounded down to a multiple of 8: 1,001 bodies in two would cut at 500 and do so
// at 496.
const std::vector<TPlanCase>& Cases()
{
    // Work of a range in pair evaluations: 1,600 bodies in two ranges are
    // 800 * 800 + 800 * 799 / 2 = 959,600 each; 100 bodies in two, 50 * 50 +
    // 50 * 49 / 2 = 3,725 (below OfferThreshold); 200 in two, 14,950 (worth
    // an awake worker, not a sleeping one).
    static const std::vector<TPlanCase> List = {
        {"one thread: the whole phase, one range", Forces(1600, 1, 2), {}, {0}, {false}},
        {"two threads, large: two ranges", Forces(1600, 2, 2), {0}, {0, 800}, {false, true}},
        {"cut on multiples of the alignment", Forces(1001, 2, 2), {0}, {0, 496}, {false, true}},
        {"sixteen threads on two processors: two ranges",
         Forces(1600, 16, 2),
         std::vector<std::uint8_t>(15, 0),
         {0, 800},
         {false, true}},
        {"four threads on eight processors",
         Forces(1600, 4, 8),
         {0, 0, 0},
         {0, 400, 800, 1200},
         {false, true, true, true}},
        {"small: the driver alone", Forces(100, 2, 2), {0}, {0}, {false}},
        {"worth an awake worker", Forces(200, 2, 2), {0}, {0, 96}, {false, true}},
        {"not worth waking a sleeping one", Forces(200, 2, 2, false), {1}, {0}, {false}},
        {"an awake one is offered even when workers do not spin",
         Forces(200, 2, 2, false),
         {0},
         {0, 96},
         {false, true}},
        {"a sleeping worker 2 lowers the cut to two", Forces(320, 3, 3, false), {0, 1}, {0, 160}, {false, true}},
        {"moves: worth waking at 1,600 bodies", Move(1600, 2, 2, false), {1}, {0, 800}, {false, true}},
        {"moves: 400 bodies only for an awake worker", Move(400, 2, 2, false), {1}, {0}, {false}},
        {"moves: 400 bodies, awake", Move(400, 2, 2, false), {0}, {0, 200}, {false, true}},
        {"unknown processor count: one range per thread",
         Forces(1600, 3, 0),
         {0, 0},
         {0, 528, 1064},
         {false, true, true}},
        {"a process's share: cut inside it", Share(Forces(1600, 2, 2), 800, 1600), {0}, {800, 1200}, {false, true}},
        {"a share of 96 of 1,600 bodies pairs with all of them: worth a worker",
         Share(Forces(1600, 2, 2), 96, 192),
         {0},
         {96, 144},
         {false, true}},
        {"an empty share", Share(Forces(1600, 2, 2), 1600, 1600), {0}, {1600}, {false}},
        {"tests: everything offered",
         With(Forces(40, 4, 2), true, false),
         {1, 1, 1},
         {0, 8, 16, 24},
         {false, true, true, true}},
        {"tests: a failure armed splits without offering",
         With(Forces(20, 3, 2), false, true),
         {1, 1},
         {0, 0, 8},
         {false, false, false}},
    };
    return List;
}

} // namespace

TEST(PhasePlan, EachCaseCutsAndOffersAsExpected)
{
    for (const TPlanCase& C : Cases()) {
        SCOPED_TRACE(C.Label);
        // One slot per thread, the most ranges that any row expects.
        std::vector<TPlannedRange> Ranges(static_cast<std::size_t>(C.Input.Threads));
        const std::int32_t Count = PlanPhase(C.Input, C.Asleep, Ranges);
        // Must stop the test on a mismatch, as the loop below indexes Starts and Offered up to
        // Count.
        ASSERT_EQ(static_cast<std::size_t>(Count), C.Starts.size());
        for (std::int32_t R = 0; R < Count; ++R) {
            const TPlannedRange& Range = Ranges[static_cast<std::size_t>(R)];
            EXPECT_EQ(Range.Start, C.Starts[static_cast<std::size_t>(R)]) << "range " << R;
            // A negative Last means that the phase runs to the end of the bodies.
            const std::int32_t Last = C.Input.Last < 0 ? C.Input.Bodies : C.Input.Last;
            // Each range has to end where the next starts, so Starts alone describes the whole
            // cut.
            const std::int32_t End = R + 1 < Count ? C.Starts[static_cast<std::size_t>(R) + 1] : Last;
            EXPECT_EQ(Range.End, End) << "range " << R;
            EXPECT_EQ(Range.Worker, R);
            EXPECT_EQ(Range.Offered, C.Offered[static_cast<std::size_t>(R)]) << "range " << R;
        }
    }
}

TEST(PhasePlan, CutsAreAlignedAndCoverEveryBodyOnce)
{
    for (std::int32_t Bodies : {0, 1, 7, 8, 9, 63, 1000, 65535})
        for (std::int32_t Threads : {1, 2, 3, 7, 16}) {
            // Offering everything forces one range per thread even for 0 bodies; otherwise small
            // counts would collapse to the driver's single range.
            TPlanInput In = With(Forces(Bodies, Threads, Threads), true, false);
            std::vector<TPlannedRange> Ranges(static_cast<std::size_t>(Threads));
            const std::int32_t Count = PlanPhase(In, {}, Ranges);
            ASSERT_EQ(Count, Threads);
            std::int32_t Next = 0;
            for (std::int32_t R = 0; R < Count; ++R) {
                const TPlannedRange& Range = Ranges[static_cast<std::size_t>(R)];
                // Starting at the previous end rules out both gaps and overlaps.
                EXPECT_EQ(Range.Start, Next) << Bodies << " bodies, " << Threads << " threads";
                // Empty ranges are allowed: 7 bodies on two threads give 0 to 0 and 0 to 7.
                EXPECT_LE(Range.Start, Range.End);
                EXPECT_TRUE(Range.End % KernelRangeAlignment == 0 || Range.End == Bodies);
                Next = Range.End;
            }
            // Catches bodies left over after the last range, which the checks inside the loop
            // would miss.
            EXPECT_EQ(Next, Bodies);
        }
}
