/*
 * Checks the generators that fill a system with a lattice or a spiral of bodies, comparing
 * positions, speeds, names, masses and diameters exactly with values worked out in the tests. The
 * lattice points follow the order of the pair enumeration, which is tested on its own. Later tests
 * take the edges: no bodies, a very large count, reversed or equal limits and a mass of zero. The
 * tests share no state, so they can run in any order.
 */
#include <gtest/gtest.h>

#include "tests/common/TestBodies.h"

#include <cmath>
#include <set>
#include <utility>

TEST(PairFromIndex, EnumeratesAntiDiagonals)
{
    const std::pair<int, int> Expected[] = {{0, 0}, {1, 0}, {0, 1}, {2, 0}, {1, 1}, {0, 2}, {3, 0}};
    for (int I = 0; I < 7; ++I) {
        // Neither expected number is ever negative, so an output left unwritten shows as -1.
        std::int32_t A = -1, B = -1;
        PairFromIndex(I, A, B);
        EXPECT_EQ(std::make_pair(A, B), Expected[I]) << I;
    }
}

TEST(CreateCube, FirstTenLatticePoints)
{
    TGSystem System;
    System.CreateCube(10, 2.0, 1, 1, 1, 1);
    // These are the anti-diagonal pairs with 0, 1, 2, 3 folded to 0, -1, 1, -2: index 7 is the
    // pair (2, 1), which lands on (1, -1).
    const std::pair<double, double> Expected[] = {{0, 0}, {-1, 0}, {0, -1}, {1, 0},  {-1, -1},
                                                  {0, 1}, {-2, 0}, {1, -1}, {-1, 1}, {0, -2}};
    ASSERT_EQ(System.GetCount(), 10);
    for (int I = 0; I < 10; ++I) {
        EXPECT_EQ(System.GetObject(I)->PosX, Expected[I].first * 2.0) << I;
        EXPECT_EQ(System.GetObject(I)->PosY, Expected[I].second * 2.0) << I;
        EXPECT_EQ(System.GetObject(I)->SpeedX, 0.0);
    }
}

TEST(CreateCube, WindowDefaultsGiveM0ToM99WithFallingValues)
{
    TGSystem System;
    System.CreateCube(100, 1e9, 1e25, 1e29, 1e8, 1e9);
    ASSERT_EQ(System.GetCount(), 100);
    const TMasseObjekt& First = *System.GetObject(0);
    const TMasseObjekt& Last = *System.GetObject(99);
    EXPECT_EQ(First.Name, "M0");
    EXPECT_EQ(First.Mass, 1e29);
    EXPECT_EQ(First.Diameter, 1e9);
    EXPECT_EQ(First.Color, 0xFFFFFF);
    EXPECT_EQ(Last.Name, "M99");
    // The step is the range divided by the count, not by the count less one, so the last body
    // stops one step short of the minimum: the diameter ends at 1.09e8, not 1e8.
    EXPECT_EQ(Last.Mass, 1e29 - 99.0 * ((1e29 - 1e25) / 100));
    EXPECT_EQ(Last.Diameter, 1e9 - 99.0 * ((1e9 - 1e8) / 100));
    EXPECT_GT(Last.Diameter, 1e8);

    // No two lattice bodies share a point, and none touch at the start.
    std::set<std::pair<double, double>> Points;
    for (std::int32_t I = 0; I < 100; ++I)
        Points.insert({System.GetObject(I)->PosX, System.GetObject(I)->PosY});
    EXPECT_EQ(Points.size(), 100u);
    System.CalcForcesSlice(0, 1);
    for (std::int32_t I = 0; I < 100; ++I)
        EXPECT_EQ(System.GetObject(I)->MergePartner, nullptr) << I;
}

TEST(CreateCube, LargestCountFitsWithoutCollisions)
{
    TGSystem System;
    System.CreateCube(65535, 1.0, 1, 1, 1, 1);
    std::set<std::pair<double, double>> Points;
    for (std::int32_t I = 0; I < System.GetCount(); ++I)
        Points.insert({System.GetObject(I)->PosX, System.GetObject(I)->PosY});
    // A set drops duplicates, so its size reaches the count only if all points differ.
    EXPECT_EQ(Points.size(), 65535u);
}

TEST(CreateSpiral, TwoBodies)
{
    TGSystem System;
    System.CreateSpiral(2, 3.0, 5.0, 1, 2, 1, 2);
    ASSERT_EQ(System.GetCount(), 2);
    const TMasseObjekt& M0 = *System.GetObject(0);
    const TMasseObjekt& M1 = *System.GetObject(1);
    EXPECT_EQ(M0.PosX, 0.0);
    EXPECT_EQ(M0.SpeedY, 0.0);
    EXPECT_EQ(M1.PosX, 5.0 * std::cos(1.0));
    EXPECT_EQ(M1.PosY, 5.0 * std::sin(1.0));
    EXPECT_EQ(M1.SpeedX, -3.0 * std::sin(1.0));
    EXPECT_EQ(M1.SpeedY, 3.0 * std::cos(1.0));
}

TEST(Generators, CountZeroEmptiesAndBackupIsLeftAlone)
{
    TGSystem System;
    System.CreateCube(3, 1e9, 1, 2, 1, 2);
    System.SaveBackup();
    System.CreateSpiral(5, 1, 1, 1, 2, 1, 2);
    EXPECT_EQ(System.GetCount(), 5);
    EXPECT_EQ(System.Backup.Count(), 3);
    System.CreateCube(0, 1, 1, 1, 1, 1);
    EXPECT_EQ(System.GetCount(), 0);
    System.RestoreBackup();
    EXPECT_EQ(System.GetCount(), 3) << "a reset before SaveBackup returns to the previous system";
}

TEST(Generators, RisingRangeAndEqualEnds)
{
    TGSystem System;
    System.CreateCube(4, 1, 10.0, 2.0, 5.0, 5.0);
    EXPECT_EQ(System.GetObject(0)->Mass, 2.0);
    // The first body takes the maximum argument even when it is the smaller: the step is (2 - 10)
    // / 4 = -2, so the masses run 2, 4, 6, 8.
    EXPECT_EQ(System.GetObject(3)->Mass, 2.0 - 3.0 * ((2.0 - 10.0) / 4));
    EXPECT_EQ(System.GetObject(3)->Diameter, 5.0);
}

// A mass range through zero gives one body of mass 0 when the range steps on
// it exactly; it is kept under its index's name and place like the others,
// and stepping them stays finite.
TEST(Generators, BodyOfMassZeroIsKept)
{
    for (const bool Cube : {true, false}) {
        TGSystem System;
        if (Cube)
            System.CreateCube(4, 10.0, -2.0, 2.0, 1.0, 1.0); // masses 2, 1, 0, -1
        else
            System.CreateSpiral(4, 1.0, 10.0, -2.0, 2.0, 1.0, 1.0);
        ASSERT_EQ(System.GetCount(), 4) << Cube;
        EXPECT_EQ(System.GetObject(2)->Name, "M2");
        EXPECT_EQ(System.GetObject(2)->Mass, 0.0);
        EXPECT_EQ(System.GetObject(3)->Name, "M3");
        EXPECT_EQ(System.GetObject(3)->Mass, -1.0);
        EXPECT_EQ(System.GetObject(3)->PosX, Cube ? 10.0 : (3.0 * 10.0) * std::cos(3.0));
        // Dividing force by mass would give 0/0, a NaN, for the massless body.
        System.CalcStep(1.0);
        for (std::int32_t I = 0; I < System.GetCount(); ++I)
            EXPECT_TRUE(std::isfinite(System.GetObject(I)->PosX) && std::isfinite(System.GetObject(I)->SpeedY))
                << Cube << " " << I;
    }
}
