#include "engine/Conservation.h"

#include "engine/GSystem.h"
#include "tests/common/MakeBody.h"

#include <gtest/gtest.h>

#include <cmath>

// Two bodies 5 m apart (a 3-4-5 triangle): every term can be worked out by hand.
//   kinetic  = 4 * (1 + 4) / 2 + 6 * 9 / 2 = 10 + 27 = 37 J
//   potential = -G * 4 * 6 / 5 = -4.8 G J
//   momentum = (4 * 1 + 6 * -3, 4 * 2 + 6 * 0) = (-14, 8) kg m/s
TEST(Conservation, TwoBodiesByHand)
{
    TGSystem System;
    ASSERT_TRUE(System.AddObject(MakeBody("A", 4.0, 1.0, 0.0, 0.0, 1.0, 2.0)));
    ASSERT_TRUE(System.AddObject(MakeBody("B", 6.0, 1.0, 3.0, 4.0, -3.0, 0.0)));
    const TConservation C = ComputeConservation(TakeConservationInput(System));
    EXPECT_DOUBLE_EQ(C.Kinetic, 37.0);
    EXPECT_DOUBLE_EQ(C.Potential, -4.8 * GravityConstant);
    EXPECT_DOUBLE_EQ(C.Energy(), 37.0 - 4.8 * GravityConstant);
    EXPECT_DOUBLE_EQ(C.MomentumX, -14.0);
    EXPECT_DOUBLE_EQ(C.MomentumY, 8.0);
    EXPECT_EQ(C.BodyCount, 2);
}

// Every pair counts once; a pair on one spot adds nothing instead of -inf.
TEST(Conservation, PairsOnceAndCoincidentPairSkipped)
{
    TConservationInput In;
    In.PosX = {0.0, 2.0, 2.0};
    In.PosY = {0.0, 0.0, 0.0};
    In.SpeedX = {0.0, 0.0, 0.0};
    In.SpeedY = {0.0, 0.0, 0.0};
    In.Mass = {1.0, 3.0, 5.0};
    const TConservation C = ComputeConservation(In);
    // Pairs (0,1) and (0,2) at 2 m; (1,2) coincide.
    EXPECT_DOUBLE_EQ(C.Potential, -GravityConstant * (3.0 / 2.0 + 5.0 / 2.0));
    EXPECT_EQ(C.Kinetic, 0.0);
}

TEST(Conservation, NoBodies)
{
    const TConservation C = ComputeConservation(TConservationInput{});
    EXPECT_EQ(C.Energy(), 0.0);
    EXPECT_EQ(C.BodyCount, 0);
}

// A cancelled sum stops before the pairs; without the flag set it is whole.
TEST(Conservation, CancelStopsThePairSum)
{
    TConservationInput In;
    In.PosX = {0.0, 1.0};
    In.PosY = {0.0, 0.0};
    In.SpeedX = {0.0, 0.0};
    In.SpeedY = {0.0, 0.0};
    In.Mass = {1.0, 1.0};
    std::atomic<bool> Cancel = false;
    EXPECT_DOUBLE_EQ(ComputeConservation(In, &Cancel).Potential, -GravityConstant);
    Cancel = true;
    EXPECT_EQ(ComputeConservation(In, &Cancel).Potential, 0.0);
}

// The pair sum runs in vectors with a tail; against the plain double loop on
// sizes around every vector width, with coincident pairs inside the vectors
// and one in the tail. Only the order of the additions may differ.
TEST(Conservation, VectorPairSumMatchesThePlainLoop)
{
    for (const std::size_t Count : {3u, 16u, 17u, 18u, 33u, 100u, 257u}) {
        TConservationInput In;
        for (std::size_t i = 0; i < Count; ++i) {
            In.PosX.push_back(1e9 * std::sin(0.7 * static_cast<double>(i)));
            In.PosY.push_back(3e8 * static_cast<double>(i % 13));
            In.SpeedX.push_back(0.0);
            In.SpeedY.push_back(0.0);
            In.Mass.push_back(1e20 * static_cast<double>(1 + i % 7));
        }
        // On one spot with body 1, no potential: partners at offsets that
        // fall into each of the sum's vectors at every width.
        for (const std::size_t Same : {2u, 5u, 6u, 11u, 14u})
            if (Same < Count) {
                In.PosX[Same] = In.PosX[1];
                In.PosY[Same] = In.PosY[1];
            }
        In.PosX[Count - 1] = In.PosX[Count - 2];
        In.PosY[Count - 1] = In.PosY[Count - 2];
        double Expected = 0.0;
        for (std::size_t i = 0; i < Count; ++i)
            for (std::size_t j = i + 1; j < Count; ++j) {
                const double R = std::hypot(In.PosX[j] - In.PosX[i], In.PosY[j] - In.PosY[i]);
                if (R > 0.0)
                    Expected -= GravityConstant * In.Mass[i] * In.Mass[j] / R;
            }
        EXPECT_NEAR(ComputeConservation(In).Potential, Expected, 1e-12 * std::abs(Expected)) << Count << " bodies";
    }
}
