// The driver's steps on every thread count give the plain loops' bodies bit
// for bit, on the benchmark lattice, a merging spiral and a crowd of
// overlapping discs, with the vector code forced onto each unit and width of
// this machine, and with the driver's own cut of the phases as well as one
// range per thread, each offered to its worker.
#include <gtest/gtest.h>

#include "engine/GravityKernels.h"
#include "engine/GravityReference.h"
#include "tests/driver/DriverTestSupport.h"

#include <hwy/targets.h>

#include <chrono>
#include <memory>
#include <random>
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

// Steps steps on a driver against the plain loops of the same thread count.
::testing::AssertionResult DriverMatches(std::unique_ptr<TGSystem> (*Make)(), std::int32_t Threads, int Steps,
                                         double TimeStep, TDriverTestHooks* Hooks)
{
    TDriverRun Run;
    Run.TimeStep = TimeStep;
    Run.Steps = Steps;
    Run.Hooks = Hooks;
    return DriverGives(*PlainLoops(Make(), Threads, Steps, TimeStep), Make(), Threads, Run);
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
    TDriverTestHooks Hooks;
    for (const auto& U : Units) {
        if ((Available & U.Target) == 0)
            continue;
        hwy::SetSupportedTargetsForTest(U.Target);
        ASSERT_EQ(std::string(KernelTargetName()), U.Name);
        const struct {
            std::int32_t Lanes;
            TKernelDivision Division;
        } Kernels[] = {{4, TKernelDivision::Hardware},
                       {8, TKernelDivision::Hardware},
                       {4, TKernelDivision::Fused},
                       {8, TKernelDivision::Fused}};
        for (const auto& [Lanes, Division] : Kernels) {
            SetKernelLanes(Lanes);
            SetKernelDivision(Division);
            if (Lanes == 8 && KernelLanes() < 8)
                continue;
            if (KernelDivision() != Division)
                continue; // no fused forms on this unit
            // Sanitizer builds: the fused forms at the widest width only.
            if (SlowBuild && Division == TKernelDivision::Fused && (U.Target != HWY_AVX3 || Lanes != 8))
                continue;
            for (const bool OfferAll : {false, true}) {
                Hooks.OfferEverything = OfferAll;
                for (const std::int32_t Threads : {0, 1, 2, 3, 7, 16}) {
                    if (OfferAll && Threads < 2)
                        continue;
                    const ::testing::Message Where = ::testing::Message()
                                                     << U.Name << " x" << Lanes
                                                     << (Division == TKernelDivision::Fused ? " fused" : "") << ", "
                                                     << Threads << " threads"
                                                     << (OfferAll ? ", every range offered" : "");
                    EXPECT_TRUE(DriverMatches([] { return BenchCube(70); }, Threads, 5, 1.0, &Hooks))
                        << "lattice, " << Where;
                    EXPECT_TRUE(DriverMatches([] { return WindowSpiral(90); }, Threads, 40, 200.0, &Hooks))
                        << "spiral, " << Where;
                    EXPECT_TRUE(DriverMatches([] { return Crowd(120); }, Threads, 10, 600.0, &Hooks))
                        << "crowd, " << Where;
                }
            }
        }
    }
    SetKernelLanes(0);
    SetKernelDivision(TKernelDivision::Measured);
    hwy::SetSupportedTargetsForTest(0);
    ASSERT_LT(PlainLoops(WindowSpiral(90), 2, 40, 200.0)->GetCount(), 90) << "the spiral must merge within the test";
    ASSERT_LT(PlainLoops(WindowSpiral(90), 0, 40, 200.0)->GetCount(), 90);
    ASSERT_LT(PlainLoops(Crowd(120), 3, 10, 600.0)->GetCount(), 120) << "the crowd must merge within the test";
}
