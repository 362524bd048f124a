// The copy of the bodies that the driver publishes for the windows: it shows
// a parked driver's bodies exactly, a copy once handed out never changes
// while the driver steps on, and a window's change shows after Republish.
#include "tests/driver/DriverTestSupport.h"

#include <vector>

namespace {

struct DriverPublish : ::testing::Test {
    TWatchdog Watchdog{120s};
};

// Every published field against the bodies of System.
void ExpectCopyOf(const TPublishedBodies& Copy, const TGSystem& System)
{
    ASSERT_EQ(Copy.Count, System.GetCount());
    for (std::int32_t I = 0; I < Copy.Count; ++I) {
        const TMasseObjekt& Body = *System.GetObject(I);
        const auto K = static_cast<std::size_t>(I);
        EXPECT_EQ(Copy.PosX[K], Body.PosX) << I;
        EXPECT_EQ(Copy.PosY[K], Body.PosY) << I;
        EXPECT_EQ(Copy.SpeedX[K], Body.SpeedX) << I;
        EXPECT_EQ(Copy.SpeedY[K], Body.SpeedY) << I;
        EXPECT_EQ(Copy.ForceX[K], Body.ForceX) << I;
        EXPECT_EQ(Copy.ForceY[K], Body.ForceY) << I;
        EXPECT_EQ(Copy.Mass[K], Body.Mass) << I;
        EXPECT_EQ(Copy.Diameter[K], Body.Diameter) << I;
        EXPECT_EQ(Copy.Color[K], Body.Color) << I;
        EXPECT_EQ(Copy.Name[K], Body.Name) << I;
    }
}

} // namespace

TEST_F(DriverPublish, AParkedDriversCopyIsItsBodiesAndTheirMoment)
{
    for (const std::int32_t Threads : {0, 2}) {
        // Merging bodies: the list shrinks, and names grow as bodies merge.
        auto* Driver = new TGSystemThread(true, Threads, MergingSpiral(90));
        ASSERT_NE(Driver->Published(), nullptr) << "a copy from the start";
        ExpectCopyOf(*Driver->Published(), *Driver->System());
        Driver->SetTimeStep(200.0);
        for (const std::uint64_t Steps : {1, 7, 30}) {
            Driver->RunSteps(Steps);
            const auto Copy = Driver->Published();
            ExpectCopyOf(*Copy, *Driver->System());
            EXPECT_EQ(Copy->Run.Steps, Driver->GetStepCount());
            EXPECT_EQ(Copy->Run.ElapsedTime, Driver->GetElapsedTime());
            EXPECT_EQ(Copy->TimeStep, 200.0);
        }
        EXPECT_LT(Driver->System()->GetCount(), 90) << "the scenario should merge bodies";
        TerminateAndCheckReleased(Driver);
    }
}

TEST_F(DriverPublish, ACopyHandedOutNeverChangesAndOutlivesTheDriver)
{
    auto* Driver = new TGSystemThread(true, 2, MergingSpiral(90));
    Driver->SetTimeStep(200.0);
    Driver->RunSteps(3);
    const auto Kept = Driver->Published();
    const std::vector<double> PosX(Kept->PosX.begin(), Kept->PosX.begin() + Kept->Count);
    const std::int32_t Count = Kept->Count;
    // Many copies while it is held: none may be filled into the held one.
    for (int I = 0; I < 20; ++I) {
        Driver->RunSteps(2);
        EXPECT_EQ(Driver->Published()->Run.Steps, Driver->GetStepCount());
    }
    EXPECT_EQ(Kept->Count, Count);
    EXPECT_EQ(std::vector<double>(Kept->PosX.begin(), Kept->PosX.begin() + Count), PosX);
    EXPECT_EQ(Kept->Run.Steps, 3u);
    TerminateAndCheckReleased(Driver);
    EXPECT_EQ(Kept->Run.Steps, 3u); // still readable
}

TEST_F(DriverPublish, AWindowsChangeShowsAfterRepublish)
{
    auto* Driver = new TGSystemThread(true, 0, WideCube(9));
    Driver->RunSteps(2);
    Driver->LockSystem();
    Driver->System()->GetObject(4)->Mass = 1.5e30;
    const PMasseObjekt Gone = Driver->System()->GetObject(8);
    Driver->System()->Objects.Delete(8);
    FreeObject(Gone);
    Driver->Republish();
    Driver->UnlockSystem();
    ExpectCopyOf(*Driver->Published(), *Driver->System());
    TerminateAndCheckReleased(Driver);
}

// While the trails are recorded, each copy carries them as they were at the
// copy's moment (the picture draws them without the lock), for a running
// driver and after a window's change; switched off, the copies drop them
// with their memory.
TEST_F(DriverPublish, CopiesCarryTheTrailsWhileTheyAreRecorded)
{
    const auto TrailsNow = [](TGSystemThread& Driver) {
        TTrailCopy Copy;
        Driver.LockSystem();
        Driver.Trails().TakeCopy(Driver.System()->Objects, Copy);
        Driver.UnlockSystem();
        return Copy;
    };
    const auto ExpectSame = [](const TTrailCopy& A, const TTrailCopy& B) {
        EXPECT_EQ(A.Capacity, B.Capacity);
        EXPECT_EQ(A.Ends, B.Ends);
        EXPECT_EQ(A.Colors, B.Colors);
        ASSERT_EQ(A.Points.size(), B.Points.size());
        for (std::size_t K = 0; K < A.Points.size(); ++K) {
            EXPECT_EQ(A.Points[K].X, B.Points[K].X) << K;
            EXPECT_EQ(A.Points[K].Y, B.Points[K].Y) << K;
        }
    };
    for (const std::int32_t Threads : {0, 2}) {
        auto* Driver = new TGSystemThread(true, Threads, MergingSpiral(90));
        Driver->SetTimeStep(200.0);
        Driver->LockSystem();
        Driver->Trails().SetRecording(true);
        Driver->UnlockSystem();
        Driver->RunSteps(101);
        const TTrailCopy Recorded = TrailsNow(*Driver);
        ASSERT_FALSE(Recorded.Ends.empty());
        ExpectSame(Driver->Published()->Trails, Recorded);

        // A body deleted by hand takes its trail along at once.
        Driver->LockSystem();
        const PMasseObjekt Gone = Driver->System()->GetObject(0);
        Driver->System()->Objects.Delete(0);
        FreeObject(Gone);
        Driver->Trails().Follow(Driver->System()->Objects);
        Driver->Republish();
        Driver->UnlockSystem();
        ExpectSame(Driver->Published()->Trails, TrailsNow(*Driver));
        EXPECT_LT(Driver->Published()->Trails.Ends.size(), Recorded.Ends.size());

        // Read while the driver steps on: a copy held is never refilled.
        Driver->Run();
        const auto Until = std::chrono::steady_clock::now() + 50ms;
        while (std::chrono::steady_clock::now() < Until) {
            const auto Copy = Driver->Published();
            const TTrailCopy& Trails = Copy->Trails;
            ASSERT_EQ(Trails.Ends.size(), Trails.Colors.size());
            ASSERT_FALSE(Trails.Ends.empty());
            const auto Last = static_cast<std::size_t>(Trails.Ends.back());
            ASSERT_EQ(Last, Trails.Points.size());
            // The last point of each trail is its body's position at the copy.
            EXPECT_EQ(Trails.Points[Last - 1].X, Copy->PosX[static_cast<std::size_t>(Copy->Count - 1)]);
        }
        Driver->Pause(false, false);

        Driver->LockSystem();
        Driver->Trails().SetRecording(false);
        Driver->UnlockSystem();
        Driver->RunSteps(1);
        const auto Copy = Driver->Published();
        EXPECT_TRUE(Copy->Trails.Ends.empty());
        EXPECT_EQ(Copy->Trails.Points.capacity(), 0u);
        TerminateAndCheckReleased(Driver);
    }
}

// A driver whose bodies nothing draws publishes nothing: no copy while off,
// a copy already handed out stays readable, and switched on again the copy
// is the bodies at once.
TEST_F(DriverPublish, SwitchedOffItPublishesNothingUntilSwitchedOn)
{
    auto* Driver = new TGSystemThread(true, 2, MergingSpiral(90));
    Driver->SetTimeStep(200.0);
    Driver->RunSteps(2);
    const auto Kept = Driver->Published();
    ASSERT_NE(Kept, nullptr);
    const std::vector<double> PosX(Kept->PosX.begin(), Kept->PosX.begin() + Kept->Count);
    Driver->SetPublishing(false);
    EXPECT_EQ(Driver->Published(), nullptr);
    Driver->RunSteps(5);
    EXPECT_EQ(Driver->Published(), nullptr) << "steps and parking publish nothing";
    Driver->LockSystem();
    Driver->Republish();
    Driver->UnlockSystem();
    EXPECT_EQ(Driver->Published(), nullptr) << "nor does a window's Republish";
    EXPECT_EQ(Kept->Run.Steps, 2u);
    EXPECT_EQ(std::vector<double>(Kept->PosX.begin(), Kept->PosX.begin() + Kept->Count), PosX);
    Driver->SetPublishing(true);
    ASSERT_NE(Driver->Published(), nullptr);
    ExpectCopyOf(*Driver->Published(), *Driver->System());
    EXPECT_EQ(Driver->Published()->Run.Steps, 7u);
    Driver->RunSteps(1);
    EXPECT_EQ(Driver->Published()->Run.Steps, 8u);
    TerminateAndCheckReleased(Driver);
}
