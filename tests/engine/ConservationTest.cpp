#include "Conservation.h"

#include "GSystem.h"
#include "MakeBody.h"

#include <gtest/gtest.h>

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
