// The fused-multiply-add division and square root against the hardware
// instructions, bit for bit: every pair of edge values, then 10^8 random
// operands of each (spread over the units and widths that have the fused
// forms) from the whole exponent range, around the limits of the argument of
// correctness, with short significands (quotients near midpoints and exact
// ones), next to powers of two, and squares near midpoints.
#include <gtest/gtest.h>

#include "engine/CorrectlyRounded.h"
#include "tests/common/TestScenes.h"

#include <hwy/targets.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Operands per function over all units and widths (fewer under sanitizers).
constexpr std::int64_t RandomOperands = SlowBuild ? 1'000'000 : 100'000'000;

struct TFusedUnit {
    std::int64_t Target;
    const char* Name;
    std::int32_t Lanes;
};

std::vector<TFusedUnit> FusedUnits()
{
    hwy::SetSupportedTargetsForTest(0);
    const std::int64_t Available = hwy::SupportedTargets();
    std::vector<TFusedUnit> List;
    if ((Available & HWY_AVX3) != 0) {
        List.push_back({HWY_AVX3, "AVX3", 8});
        List.push_back({HWY_AVX3, "AVX3", 4});
    }
    if ((Available & HWY_AVX2) != 0)
        List.push_back({HWY_AVX2, "AVX2", 4});
    return List;
}

// splitmix64: fast, and good enough to spread bits over every field.
struct TRandom {
    std::uint64_t State;
    std::uint64_t Next()
    {
        std::uint64_t Z = (State += 0x9E3779B97F4A7C15ull);
        Z = (Z ^ (Z >> 30)) * 0xBF58476D1CE4E5B9ull;
        Z = (Z ^ (Z >> 27)) * 0x94D049BB133111EBull;
        return Z ^ (Z >> 31);
    }
    // Uniform enough below N (small N), without a division.
    std::uint64_t Below(std::uint64_t N) { return ((Next() >> 32) * N) >> 32; }
};

double FromBits(std::uint64_t Bits)
{
    return std::bit_cast<double>(Bits);
}

constexpr std::uint64_t SignificandMask = (1ull << 52) - 1;

// A number with a random sign, the biased exponent Exponent and the
// significand bits Significand.
double Compose(TRandom& R, std::uint64_t Exponent, std::uint64_t Significand)
{
    return FromBits((R.Next() & (1ull << 63)) | (Exponent << 52) | (Significand & SignificandMask));
}

// One operand of class Kind: 0 any bit pattern, 1 any normal number, 2 a
// normal number within 2^±130 (the narrowest covered range and its edges),
// 3 the same with a short significand (k leading bits), 4 next to a power of
// two (a few units either side), 5 any normal number near 2^±1000 and 2^-960.
double Operand(TRandom& R, int Kind)
{
    const std::uint64_t Near = 1023 - 130 + R.Below(261);
    switch (Kind) {
    case 0:
        return FromBits(R.Next());
    case 1:
        return Compose(R, 1 + R.Below(2046), R.Next());
    case 2:
        return Compose(R, Near, R.Next());
    case 3: {
        const int Bits = 1 + static_cast<int>(R.Below(52));
        return Compose(R, Near, R.Next() & ~(SignificandMask >> Bits));
    }
    case 4: {
        const std::uint64_t Units = R.Below(5);
        return R.Next() & 1 ? Compose(R, Near, Units) : Compose(R, Near - 1, SignificandMask - Units);
    }
    default: {
        const std::uint64_t Centres[] = {1023 - 1000, 1023 - 960, 1023 + 1000};
        return Compose(R, Centres[R.Below(3)] - 3 + R.Below(7), R.Next());
    }
    }
}

std::string Hex(double X)
{
    std::ostringstream Out;
    Out << std::hexfloat << X << " (0x" << std::hex << std::bit_cast<std::uint64_t>(X) << ")";
    return Out.str();
}

// Both signs of every value where the argument changes or the instructions
// have special results.
std::vector<double> EdgeValues()
{
    const double Limits[] = {0x1p-1000, 0x1p-960, 0x1p1000, 0x1p-120, 0x1p120, 1.0, 2.0};
    std::vector<double> Positive = {0.0,
                                    std::numeric_limits<double>::denorm_min(),
                                    FromBits(SignificandMask),
                                    DBL_MIN,
                                    std::nextafter(DBL_MIN, 1.0),
                                    3.0,
                                    0x1.fffffffffffffp0,
                                    DBL_MAX,
                                    std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN(),
                                    FromBits(0x7FF8000000012345ull),
                                    FromBits(0x7FF0000000000001ull)};
    for (double L : Limits) {
        Positive.push_back(L);
        Positive.push_back(std::nextafter(L, 0.0));
        Positive.push_back(std::nextafter(L, HUGE_VAL));
    }
    std::vector<double> All = Positive;
    for (double X : Positive)
        All.push_back(-X);
    return All;
}

// Compares Fused with the instruction's results, naming the first few
// operands that differ.
::testing::AssertionResult SameResults(const std::vector<double>& A, const std::vector<double>* B,
                                       const std::vector<double>& Fused, const std::vector<double>& Hardware)
{
    int Wrong = 0;
    std::ostringstream Out;
    for (std::size_t I = 0; I < A.size(); ++I) {
        if (std::bit_cast<std::uint64_t>(Fused[I]) == std::bit_cast<std::uint64_t>(Hardware[I]))
            continue;
        if (++Wrong <= 5)
            Out << "\n  " << Hex(A[I]) << (B ? " / " + Hex((*B)[I]) : std::string(" sqrt")) << ": fused "
                << Hex(Fused[I]) << ", instruction " << Hex(Hardware[I]);
    }
    if (Wrong == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << Wrong << " of " << A.size() << " differ:" << Out.str();
}

// Result buffers kept between chunks: a fresh megabyte array per chunk
// spends more time in page faults than in the divisions.
std::vector<double> FusedResults;
std::vector<double> HardwareResults;

::testing::AssertionResult DivisionsMatch(const std::vector<double>& A, const std::vector<double>& B,
                                          std::int32_t Lanes)
{
    FusedResults.resize(A.size());
    HardwareResults.resize(A.size());
    if (!FusedDivide(A.data(), B.data(), FusedResults.data(), A.size(), Lanes))
        return ::testing::AssertionFailure() << "no fused division on this unit";
    for (std::size_t I = 0; I < A.size(); ++I)
        HardwareResults[I] = A[I] / B[I];
    return SameResults(A, &B, FusedResults, HardwareResults);
}

::testing::AssertionResult RootsMatch(const std::vector<double>& A, std::int32_t Lanes)
{
    FusedResults.resize(A.size());
    HardwareResults.resize(A.size());
    if (!FusedSqrt(A.data(), FusedResults.data(), A.size(), Lanes))
        return ::testing::AssertionFailure() << "no fused square root on this unit";
    for (std::size_t I = 0; I < A.size(); ++I)
        HardwareResults[I] = std::sqrt(A[I]);
    return SameResults(A, nullptr, FusedResults, HardwareResults);
}

class CorrectlyRounded : public ::testing::TestWithParam<TFusedUnit> {
protected:
    void SetUp() override
    {
        hwy::SetSupportedTargetsForTest(GetParam().Target);
        ASSERT_TRUE(HasFusedDivision());
    }
    void TearDown() override { hwy::SetSupportedTargetsForTest(0); }
    // This unit's and width's share of the random operands, in chunks.
    static std::int64_t Share() { return RandomOperands / static_cast<std::int64_t>(FusedUnits().size()); }
    static constexpr std::size_t Chunk = 1 << 20;
};

TEST_P(CorrectlyRounded, EveryPairOfEdgeValues)
{
    const std::vector<double> Edges = EdgeValues();
    std::vector<double> A;
    std::vector<double> B;
    for (double X : Edges)
        for (double Y : Edges) {
            A.push_back(X);
            B.push_back(Y);
        }
    EXPECT_TRUE(DivisionsMatch(A, B, GetParam().Lanes));
    EXPECT_TRUE(RootsMatch(Edges, GetParam().Lanes));
}

TEST_P(CorrectlyRounded, RandomDivisions)
{
    TRandom R{0x5EED0000u + static_cast<std::uint64_t>(GetParam().Lanes)};
    std::vector<double> A(Chunk);
    std::vector<double> B(Chunk);
    for (std::int64_t Done = 0; Done < Share(); Done += Chunk) {
        // Classes in runs, so that generating them stays cheap next to the test.
        for (std::size_t I = 0; I < Chunk; ++I) {
            const int Kind = static_cast<int>(I * 7 / Chunk);
            if (Kind == 6) {
                // Exact quotients and their neighbours: a short divisor times
                // a short quotient, moved by a unit or not.
                B[I] = Operand(R, 3);
                A[I] = FromBits(std::bit_cast<std::uint64_t>(B[I] * Operand(R, 3)) + R.Below(3) - 1);
            } else {
                A[I] = Operand(R, Kind);
                B[I] = Operand(R, Kind == 0 ? 0 : static_cast<int>(I / 64 % 6));
            }
        }
        ASSERT_TRUE(DivisionsMatch(A, B, GetParam().Lanes)) << "chunk from " << Done;
    }
}

TEST_P(CorrectlyRounded, RandomSquareRoots)
{
    TRandom R{0x500700u + static_cast<std::uint64_t>(GetParam().Lanes)};
    std::vector<double> A(Chunk);
    for (std::int64_t Done = 0; Done < Share(); Done += Chunk) {
        for (std::size_t I = 0; I < Chunk; ++I) {
            const int Kind = static_cast<int>(I * 8 / Chunk);
            const double G = std::fabs(Operand(R, 2));
            if (Kind == 6) // a square and its neighbours
                A[I] = FromBits(std::bit_cast<std::uint64_t>(G * G) + R.Below(3) - 1);
            else if (Kind == 7) // next to the square of a midpoint: g^2 + g u
                A[I] = std::fma(G, G, G * (std::nextafter(G, HUGE_VAL) - G));
            else
                A[I] = Operand(R, Kind);
        }
        ASSERT_TRUE(RootsMatch(A, GetParam().Lanes)) << "chunk from " << Done;
    }
}

INSTANTIATE_TEST_SUITE_P(Units, CorrectlyRounded, ::testing::ValuesIn(FusedUnits()), [](const auto& Info) {
    return std::string(Info.param.Name) + "_x" + std::to_string(Info.param.Lanes);
});
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(CorrectlyRounded);

// Without fused multiply-add the forms are not offered at all.
TEST(CorrectlyRoundedUnits, NoFusedFormsWithoutFusedMultiplyAdd)
{
    for (const std::int64_t Target : {HWY_SSE4, HWY_SSSE3, HWY_SCALAR}) {
        hwy::SetSupportedTargetsForTest(Target);
        if (hwy::SupportedTargets() != Target)
            continue;
        EXPECT_FALSE(HasFusedDivision()) << hwy::TargetName(Target);
        double Out = 7.0;
        EXPECT_FALSE(FusedSqrt(&Out, &Out, 1, 4));
        EXPECT_EQ(Out, 7.0);
    }
    hwy::SetSupportedTargetsForTest(0);
}

} // namespace
