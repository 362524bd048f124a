/*
 * Pins down which bodies a TGSystem takes, who owns them afterwards, and what its backup brings
 * back. Bodies come from MakeBody or NewObject and go in through AddObject; GetObject and GetCount
 * then show the live list, and Backup the saved one. The backup tests depend on call order: what
 * RestoreBackup does to the live list depends on which bodies the system held at earlier
 * SaveBackup calls.
 */
#include <gtest/gtest.h>

#include "tests/common/TestBodies.h"

#include <cmath>
#include <limits>
#include <stdexcept>

TEST(NewObject, StartsInTheInitialState)
{
    PMasseObjekt Body = NewObject();
    EXPECT_TRUE(Body->Name.empty());
    EXPECT_EQ(Body->Color, 0xFFFFFF);
    for (double V :
         {Body->Mass, Body->Diameter, Body->ForceX, Body->ForceY, Body->SpeedX, Body->SpeedY, Body->PosX, Body->PosY})
        EXPECT_EQ(V, 0.0);
    EXPECT_EQ(Body->MergePartner, nullptr);
    FreeObject(Body);
}

struct AddCase {
    const char* Label;
    const char* Name;
    double Mass;
    double Diameter;
    bool Accepted;
};

class AddObjectRule : public ::testing::TestWithParam<AddCase> { };

TEST_P(AddObjectRule, AcceptsOrRefusesWithoutSideEffects)
{
    const AddCase& C = GetParam();
    TGSystem System;
    PMasseObjekt Body = MakeBody(C.Name, C.Mass, C.Diameter);
    EXPECT_EQ(System.AddObject(Body), C.Accepted);
    EXPECT_EQ(System.GetCount(), C.Accepted ? 1 : 0);
    if (C.Accepted)
        EXPECT_EQ(System.GetObject(0), Body);
    else
        FreeObject(Body); // refused: still ours
}

// NaN compares unequal to 0.0, so a plain test for zero would let it through; negative values are
// accepted, so the rule is not "greater than zero" either.
constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// Label becomes the end of the test's name, so it must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, AddObjectRule,
    ::testing::Values(AddCase{"valid", "A", 1.0, 1.0, true}, AddCase{"emptyName", "", 1.0, 1.0, false},
                      AddCase{"zeroMass", "A", 0.0, 1.0, false}, AddCase{"zeroDiameter", "A", 1.0, 0.0, false},
                      AddCase{"negativeZeroMass", "A", -0.0, 1.0, false}, AddCase{"nanMass", "A", NaN, 1.0, false},
                      AddCase{"nanDiameter", "A", 1.0, NaN, false}, AddCase{"negativeMass", "A", -5.0, 1.0, true},
                      AddCase{"negativeDiameter", "A", 5.0, -1.0, true}),
    [](const auto& Info) { return std::string(Info.param.Label); });

TEST(AddObject, RefusesNil)
{
    TGSystem System;
    EXPECT_FALSE(System.AddObject(nullptr));
    EXPECT_EQ(System.GetCount(), 0);
}

TEST(GetObject, OutOfRangeThrowsIndexError)
{
    TGSystem System;
    EXPECT_THROW(System.GetObject(0), std::out_of_range);
    System.AddObject(MakeBody("A", 1, 1));
    EXPECT_NO_THROW(System.GetObject(0));
    EXPECT_THROW(System.GetObject(1), std::out_of_range);
    EXPECT_THROW(System.GetObject(-1), std::out_of_range);
}

TEST(Backup, NewSystemSaveAndRestoreChangeNothing)
{
    TGSystem System;
    System.SaveBackup();
    System.RestoreBackup();
    EXPECT_EQ(System.GetCount(), 0);
    EXPECT_EQ(System.Backup.Count(), 0);
}

// The backup is empty here too, yet restoring must not copy that emptiness over the live list: A
// stays and the count remains 1.
TEST(Backup, RestoreWithoutEverSavingKeepsAddedBody)
{
    TGSystem System;
    System.AddObject(MakeBody("A", 1, 1));
    System.RestoreBackup();
    ASSERT_EQ(System.GetCount(), 1);
    EXPECT_EQ(System.GetObject(0)->Name, "A");
}

TEST(Backup, RestoreBringsBackOldValuesInOrderAsNewRecords)
{
    TGSystem System;
    System.AddObject(MakeBody("A", 1, 1, 10));
    System.AddObject(MakeBody("B", 2, 2, 20));
    System.GetObject(0)->Color = 0x123456;
    System.SaveBackup();
    PMasseObjekt Old = System.GetObject(0);
    // Old is the live record, so the 99 would show up in the backup if both shared it.
    Old->Mass = 99;
    EXPECT_EQ(System.Backup[0]->Mass, 1.0) << "backup must be a deep copy";
    System.AddObject(MakeBody("C", 3, 3));

    System.RestoreBackup();
    ASSERT_EQ(System.GetCount(), 2);
    EXPECT_EQ(System.GetObject(0)->Name, "A");
    EXPECT_EQ(System.GetObject(0)->Mass, 1.0);
    EXPECT_EQ(System.GetObject(0)->Color, 0x123456);
    EXPECT_EQ(System.GetObject(1)->Name, "B");
    EXPECT_NE(System.GetObject(0), System.Backup[0]) << "live and backup never share a record";
}

TEST(Backup, CopyClearsMergePartner)
{
    TGSystem System;
    System.AddObject(MakeBody("A", 1, 1));
    System.AddObject(MakeBody("B", 1, 1));
    // The partner is a live record; a copied pointer would tie the backup to the live list.
    System.GetObject(0)->MergePartner = System.GetObject(1);
    System.SaveBackup();
    EXPECT_EQ(System.Backup[0]->MergePartner, nullptr);
}

TEST(Backup, EmptiedListThatHeldBodiesStillCounts)
{
    TGSystem System;
    System.AddObject(MakeBody("A", 1, 1));
    System.SaveBackup();
    System.CreateCube(0, 1, 1, 1, 1, 1); // empties the live list
    EXPECT_EQ(System.GetCount(), 0);
    // The second save replaces the one-body backup with an empty one. Restoring then drops B, so
    // the count goes from 1 to 0; an empty backup alone therefore does not mean that nothing was
    // saved.
    System.SaveBackup();
    EXPECT_EQ(System.Backup.Count(), 0);
    System.AddObject(MakeBody("B", 1, 1));
    System.RestoreBackup();
    EXPECT_EQ(System.GetCount(), 0);
}
