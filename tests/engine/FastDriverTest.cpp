// The driver's steps on every thread count give the plain loops' bodies bit
// for bit, on the benchmark lattice and on a merging spiral, with the vector
// code forced onto each unit of this machine.
#include <gtest/gtest.h>

#include "GSystemThread.h"
#include "GravityKernels.h"
#include "GravityReference.h"
#include "TestBodies.h"
#include "TestScenes.h"

#include <hwy/targets.h>

#include <chrono>
#include <memory>
#include <string>

namespace {

std::unique_ptr<TGSystem> PlainLoops(std::unique_ptr<TGSystem> S, std::int32_t Threads, int Steps, double TimeStep)
{
    for (int Step = 0; Step < Steps; ++Step) {
        if (Threads == 0) {
            ReferenceCalcStep(*S, TimeStep);
            continue;
        }
        for (std::int32_t K = 0; K < Threads; ++K)
            ReferenceCalcForcesSlice(*S, K, Threads);
        ReferenceResolveContacts(*S);
        for (std::int32_t K = 0; K < Threads; ++K)
            ReferenceMoveSlice(*S, K, Threads, TimeStep);
    }
    return S;
}

// Runs Steps steps on a driver and compares its bodies while it is parked.
::testing::AssertionResult DriverMatches(std::unique_ptr<TGSystem> (*Make)(), std::int32_t Threads, int Steps,
                                         double TimeStep)
{
    const auto Expected = PlainLoops(Make(), Threads, Steps, TimeStep);
    auto* Driver = new TGSystemThread(true, Threads, Make());
    Driver->SetTimeStep(TimeStep);
    Driver->RunSteps(static_cast<std::uint64_t>(Steps));
    const std::string Error = Driver->LastError();
    auto Result = SameBodies(*Expected, *Driver->System());
    Driver->Terminate();
    if (!TGSystemThread::WaitAllReleased(std::chrono::seconds(30)))
        return ::testing::AssertionFailure() << "the driver was not released";
    if (!Error.empty())
        return ::testing::AssertionFailure() << Error;
    return Result;
}

const struct {
    std::int64_t Target;
    const char* Name;
} Units[] = {{HWY_AVX3, "AVX3"}, {HWY_AVX2, "AVX2"}, {HWY_SSE4, "SSE4"}, {HWY_SCALAR, "SCALAR"}};

} // namespace

TEST(FastDriver, EveryThreadCountGivesThePlainLoopsBodiesOnEveryUnit)
{
    hwy::SetSupportedTargetsForTest(0);
    const std::int64_t Available = hwy::SupportedTargets();
    for (const auto& U : Units) {
        if ((Available & U.Target) == 0)
            continue;
        hwy::SetSupportedTargetsForTest(U.Target);
        ASSERT_EQ(std::string(KernelTargetName()), U.Name);
        for (const std::int32_t Threads : {0, 1, 2, 16}) {
            EXPECT_TRUE(DriverMatches([] { return BenchCube(70); }, Threads, 5, 1.0))
                << U.Name << ", lattice, " << Threads << " threads";
            EXPECT_TRUE(DriverMatches([] { return WindowSpiral(90); }, Threads, 40, 200.0))
                << U.Name << ", spiral, " << Threads << " threads";
        }
    }
    hwy::SetSupportedTargetsForTest(0);
    ASSERT_LT(PlainLoops(WindowSpiral(90), 2, 40, 200.0)->GetCount(), 90) << "the spiral must merge within the test";
    ASSERT_LT(PlainLoops(WindowSpiral(90), 0, 40, 200.0)->GetCount(), 90);
}
