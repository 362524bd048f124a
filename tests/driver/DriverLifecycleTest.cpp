// The driver's states and handshakes: start, pause, run, reset, time values,
// StepLock, and the release after Terminate from every state.
#include "files/DefaultScenario.h"
#include "tests/driver/DriverTestSupport.h"
#include "files/ScenarioReader.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <vector>
#include <stdexcept>
#include <unistd.h>

namespace {

// Drives a driver thread from outside and checks what can be seen of it: elapsed time, time step,
// thread count, bodies and the live counts of its threads. The tests that get a driver create a
// TGSystemThread from a suspended flag, a thread count and a starting system, then move it with
// Run, RunSteps, Pause or the lock. A freely running driver steps on its own thread, so the tests
// poll its elapsed time through WaitFor instead of assuming progress. TerminateAndCheckReleased is
// the last use of each driver pointer, and TearDown then requires both live counts to be zero, so
// a leftover thread is reported by the test that left it.
struct DriverLifecycle : ::testing::Test {
    TWatchdog Watchdog{120s};
    void TearDown() override
    {
        EXPECT_EQ(TGSystemThread::LiveCount(), 0);
        EXPECT_EQ(TGCalcThread::LiveCount(), 0);
    }
};

// Runs in an empty temporary directory and goes back afterwards.
class TScratchDirectory {
public:
    // The process id keeps test programs running at the same time apart. Within one process the
    // path is the same each time, so a later test relies on the destructor having emptied it.
    TScratchDirectory()
        : Previous(std::filesystem::current_path())
        , Path(std::filesystem::temp_directory_path() / ("kelvara-driver-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(Path);
        std::filesystem::current_path(Path);
    }
    ~TScratchDirectory()
    {
        // Leave first: removing the directory while it is still current would fail or leave the
        // process without a valid current directory for the tests that follow.
        std::filesystem::current_path(Previous);
        std::filesystem::remove_all(Path);
    }

private:
    std::filesystem::path Previous;
    std::filesystem::path Path;
};

} // namespace

TEST_F(DriverLifecycle, WithoutDefaultScenarioTheConstructorThrowsAndLeavesNothing)
{
    TScratchDirectory Empty;
    for (const std::int32_t Threads : {0, 4})
        EXPECT_THROW(new TGSystemThread(false, Threads, LoadDefaultScenario()), std::runtime_error);
    EXPECT_EQ(TGSystemThread::LiveCount(), 0);
    EXPECT_EQ(TGCalcThread::LiveCount(), 0);
}

TEST_F(DriverLifecycle, MalformedDefaultScenarioThrowsTheReadersErrorAndLeavesNothing)
{
    TScratchDirectory Scratch;
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the driver's scenario is loaded. Both elements are left unclosed, which makes
    // the file malformed.
    std::ofstream("solsys.xgs") << "<gsystem><masseobj>";
    try {
        new TGSystemThread(true, 3, LoadDefaultScenario());
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& E) {
        // The message has to name the file, so that a user can tell which input was rejected.
        EXPECT_NE(std::string(E.what()).find("solsys.xgs"), std::string::npos) << E.what();
    }
    EXPECT_EQ(TGSystemThread::LiveCount(), 0);
    EXPECT_EQ(TGCalcThread::LiveCount(), 0);
}

// The simulator's case: running, thread count 0, the scenario of "solsys.xgs"
// advancing at once with 1 s steps; a reset returns to that file.
TEST_F(DriverLifecycle, DefaultScenarioIsReadFromTheCurrentDirectoryAndStepped)
{
    TScratchDirectory Scratch;
    // The current directory has already changed, so the source path must be absolute; a relative
    // one would be looked up inside the scratch directory.
    std::filesystem::copy_file(KELVARA_SOLSYS_FILE, "solsys.xgs");
    TGSystem Expected;
    // A second, independent load of the same file gives the reference that the reset driver is
    // compared with.
    LoadFromXML(Expected, "solsys.xgs");
    ASSERT_GT(Expected.GetCount(), 1);
    auto* Driver = new TGSystemThread(false, 0, LoadDefaultScenario());
    ASSERT_TRUE(WaitFor([&] { return Driver->GetElapsedTime() >= 3.0; }));
    EXPECT_EQ(Driver->GetTimeStep(), 1.0);
    // The reset makes the comparison independent of how many steps the driver managed to take
    // before the pause.
    Driver->Pause(true, true);
    ASSERT_EQ(Driver->System()->GetCount(), Expected.GetCount());
    for (std::int32_t I = 0; I < Expected.GetCount(); ++I) {
        const TMasseObjekt& A = *Driver->System()->GetObject(I);
        const TMasseObjekt& B = *Expected.GetObject(I);
        EXPECT_EQ(A.Name, B.Name);
        EXPECT_TRUE(SameBits(A.PosX, B.PosX) && SameBits(A.PosY, B.PosY) && SameBits(A.SpeedX, B.SpeedX) &&
                    SameBits(A.SpeedY, B.SpeedY) && SameBits(A.Mass, B.Mass))
            << A.Name;
    }
    TerminateAndCheckReleased(Driver);
}

TEST_F(DriverLifecycle, SuspendedDriverWaitsForRunThenStepsWithOneSecond)
{
    auto* Driver = new TGSystemThread(true, 0, WideCube(9));
    std::this_thread::sleep_for(20ms);
    // The time step reads 0.0 until a first step has been taken, so this tells a driver that never
    // stepped from one that did.
    EXPECT_EQ(Driver->GetTimeStep(), 0.0);
    EXPECT_EQ(Driver->GetElapsedTime(), 0.0);
    Driver->Run();
    ASSERT_TRUE(WaitFor([&] { return Driver->GetElapsedTime() >= 5.0; }));
    EXPECT_EQ(Driver->GetTimeStep(), 1.0);
    TerminateAndCheckReleased(Driver);
}

TEST_F(DriverLifecycle, RunningDriverStartsAtOnce)
{
    auto* Driver = new TGSystemThread(false, 2, WideCube(9));
    EXPECT_TRUE(WaitFor([&] { return Driver->GetElapsedTime() >= 3.0; }));
    TerminateAndCheckReleased(Driver);
}

TEST_F(DriverLifecycle, PauseParksAfterTheStepAndRunContinues)
{
    auto* Driver = new TGSystemThread(false, 3, WideCube(16));
    ASSERT_TRUE(WaitFor([&] { return Driver->GetElapsedTime() >= 2.0; }));
    Driver->Pause(false, false);
    // Read only after Pause has returned: from then on the value can no longer move, and the sleep
    // below would expose a driver that steps on.
    const double Parked = Driver->GetElapsedTime();
    const double X = Driver->System()->GetObject(1)->PosX; // parked: the bodies are ours
    std::this_thread::sleep_for(30ms);
    EXPECT_EQ(Driver->GetElapsedTime(), Parked);
    EXPECT_TRUE(SameBits(Driver->System()->GetObject(1)->PosX, X));
    Driver->Pause(false, false); // a second pause returns at once
    Driver->Run();
    Driver->Run(); // a second run changes nothing
    // With 1 s steps, more than 2.0 beyond the parked time means at least three further steps, not
    // just one that was left over.
    EXPECT_TRUE(WaitFor([&] { return Driver->GetElapsedTime() > Parked + 2.0; }));
    TerminateAndCheckReleased(Driver);
}

TEST_F(DriverLifecycle, PauseWithRestoreAndResetReturnsToTheBackupAndStaysParked)
{
    auto Start = WideCube(12);
    // Copied before the move below, after which Start no longer holds the system.
    auto Reference = CopyOf(*Start);
    auto* Driver = new TGSystemThread(false, 0, std::move(Start));
    ASSERT_TRUE(WaitFor([&] { return Driver->GetElapsedTime() >= 3.0; }));
    Driver->Pause(true, true);
    // Zero directly after the call shows that the reset is complete when Pause returns; the second
    // check after the sleep shows that the driver also stays parked.
    EXPECT_EQ(Driver->GetElapsedTime(), 0.0);
    // Forces are not part of the backup's meaning; compare what a reset restores.
    ASSERT_EQ(Driver->System()->GetCount(), Reference->GetCount());
    for (std::int32_t I = 0; I < Reference->GetCount(); ++I) {
        EXPECT_TRUE(SameBits(Driver->System()->GetObject(I)->PosX, Reference->GetObject(I)->PosX));
        EXPECT_TRUE(SameBits(Driver->System()->GetObject(I)->SpeedY, Reference->GetObject(I)->SpeedY));
    }
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(Driver->GetElapsedTime(), 0.0);
    TerminateAndCheckReleased(Driver);
}

TEST_F(DriverLifecycle, NewTimeStepTakesEffectWithTheNextStep)
{
    auto* Driver = new TGSystemThread(true, 2, WideCube(5));
    Driver->RunSteps(3);
    EXPECT_EQ(Driver->GetElapsedTime(), 3.0);
    Driver->SetTimeStep(2.5);
    // The getter reports the step last used, not the one requested, so it still gives 1.0 until
    // another step runs.
    EXPECT_EQ(Driver->GetTimeStep(), 1.0);
    Driver->RunSteps(2);
    EXPECT_EQ(Driver->GetTimeStep(), 2.5);
    // Three steps of 1.0 and two of 2.5 give 3.0 + 5.0 = 8.0, exact in binary, so plain equality
    // holds.
    EXPECT_EQ(Driver->GetElapsedTime(), 8.0);
    TerminateAndCheckReleased(Driver);
}

TEST_F(DriverLifecycle, ZeroTimeStepKeepsStepsGoingButMovesNothing)
{
    for (const std::int32_t Threads : {0, 1, 3}) {
        auto Start = WideCube(10);
        auto Reference = CopyOf(*Start);
        auto* Driver = new TGSystemThread(true, Threads, std::move(Start));
        Driver->SetTimeStep(0.0);
        // Elapsed time cannot show progress with a zero step. RunSteps counts steps instead, and
        // its return is the sign that the five were taken.
        Driver->RunSteps(5);
        EXPECT_EQ(Driver->GetElapsedTime(), 0.0);
        for (std::int32_t I = 0; I < Reference->GetCount(); ++I) {
            const TMasseObjekt& A = *Driver->System()->GetObject(I);
            const TMasseObjekt& B = *Reference->GetObject(I);
            EXPECT_TRUE(SameBits(A.PosX, B.PosX) && SameBits(A.PosY, B.PosY) && SameBits(A.SpeedX, B.SpeedX) &&
                        SameBits(A.SpeedY, B.SpeedY))
                << "threads " << Threads << " body " << I;
        }
        TerminateAndCheckReleased(Driver);
    }
}

TEST_F(DriverLifecycle, FewerThanTwoBodiesStillCountTime)
{
    for (const std::uint16_t Count : {0, 1}) {
        auto Start = std::make_unique<TGSystem>();
        if (Count == 1) {
            ASSERT_TRUE(Start->AddObject(MakeBody("Lone", 1e20, 1e3, 5.0, 6.0, 7.0, 8.0)));
        }
        auto* Driver = new TGSystemThread(true, 4, std::move(Start));
        Driver->SetTimeStep(0.5);
        Driver->RunSteps(7);
        // Seven steps of 0.5 give 3.5, although there is no pair of bodies to work on and four
        // threads were asked for.
        EXPECT_EQ(Driver->GetElapsedTime(), 3.5);
        if (Count == 1) {
            // The lone body keeps its starting position while the time advances.
            EXPECT_EQ(Driver->System()->GetObject(0)->PosX, 5.0);
        }
        TerminateAndCheckReleased(Driver);
    }
}

TEST_F(DriverLifecycle, TerminateReleasesFromEveryState)
{
    // Not started.
    TerminateAndCheckReleased(new TGSystemThread(true, 5, WideCube(20)));
    // Running.
    auto* Running = new TGSystemThread(false, 5, WideCube(20));
    // Makes sure that stepping has really begun, so that Terminate meets a running driver and not
    // one just created.
    ASSERT_TRUE(WaitFor([&] { return Running->GetElapsedTime() >= 1.0; }));
    TerminateAndCheckReleased(Running);
    // Parked: as the simulator's window does when it closes, Run then Terminate, and without the Run.
    auto* Parked = new TGSystemThread(false, 3, WideCube(20));
    // There is no wait for a step here, so the pause may also arrive before the driver's first
    // one.
    Parked->Pause(false, false);
    Parked->Run();
    TerminateAndCheckReleased(Parked);
    auto* Parked2 = new TGSystemThread(false, 3, WideCube(20));
    // Without a Run, Terminate itself has to wake the parked driver; otherwise its thread would
    // never end.
    Parked2->Pause(true, true);
    TerminateAndCheckReleased(Parked2);
}

TEST_F(DriverLifecycle, PauseOnADriverThatNeverStartedActsAtOnce)
{
    auto* Driver = new TGSystemThread(true, 2, WideCube(6));
    Driver->Pause(true, true);
    Driver->SetThreadCount(4); // stays not started
    std::this_thread::sleep_for(20ms);
    // Still 0.0, so neither the pause nor the new thread count has started the driver.
    EXPECT_EQ(Driver->GetTimeStep(), 0.0);
    EXPECT_EQ(Driver->GetThreadCount(), 4);
    Driver->Run();
    EXPECT_TRUE(WaitFor([&] { return Driver->GetElapsedTime() >= 2.0; }));
    TerminateAndCheckReleased(Driver);
}

// While the window holds StepLock no step runs. A window asking for the lock
// while the driver steps back to back gets it after the step in progress,
// also when the processors are busy and the woken window is slow to run (two
// threads burn them here): a plain mutex would let the driver take the lock
// again first. A round may still see more than one step when the window is
// preempted before it asks; few rounds may.
TEST_F(DriverLifecycle, StepLockIsHandedOverBetweenSteps)
{
    auto* Driver = new TGSystemThread(false, 0, WideCube(1000 / SlowBuildDivisor));
    ASSERT_TRUE(WaitFor([&] { return Driver->GetElapsedTime() >= 1.0; }));
    Driver->LockSystem();
    // Read under the lock, so no step can fall between this value and the check after the sleep.
    const double Held = Driver->GetElapsedTime();
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(Driver->GetElapsedTime(), Held);
    Driver->UnlockSystem();
    std::atomic<bool> Stop{false};
    std::vector<std::thread> Burners;
    for (int I = 0; I < 2; ++I)
        Burners.emplace_back([&] {
            // Relaxed order is enough because the flag guards no other data; join does the
            // synchronizing.
            while (!Stop.load(std::memory_order_relaxed)) { }
        });
    int Late = 0;
    const int Rounds = 40;
    for (int Round = 0; Round < Rounds; ++Round) {
        std::this_thread::sleep_for(1ms);
        // Read without the lock, so a step may finish between this line and the request. That is
        // why one step of difference is still accepted below.
        const double Before = Driver->GetElapsedTime();
        Driver->LockSystem();
        const double Waited = Driver->GetElapsedTime() - Before;
        // Steps last 1 s, so the difference counts steps: 0.0 or 1.0 is a prompt handover, while
        // 2.0 adds one to Late.
        Late += Waited > 1.0;
        Driver->UnlockSystem();
    }
    // The burners must be stopped and joined before the vector goes out of scope, since destroying
    // a joinable std::thread ends the program.
    Stop = true;
    for (std::thread& Burner : Burners)
        Burner.join();
    // Of 40 rounds at most 4 may be late.
    EXPECT_LE(Late, Rounds / 10);
    // Guards against an empty success: a driver that stopped stepping after the first unlock would
    // never be late either.
    EXPECT_GT(Driver->GetElapsedTime(), Held);
    TerminateAndCheckReleased(Driver);
}
