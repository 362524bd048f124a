/*
 * Checks that undo and redo bring back a system's live list, its backup list and the simulated
 * time exactly, and that the history refuses, forgets and discards steps when it should. Each test
 * fills a TGSystem with bodies and records a snapshot before changing them, then compares what
 * Undo and Redo leave behind with snapshots or known values. The order matters: Record gets the
 * state before an action, so an undo has something to return to.
 */
#include <gtest/gtest.h>

#include "tests/common/MakeBody.h"
#include "engine/UndoHistory.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Every field of every body, doubles compared by their bits (NaN, -0).
bool SameBits(const TBodyList& List, const TBodySnapshot& Expected, bool Live)
{
    const std::vector<TMasseObjekt>& Bodies = Live ? Expected.Live : Expected.Backup;
    // Unequal sizes end the comparison here, so the index below stays inside Bodies.
    if (List.Count() != static_cast<std::int32_t>(Bodies.size()))
        return false;
    for (std::int32_t Index = 0; Index < List.Count(); ++Index) {
        const TMasseObjekt& A = *List[Index];
        const TMasseObjekt& B = Bodies[static_cast<std::size_t>(Index)];
        // Arrays of plain doubles have no padding, so memcmp sees only the values. With ==, a
        // restored NaN would never match and -0.0 would pass for 0.0.
        const double FieldsA[] = {A.Mass, A.Diameter, A.ForceX, A.ForceY, A.SpeedX, A.SpeedY, A.PosX, A.PosY};
        const double FieldsB[] = {B.Mass, B.Diameter, B.ForceX, B.ForceY, B.SpeedX, B.SpeedY, B.PosX, B.PosY};
        if (A.Name != B.Name || A.Color != B.Color || A.MergePartner != nullptr ||
            std::memcmp(FieldsA, FieldsB, sizeof FieldsA) != 0)
            return false;
    }
    return true;
}

bool SameBits(const TGSystem& System, const TBodySnapshot& Expected)
{
    // The elapsed time is not compared here; tests that care check it themselves.
    return SameBits(System.Objects, Expected, true) && SameBits(System.Backup, Expected, false);
}

void Fill(TGSystem& System, int Count, double Shift)
{
    // Only the live list is emptied; the backup keeps its bodies until SaveBackup is called.
    System.Objects.FreeAll();
    for (int Index = 0; Index < Count; ++Index) {
        PMasseObjekt Body = MakeBody("K\u00f6rper mit einem langen Namen " + std::to_string(Index), 1e24 + Index, 1e7,
                                     Index * 1e9 + Shift, -0.0, std::nextafter(1.0, 2.0), 3e3);
        Body->Color = 0x123456 + Index;
        Body->ForceX = Index == 0 ? std::numeric_limits<double>::quiet_NaN() : 1e-300;
        System.Objects.Add(Body);
    }
}

} // namespace

TEST(UndoHistory, UndoAndRedoRestoreBothListsBitForBit)
{
    double Time = 0.0;
    TGSystem System;
    Fill(System, 3, 0.0);
    System.SaveBackup();
    const TBodySnapshot First = TakeSnapshot(System);

    TUndoHistory History;
    TBodySnapshot Before = TakeSnapshot(System);
    // Before holds the same bodies as First; only its time is set apart, so the undo below must
    // yield 86400 and not the 0 passed in.
    Before.ElapsedTime = 86400.0;
    History.Record(std::move(Before));
    Fill(System, 5, 0.5); // an action that changes the live list and the backup
    System.SaveBackup();
    const TBodySnapshot Second = TakeSnapshot(System);

    // The simulated time goes back and forth with the bodies (a reset had
    // set it to 0).
    Time = 0.0;
    ASSERT_TRUE(History.Undo(System, Time));
    EXPECT_TRUE(SameBits(System, First));
    EXPECT_EQ(Time, 86400.0);
    EXPECT_FALSE(History.CanUndo());
    Time = 5.0; // the bodies were stepped after the undo
    ASSERT_TRUE(History.Redo(System, Time));
    EXPECT_TRUE(SameBits(System, Second));
    EXPECT_EQ(Time, 0.0);
    ASSERT_TRUE(History.Undo(System, Time));
    EXPECT_TRUE(SameBits(System, First));
    // Redo kept the time it was given, 5.0, for the next undo, so the 86400 recorded at first does
    // not come back.
    EXPECT_EQ(Time, 5.0);
}

TEST(UndoHistory, NothingToTakeBackLeavesTheSystemAlone)
{
    double Time = 0.0;
    TGSystem System;
    Fill(System, 2, 0.0);
    const TBodySnapshot Now = TakeSnapshot(System);
    TUndoHistory History;
    EXPECT_FALSE(History.Undo(System, Time));
    EXPECT_FALSE(History.Redo(System, Time));
    EXPECT_FALSE(History.Undo(System, Time));
    EXPECT_TRUE(SameBits(System, Now));
    EXPECT_EQ(History.Bytes(), 0u);
}

TEST(UndoHistory, ANewActionDropsTheUndoneSteps)
{
    double Time = 0.0;
    TGSystem System;
    TUndoHistory History;
    Fill(System, 1, 0.0);
    History.Record(TakeSnapshot(System));
    Fill(System, 2, 0.0);
    ASSERT_TRUE(History.Undo(System, Time));
    EXPECT_TRUE(History.CanRedo());
    History.Record(TakeSnapshot(System));
    Fill(System, 4, 0.0);
    EXPECT_FALSE(History.CanRedo());
    // The first record was used up by the undo, which leaves only the one made after it, holding
    // one body.
    EXPECT_EQ(History.UndoCount(), 1u);
    ASSERT_TRUE(History.Undo(System, Time));
    EXPECT_EQ(System.GetCount(), 1);
}

TEST(UndoHistory, StaysWithinItsBudgetDroppingTheOldestFirst)
{
    double Time = 0.0;
    TGSystem System;
    Fill(System, 100, 0.0);
    // The names depend only on the index, so each refill with 100 bodies gives a snapshot of like
    // size and the budget fits three.
    const std::size_t OneStep = SnapshotBytes(TakeSnapshot(System));
    TUndoHistory History(OneStep * 3);
    for (int Step = 1; Step <= 10; ++Step) {
        // Recorded before the refill, so step N stores the bodies shifted by N - 1: steps 8, 9 and
        // 10 store 7, 8 and 9.
        History.Record(TakeSnapshot(System));
        Fill(System, 100, Step);
        EXPECT_LE(History.Bytes(), OneStep * 3);
    }
    EXPECT_EQ(History.UndoCount(), 3u);
    // The three newest remain: back to the state after the seventh action.
    while (History.Undo(System, Time)) { }
    // Body 0 sits at 0 * 1e9 + Shift, so its PosX is the shift itself.
    EXPECT_EQ(System.GetObject(0)->PosX, 7.0);
    // Undone steps wait for a redo and still count towards the budget.
    EXPECT_LE(History.Bytes(), OneStep * 3);
    EXPECT_EQ(History.RedoCount(), 3u);

    // A step larger than the whole budget is not kept at all.
    TUndoHistory Small(OneStep / 2);
    Small.Record(TakeSnapshot(System));
    EXPECT_FALSE(Small.CanUndo());
    EXPECT_EQ(Small.Bytes(), 0u);
}
