// The methods beside the default step: their constants against their
// definitions, their order of accuracy, and what they do at the edges.
#include <gtest/gtest.h>

#include "engine/GaussRadau15.h"
#include "engine/GaussRadauConstants.h"
#include "tests/common/MakeBody.h"
#include "tests/common/SingleThreadForces.h"
#include "engine/SymplecticIntegrator.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

constexpr double Infinity = std::numeric_limits<double>::infinity();

// P7(x) + P8(x) by the Legendre recurrence.
long double RadauPolynomial(long double X)
{
    long double Before = 1.0L, Now = X;
    for (int N = 1; N < 8; ++N) {
        const long double Next = ((2 * N + 1) * X * Now - N * Before) / (N + 1);
        Before = Now;
        Now = Next;
    }
    return Before + Now;
}

// Coefficients of (t - h1) ... (t - hm), lowest power first.
std::vector<long double> NodeProduct(int M)
{
    std::vector<long double> P{1.0L};
    for (int J = 1; J <= M; ++J) {
        std::vector<long double> Q(P.size() + 1, 0.0L);
        for (std::size_t K = 0; K < P.size(); ++K) {
            Q[K + 1] += P[K];
            Q[K] -= RadauNodes[J] * P[K];
        }
        P = Q;
    }
    return P;
}

void ExpectClose(long double Expected, double Actual, const char* What, int Index)
{
    EXPECT_LE(std::abs(Expected - Actual), 4e-16L * std::max(1.0L, std::abs(Expected))) << What << "[" << Index << "]";
}

} // namespace

TEST(GaussRadauConstants, AreWhatTheyAreDefinedAs)
{
    EXPECT_EQ(RadauNodes[0], 0.0);
    for (int N = 1; N < 8; ++N) {
        EXPECT_GT(RadauNodes[N], RadauNodes[N - 1]);
        // A wrong digit moves the node off the zero by far more than this.
        EXPECT_LT(std::abs(RadauPolynomial(2.0L * RadauNodes[N] - 1.0L)), 1e-13L) << "node " << N;
        for (int J = 0; J < N; ++J)
            ExpectClose(static_cast<long double>(RadauNodes[N]) - RadauNodes[J], RadauNodeGaps[N * (N - 1) / 2 + J],
                        "gap", N * (N - 1) / 2 + J);
    }
    for (int M = 1; M <= 6; ++M) {
        const std::vector<long double> P = NodeProduct(M);
        for (int K = 0; K < M; ++K)
            ExpectClose(P[static_cast<std::size_t>(K)], RadauC[M * (M - 1) / 2 + K], "C", M * (M - 1) / 2 + K);
    }
    // D turns b into g, C turns g back into b: together, t^(k+1) written in
    // the nodes' basis and multiplied out again is t^(k+1).
    for (int K = 1; K <= 6; ++K) {
        std::vector<long double> Power(8, 0.0L);
        for (int M = 0; M <= K; ++M) {
            const long double G = M == K ? 1.0L : RadauD[K * (K - 1) / 2 + M];
            const std::vector<long double> P = NodeProduct(M);
            for (std::size_t J = 0; J < P.size(); ++J)
                Power[J] += G * P[J];
        }
        for (int J = 0; J <= K; ++J)
            EXPECT_LT(std::abs(Power[static_cast<std::size_t>(J)] - (J == K ? 1.0L : 0.0L)), 1e-15L)
                << "D row " << K << ", power " << J;
    }
}

namespace {

// A Sun-like star and a light planet on an orbit of eccentricity E and
// semi-major axis 1 AU, started at pericentre, the pair at rest.
struct TKepler {
    TGSystem System;
    double Period = 0.0;

    explicit TKepler(double E)
    {
        const double M = 2e30, m = 1e24, A = AstronomicalUnit;
        const double Mu = GravityConstant * (M + m);
        const double R = A * (1.0 - E), V = std::sqrt(Mu / A * (1.0 + E) / (1.0 - E));
        System.AddObject(MakeBody("Stern", M, 1e3, -m / (M + m) * R, 0.0, 0.0, -m / (M + m) * V));
        System.AddObject(MakeBody("Planet", m, 1e3, M / (M + m) * R, 0.0, 0.0, M / (M + m) * V));
        Period = 2.0 * std::numbers::pi * std::sqrt(A * A * A / Mu);
    }
};

double Energy(const TGSystem& S)
{
    const TMasseObjekt& A = *S.GetObject(0);
    const TMasseObjekt& B = *S.GetObject(1);
    return 0.5 * A.Mass * (A.SpeedX * A.SpeedX + A.SpeedY * A.SpeedY) +
           0.5 * B.Mass * (B.SpeedX * B.SpeedX + B.SpeedY * B.SpeedY) -
           GravityConstant * A.Mass * B.Mass / std::hypot(A.PosX - B.PosX, A.PosY - B.PosY);
}

// The largest relative energy error over one orbit at Steps steps.
double WorstEnergyError(TIntegratorKind Kind, int Steps)
{
    TKepler Orbit(0.5);
    TSymplecticIntegrator Method(Kind);
    TSingleThreadForces Forces(Orbit.System);
    const double Start = Energy(Orbit.System);
    double Worst = 0.0;
    for (int I = 0; I < Steps; ++I) {
        Method.Step(Orbit.System, Forces, Orbit.Period / Steps, Infinity, 0.0);
        Worst = std::max(Worst, std::abs(Energy(Orbit.System) / Start - 1.0));
    }
    return Worst;
}

} // namespace

// Halving the step divides the energy error by 2^order: 4 for the leapfrog,
// 16 for Yoshida's composition (a wrong weight leaves it at 4).
TEST(SymplecticIntegrator, ErrorsShrinkWithTheMethodsOrder)
{
    struct TCase {
        TIntegratorKind Kind;
        double Order;
    };
    for (const TCase Case : {TCase{TIntegratorKind::Leapfrog, 2.0}, TCase{TIntegratorKind::Yoshida4, 4.0}}) {
        const double Coarse = WorstEnergyError(Case.Kind, 400);
        const double Fine = WorstEnergyError(Case.Kind, 800);
        EXPECT_NEAR(std::log2(Coarse / Fine), Case.Order, 0.3) << static_cast<int>(Case.Kind);
    }
}

TEST(Integrators, FewerThanTwoBodiesStayWhereTheyAre)
{
    TSymplecticIntegrator Leapfrog(TIntegratorKind::Leapfrog);
    TGaussRadau15 Radau;
    for (TIntegrator* Method : std::initializer_list<TIntegrator*>{&Leapfrog, &Radau}) {
        TGSystem System;
        System.AddObject(MakeBody("Alone", 1e30, 1e9, 5.0, 0.0, 100.0, 0.0));
        TSingleThreadForces Forces(System);
        EXPECT_EQ(Method->Step(System, Forces, 10.0, Infinity, DefaultTolerance), 10.0);
        EXPECT_EQ(System.GetObject(0)->PosX, 5.0);
        EXPECT_EQ(Forces.Count, 0u);
    }
}

// The adaptive method takes the set step as its largest, and a step that
// would pass Room ends on it exactly.
TEST(GaussRadau15, StepsStayWithinTheSetStepAndTheRoom)
{
    TKepler Orbit(0.0);
    TGaussRadau15 Radau;
    TSingleThreadForces Forces(Orbit.System);
    const double Largest = Orbit.Period / 100.0;
    for (int I = 0; I < 20; ++I)
        EXPECT_LE(Radau.Step(Orbit.System, Forces, Largest, Infinity, DefaultTolerance), Largest);
    EXPECT_EQ(Radau.Step(Orbit.System, Forces, Largest, 1234.5, DefaultTolerance), 1234.5);
    // Cut short once, the step grows back at once.
    EXPECT_EQ(Radau.Step(Orbit.System, Forces, Largest, Infinity, DefaultTolerance), Largest);
}

// A largest step set apart from the first: a tiny first step no longer caps
// the steps after it, which grow (at most fourfold a step) to what the
// orbit allows, and a set largest step still holds.
TEST(GaussRadau15, ALargestStepApartFromTheFirst)
{
    const struct {
        double Largest;
        double Lowest, Highest; // of the twentieth step, in periods
    } Cases[] = {{0.0, 1e-9, 1e-9}, {Infinity, 1e-3, 0.2}, {1e-4, 1e-4, 1e-4}};
    for (const auto& Case : Cases) {
        TKepler Orbit(0.0);
        TGaussRadau15 Radau;
        Radau.SetLargestStep(Case.Largest * Orbit.Period);
        TSingleThreadForces Forces(Orbit.System);
        double Taken = 0.0;
        double Previous = 0.0;
        for (int I = 0; I < 20; ++I) {
            Taken = Radau.Step(Orbit.System, Forces, 1e-9 * Orbit.Period, Infinity, DefaultTolerance);
            EXPECT_LE(Taken, 4.0 * (I == 0 ? 1e-9 * Orbit.Period : Previous) * (1.0 + 1e-12));
            Previous = Taken;
        }
        EXPECT_GE(Taken / Orbit.Period, Case.Lowest * (1.0 - 1e-12)) << Case.Largest;
        EXPECT_LE(Taken / Orbit.Period, Case.Highest * (1.0 + 1e-12)) << Case.Largest;
    }
}

// The tolerance may change between steps (the window's field): the step
// after the change follows the new one, here a looser one, at once.
TEST(GaussRadau15, TheNextStepFollowsAChangedTolerance)
{
    double Next[2] = {0.0, 0.0};
    for (const int Loose : {0, 1}) {
        TKepler Orbit(0.5);
        TGaussRadau15 Radau;
        TSingleThreadForces Forces(Orbit.System);
        for (int I = 0; I < 10; ++I)
            Radau.Step(Orbit.System, Forces, Orbit.Period, Infinity, 1e-9);
        const double Tolerance = Loose ? 1e-3 : 1e-9;
        Radau.Step(Orbit.System, Forces, Orbit.Period, Infinity, Tolerance);
        Next[Loose] = Radau.Step(Orbit.System, Forces, Orbit.Period, Infinity, Tolerance);
    }
    // (1e6)^(1/7) is about 7, a step grows at most fourfold.
    EXPECT_GT(Next[1], 2.0 * Next[0]);
}
