// kelvara-refine-figure-eight: the initial speeds and the period of the
// figure-eight choreography (Chenciner and Montgomery 2000) to more digits
// than the eight that Simo published, for kelvara-make-examples. Not
// installed and not built by default; run it once when the values are
// questioned:
//
//   cmake --build build/release --target kelvara-refine-figure-eight
//   build/release/tools/kelvara-refine-figure-eight
//
// Units G = m = 1. The start keeps the symmetric form of the published one:
// star 3 at the origin between the other two (x2 = -x1), stars 1 and 2 with
// the same speed, half that of star 3 and opposite (v1 = v2 = -v3 / 2), so
// the momentum and the angular momentum are zero. Scaling and turning the
// whole orbit gives another figure eight, so x1 is kept at the published
// value, which fixes both; the shooting finds the speed v3 and the period T
// for which the stars return to their start: Gauss-Newton on the twelve
// coordinates of (state at T) - (start), the Jacobian by central
// differences.
//
// The orbit is integrated in quadruple precision (113-bit significand) with
// Gragg-Bulirsch-Stoer extrapolation (Hairer, Norsett and Wanner, Solving
// ODEs I, II.9): the modified midpoint rule with 2, 4, ..., 2K substeps,
// extrapolated to zero substep, an order of 2K at a fixed step of T / N. Its
// error is checked by doing everything again at twice the steps.
#include <quadmath.h>

#include <array>
#include <cstdio>

namespace {

using TReal = __float128;
constexpr int Bodies = 3;
constexpr int Size = 4 * Bodies; // x, y of each body, then vx, vy of each
using TState = std::array<TReal, Size>;

// Derivative of the state: the speeds, and the accelerations of three unit
// masses with G = 1.
TState Derivative(const TState& S)
{
    TState D{};
    for (int I = 0; I < 2 * Bodies; ++I)
        D[I] = S[2 * Bodies + I];
    for (int I = 0; I < Bodies; ++I) {
        for (int J = I + 1; J < Bodies; ++J) {
            const TReal Dx = S[2 * J] - S[2 * I];
            const TReal Dy = S[2 * J + 1] - S[2 * I + 1];
            const TReal R2 = Dx * Dx + Dy * Dy;
            const TReal InvR3 = 1 / (R2 * sqrtq(R2));
            D[2 * Bodies + 2 * I] += Dx * InvR3;
            D[2 * Bodies + 2 * I + 1] += Dy * InvR3;
            D[2 * Bodies + 2 * J] -= Dx * InvR3;
            D[2 * Bodies + 2 * J + 1] -= Dy * InvR3;
        }
    }
    return D;
}

// The modified midpoint rule over H in N substeps (N even), with Gragg's
// smoothing at the end; its error is a series in (H / N)^2.
TState Midpoint(const TState& Start, TReal H, int N)
{
    const TReal Sub = H / N;
    TState Before = Start;
    TState Now = Start;
    TState D = Derivative(Start);
    for (int K = 0; K < Size; ++K)
        Now[K] = Start[K] + Sub * D[K];
    for (int M = 1; M < N; ++M) {
        D = Derivative(Now);
        for (int K = 0; K < Size; ++K) {
            const TReal Next = Before[K] + 2 * Sub * D[K];
            Before[K] = Now[K];
            Now[K] = Next;
        }
    }
    D = Derivative(Now);
    TState End;
    for (int K = 0; K < Size; ++K)
        End[K] = (Now[K] + Before[K] + Sub * D[K]) / 2;
    return End;
}

// One step of H, extrapolated (Aitken-Neville in the squared substep) over
// the midpoint rule at 2, 4, ..., 2 Levels substeps.
TState ExtrapolatedStep(const TState& Start, TReal H, int Levels)
{
    std::array<TState, 16> Table{};
    for (int J = 0; J < Levels; ++J) {
        Table[J] = Midpoint(Start, H, 2 * (J + 1));
        for (int K = J - 1; K >= 0; --K) {
            const TReal Ratio = TReal(J + 1) / TReal(K + 1);
            for (int C = 0; C < Size; ++C)
                Table[K][C] = Table[K + 1][C] + (Table[K + 1][C] - Table[K][C]) / (Ratio * Ratio - 1);
        }
    }
    return Table[0];
}

struct TMethod {
    int Steps;  // per period
    int Levels; // of the extrapolation
};

// The symmetric start from x1 and v3.
TState Start(TReal X1, TReal Y1, TReal Vx3, TReal Vy3)
{
    return {X1, Y1, -X1, -Y1, 0, 0, -Vx3 / 2, -Vy3 / 2, -Vx3 / 2, -Vy3 / 2, Vx3, Vy3};
}

TState After(const TState& From, TReal Time, TMethod Method)
{
    TState S = From;
    for (int I = 0; I < Method.Steps; ++I)
        S = ExtrapolatedStep(S, Time / Method.Steps, Method.Levels);
    return S;
}

// (state after Period) - (start).
TState Miss(TReal X1, TReal Y1, TReal Vx3, TReal Vy3, TReal Period, TMethod Method)
{
    const TState From = Start(X1, Y1, Vx3, Vy3);
    TState End = After(From, Period, Method);
    for (int K = 0; K < Size; ++K)
        End[K] -= From[K];
    return End;
}

TReal Norm(const TState& S)
{
    TReal Sum = 0;
    for (TReal C : S)
        Sum += C * C;
    return sqrtq(Sum);
}

TReal Parse(const char* Text)
{
    return strtoflt128(Text, nullptr);
}

std::array<char, 64> Print(TReal Value, int Digits)
{
    std::array<char, 64> Text{};
    quadmath_snprintf(Text.data(), Text.size(), "%.*Qg", Digits, Value);
    return Text;
}

struct TOrbit {
    TReal Vx3, Vy3, Period;
};

// Gauss-Newton from Simo's eight digits until the miss stops shrinking.
TOrbit Refine(TReal X1, TReal Y1, TMethod Method)
{
    TOrbit O{Parse("-0.93240737"), Parse("-0.86473146"), Parse("6.32591398")};
    TReal Before = Norm(Miss(X1, Y1, O.Vx3, O.Vy3, O.Period, Method));
    std::printf("  %d steps of order %d: miss %s at the start\n", Method.Steps, 2 * Method.Levels,
                Print(Before, 3).data());
    for (int Iteration = 1; Iteration <= 12; ++Iteration) {
        const TState R = Miss(X1, Y1, O.Vx3, O.Vy3, O.Period, Method);
        // Columns of the Jacobian: d miss / d (vx3, vy3, T).
        const TReal Delta = Parse("1e-12");
        std::array<TState, 3> J;
        for (int U = 0; U < 3; ++U) {
            TOrbit Up = O, Down = O;
            TReal* UpValue[] = {&Up.Vx3, &Up.Vy3, &Up.Period};
            TReal* DownValue[] = {&Down.Vx3, &Down.Vy3, &Down.Period};
            *UpValue[U] += Delta;
            *DownValue[U] -= Delta;
            const TState Plus = Miss(X1, Y1, Up.Vx3, Up.Vy3, Up.Period, Method);
            const TState Minus = Miss(X1, Y1, Down.Vx3, Down.Vy3, Down.Period, Method);
            for (int K = 0; K < Size; ++K)
                J[U][K] = (Plus[K] - Minus[K]) / (2 * Delta);
        }
        // Normal equations J^T J d = -J^T R, by Cramer's rule (3 x 3).
        TReal A[3][3], B[3];
        for (int P = 0; P < 3; ++P) {
            B[P] = 0;
            for (int K = 0; K < Size; ++K)
                B[P] -= J[P][K] * R[K];
            for (int Q = 0; Q < 3; ++Q) {
                A[P][Q] = 0;
                for (int K = 0; K < Size; ++K)
                    A[P][Q] += J[P][K] * J[Q][K];
            }
        }
        auto Det = [](const TReal M[3][3]) {
            return M[0][0] * (M[1][1] * M[2][2] - M[1][2] * M[2][1]) -
                   M[0][1] * (M[1][0] * M[2][2] - M[1][2] * M[2][0]) +
                   M[0][2] * (M[1][0] * M[2][1] - M[1][1] * M[2][0]);
        };
        const TReal D = Det(A);
        TReal Step[3];
        for (int U = 0; U < 3; ++U) {
            TReal M[3][3];
            for (int P = 0; P < 3; ++P)
                for (int Q = 0; Q < 3; ++Q)
                    M[P][Q] = Q == U ? B[P] : A[P][Q];
            Step[U] = Det(M) / D;
        }
        TOrbit Next{O.Vx3 + Step[0], O.Vy3 + Step[1], O.Period + Step[2]};
        const TReal After = Norm(Miss(X1, Y1, Next.Vx3, Next.Vy3, Next.Period, Method));
        std::printf("  iteration %d: miss %s\n", Iteration, Print(After, 3).data());
        if (!(After < Before))
            break;
        O = Next;
        Before = After;
    }
    return O;
}

} // namespace

int main()
{
    const TReal X1 = Parse("0.97000436");
    const TReal Y1 = Parse("-0.24308753");
    const TMethod Coarse{400, 8};
    const TMethod Fine{800, 8};
    std::printf("x1 = (0.97000436, -0.24308753)\n");
    const TOrbit A = Refine(X1, Y1, Coarse);
    const TOrbit B = Refine(X1, Y1, Fine);
    std::printf("difference between the two step sizes: vx3 %s, vy3 %s, T %s\n", Print(B.Vx3 - A.Vx3, 3).data(),
                Print(B.Vy3 - A.Vy3, 3).data(), Print(B.Period - A.Period, 3).data());
    // The published start itself, integrated over the refined period.
    const TReal Published = Norm(Miss(X1, Y1, Parse("-0.93240737"), Parse("-0.86473146"), Parse("6.32591398"), Fine));
    std::printf("the published start misses itself after its period by %s\n", Print(Published, 3).data());
    std::printf("v3 = (%s, %s)\n", Print(B.Vx3, 25).data(), Print(B.Vy3, 25).data());
    std::printf("T  = %s\n", Print(B.Period, 25).data());
    // Twenty digits, so that the compiler rounds them to the double nearest
    // the value; seventeen of the value can round to the neighbour.
    std::printf("for the source: v3 = (%s, %s), T = %s\n", Print(B.Vx3, 20).data(), Print(B.Vy3, 20).data(),
                Print(B.Period, 20).data());
    return 0;
}
