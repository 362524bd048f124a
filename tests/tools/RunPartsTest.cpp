// The pure parts of a long kelvara-cli run: how it cuts its steps into
// chunks and what its progress line says.
#include <gtest/gtest.h>

#include "tools/ProgressLine.h"
#include "tools/StepChunks.h"

TEST(StepChunks, AimAtAFewHundredthsOfASecondWithinTheirBounds)
{
    const struct {
        std::uint64_t Done, Total, Every;
        double Rate;
        std::uint64_t Previous, Expected;
    } Cases[] = {
        {0, 100, 0, 0.0, 0, 1},             // rate unknown: one step to measure
        {5, 5, 0, 1e6, 100, 0},             // at the end
        {0, 1'000'000, 0, 1e5, 1000, 4000}, // at most four times the last chunk
        {0, 1'000'000, 0, 1e5, 5000, 5000},
        {0, 1'000'000, 0, 5.0, 10, 1}, // slow steps: one at a time
        {0, 1'000'000, 0, 39.9, 10, 1},
        {0, 1'000'000, 0, 50.0, 10, 2},
        {999'990, 1'000'000, 0, 1e5, 5000, 10}, // never past the end
        {95, 1000, 50, 1e5, 5000, 5},           // stops where a checkpoint is due
        {100, 1000, 50, 1e5, 5000, 50},         // and goes on from there
        {100, 1000, 50, 0.0, 0, 1},
    };
    for (const auto& C : Cases)
        EXPECT_EQ(NextChunk(C.Done, C.Total, C.Every, C.Rate, C.Previous), C.Expected)
            << C.Done << " of " << C.Total << ", every " << C.Every << ", " << C.Rate << " steps/s";
}

TEST(ProgressLine, SaysWhereTheRunIsAndWhatIsLeft)
{
    EXPECT_EQ(ProgressText({1200, 5000, 2.4e6, 1520.0, 398}),
              "step 1200 of 5000 (24.0 %), simulated time 2.4e+06 s, 1520.0 steps/s, 398 bodies, 3 s left");
    EXPECT_EQ(ProgressText({0, 100, 0.0, 0.0, 7}),
              "step 0 of 100 (0.0 %), simulated time 0 s, 0.0 steps/s, 7 bodies, ? left");
    EXPECT_EQ(ProgressText({0, 0, 0.0, 0.0, 1}),
              "step 0 of 0 (100.0 %), simulated time 0 s, 0.0 steps/s, 1 bodies, ? left");
    // Up to a simulated time the steps are not known in advance: the share
    // and the time left come from the simulated time.
    EXPECT_EQ(ProgressText({1200, 0, 2.5e6, 1520.0, 398}, TTimeTarget{1e7, 1e6}),
              "simulated time 2.5e+06 of 1e+07 s (25.0 %), step 1200, 1520.0 steps/s, 398 bodies, 8 s left");
    EXPECT_EQ(ProgressText({0, 0, 0.0, 0.0, 7}, TTimeTarget{30, 0.0}),
              "simulated time 0 of 30 s (0.0 %), step 0, 0.0 steps/s, 7 bodies, ? left");
    EXPECT_EQ(ProgressText({0, 0, 0.0, 0.0, 7}, TTimeTarget{0, 0.0}),
              "simulated time 0 of 0 s (100.0 %), step 0, 0.0 steps/s, 7 bodies, 0 s left");
    const struct {
        double Seconds;
        const char* Text;
    } Durations[] = {{0.4, "0 s"},          {59.4, "59 s"},       {59.6, "1 min 00 s"},  {725, "12 min 05 s"},
                     {3599, "59 min 59 s"}, {3600, "1 h 00 min"}, {11220, "3 h 07 min"}, {-1, "?"}};
    for (const auto& D : Durations)
        EXPECT_EQ(DurationText(D.Seconds), D.Text) << D.Seconds;
}
