#include "engine/GaussRadau15.h"

#include "engine/GaussRadauConstants.h"
#include "engine/RadauFirstStep.h"
#include "engine/RadauTimescale.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

// A step is done again when its successor would be shorter than this part of
// it, and a step grows by at most its inverse.
constexpr double SafetyFactor = 0.25;
// The iteration has converged when the last coefficient changes by less than
// this part of the largest acceleration.
constexpr double Converged = 1e-16;
constexpr std::int32_t MostIterations = 12;
// Beyond this growth the last step's coefficients say nothing useful about
// the next one.
constexpr double LargestPredictedRatio = 20.0;

void AddCompensated(double& Sum, double& Compensation, double Term)
{
    const double Y = Term - Compensation;
    const double T = Sum + Y;
    Compensation = (T - Sum) - Y;
    Sum = T;
}

template <typename TArrays>
void Zero(TArrays& Arrays)
{
    for (auto& Array : Arrays)
        std::fill(Array.begin(), Array.end(), 0.0);
}

// Per coordinate: the compensations of position and speed, the
// acceleration, and seven each of b, e, last b and last e.
constexpr std::size_t StatePerCoordinate = 3 + 4 * 7;
constexpr std::size_t StateHead = 2; // the proposal and the last step done

template <typename TArrays>
void Resize(TArrays& Arrays, std::size_t Size)
{
    for (auto& Array : Arrays)
        Array.resize(Size);
}

} // namespace

void TGaussRadau15::TakeAccelerations(const TBodyList& Objects, std::vector<double>& Into) const
{
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        const TMasseObjekt& Body = *Objects[I];
        Into[2 * static_cast<std::size_t>(I)] = Body.ForceX / Body.Mass;
        Into[2 * static_cast<std::size_t>(I) + 1] = Body.ForceY / Body.Mass;
    }
}

// A fresh start from the records: no prediction, the forces evaluated where
// the bodies are. The arrays grow only with the body count.
// The arrays sized for the bodies (they grow only with the body count), and
// the start of the next step where the records are.
void TGaussRadau15::TakeStart(const TBodyList& Objects)
{
    Coordinates = 2 * static_cast<std::size_t>(Objects.Count());
    for (std::vector<double>* Array : {&X0, &V0, &A0, &CompX, &CompV, &At, &NewG})
        Array->resize(Coordinates);
    for (TCoefficients* Set : {&B, &G, &E, &LastB, &LastE, &CompB})
        Resize(*Set, Coordinates);
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        const TMasseObjekt& Body = *Objects[I];
        const std::size_t K = 2 * static_cast<std::size_t>(I);
        X0[K] = Body.PosX;
        X0[K + 1] = Body.PosY;
        V0[K] = Body.SpeedX;
        V0[K + 1] = Body.SpeedY;
    }
}

void TGaussRadau15::Begin(const TBodyList& Objects, TForceField& Forces)
{
    TakeStart(Objects);
    Zero(B);
    Zero(E);
    std::fill(CompX.begin(), CompX.end(), 0.0);
    std::fill(CompV.begin(), CompV.end(), 0.0);
    LastDone = 0.0;
    Forces.EvaluateForces();
    TakeAccelerations(Objects, A0);
}

double TGaussRadau15::Step(TGSystem& System, TForceField& Forces, double Requested, double Room, double Tolerance)
{
    const TBodyList& Objects = System.Objects;
    if (Objects.Count() < 2 || Requested == 0.0) {
        const double Asked = std::isinf(Requested) ? std::copysign(StepWithoutTimescale, Requested) : Requested;
        return Asked > 0.0 ? std::min(Asked, Room) : Asked;
    }
    if (!Left.Match(Objects)) {
        Begin(Objects, Forces);
        Proposal = std::isinf(Requested) ? FirstStep(Objects, Forces, Tolerance, Requested) : Requested;
    }
    // Forget first: a failed evaluation leaves the bodies half stepped.
    Left.Forget();
    if ((Proposal > 0.0) != (Requested > 0.0)) {
        // Time turned round: the predictions look the wrong way.
        Zero(B);
        Zero(E);
        LastDone = 0.0;
        Proposal = Requested;
    }
    const double Cap = Largest > 0.0 ? Largest : std::abs(Requested);
    if (std::abs(Proposal) > Cap)
        Proposal = std::copysign(Cap, Requested);

    for (;;) {
        const bool Clipped = Proposal > Room;
        const double Dt = Clipped ? Room : Proposal;
        Iterate(Objects, Forces, Dt);
        double Next = NextStep(Dt, Tolerance);
        if (std::abs(Next / Dt) < SafetyFactor) {
            ++Rejected;
            for (std::int32_t I = 0; I < Objects.Count(); ++I) {
                Objects[I]->PosX = X0[2 * static_cast<std::size_t>(I)];
                Objects[I]->PosY = X0[2 * static_cast<std::size_t>(I) + 1];
            }
            Proposal = Next;
            if (LastDone != 0.0) {
                Predict(Next / LastDone);
            } else {
                Zero(B);
                Zero(E);
            }
            continue;
        }
        // A step cut short to land on a set time does not hold back the next.
        const double Grown = (Clipped ? Proposal : Dt) / SafetyFactor;
        if (std::abs(Next) > std::abs(Grown))
            Next = Grown;
        if (std::abs(Next) > Cap)
            Next = std::copysign(Cap, Requested);
        Accept(Objects, Dt);
        Forces.EvaluateForces();
        TakeAccelerations(Objects, A0);
        for (std::size_t J = 0; J < B.size(); ++J) {
            std::copy(B[J].begin(), B[J].end(), LastB[J].begin());
            std::copy(E[J].begin(), E[J].end(), LastE[J].begin());
        }
        LastDone = Dt;
        Proposal = Next;
        Predict(Next / Dt);
        Left.Remember(Objects);
        return Dt;
    }
}

double TGaussRadau15::FirstStep(const TBodyList& Objects, TForceField& Forces, double Tolerance, double Direction)
{
    const double Tau = StartTimescale(Objects, Forces, X0, V0, A0);
    const double Chosen = Tau > 0.0 ? Tau * PowerFor(Tolerance) : StepWithoutTimescale;
    return std::copysign(Chosen, Direction);
}

void TGaussRadau15::Iterate(const TBodyList& Objects, TForceField& Forces, double Dt)
{
    // The g values of the predicted b.
    for (std::size_t M = 0; M < 7; ++M) {
        for (std::size_t K = 0; K < Coordinates; ++K) {
            double Sum = 0.0;
            for (std::size_t J = 6; J > M; --J)
                Sum = Sum + B[J][K] * RadauD[J * (J - 1) / 2 + M];
            G[M][K] = Sum + B[M][K];
        }
    }

    Zero(CompB);
    double Error = std::numeric_limits<double>::max();
    double LastError = 2.0;
    Iterations = 0;
    for (;;) {
        if (Error < Converged || (Iterations > 2 && LastError <= Error) || Iterations >= MostIterations)
            break;
        LastError = Error;
        ++Iterations;
        double MostAcceleration = 0.0;
        double MostChange = 0.0;
        for (std::size_t N = 1; N < 8; ++N) {
            // The positions at the spacing: the twice integrated polynomial.
            const double H = RadauNodes[N];
            double S[9];
            S[0] = Dt * H;
            S[1] = S[0] * S[0] / 2.0;
            S[2] = S[1] * H / 3.0;
            S[3] = S[2] * H / 2.0;
            S[4] = 3.0 * S[3] * H / 5.0;
            S[5] = 2.0 * S[4] * H / 3.0;
            S[6] = 5.0 * S[5] * H / 7.0;
            S[7] = 3.0 * S[6] * H / 4.0;
            S[8] = 7.0 * S[7] * H / 9.0;
            for (std::int32_t I = 0; I < Objects.Count(); ++I) {
                double Pos[2];
                for (std::size_t C = 0; C < 2; ++C) {
                    const std::size_t K = 2 * static_cast<std::size_t>(I) + C;
                    const double Moved = -CompX[K] + (S[8] * B[6][K] + S[7] * B[5][K] + S[6] * B[4][K] +
                                                      S[5] * B[3][K] + S[4] * B[2][K] + S[3] * B[1][K] +
                                                      S[2] * B[0][K] + S[1] * A0[K] + S[0] * V0[K]);
                    Pos[C] = Moved + X0[K];
                }
                Objects[I]->PosX = Pos[0];
                Objects[I]->PosY = Pos[1];
            }
            Forces.EvaluateForces();
            TakeAccelerations(Objects, At);

            // Divided differences give the new g[N - 1]; its change moves
            // every b up to N - 1.
            const std::size_t M = N - 1;
            const double* Gaps = &RadauNodeGaps[N * (N - 1) / 2];
            const double* C = M > 0 ? &RadauC[M * (M - 1) / 2] : nullptr;
            // A coordinate's divisions depend on each other, the
            // coordinates' do not: each stage for every coordinate at once.
            for (std::size_t K = 0; K < Coordinates; ++K)
                NewG[K] = (At[K] - A0[K]) / Gaps[0];
            for (std::size_t J = 1; J <= M; ++J)
                for (std::size_t K = 0; K < Coordinates; ++K)
                    NewG[K] = (NewG[K] - G[J - 1][K]) / Gaps[J];
            for (std::size_t K = 0; K < Coordinates; ++K) {
                const double Gk = NewG[K];
                const double Change = Gk - G[M][K];
                G[M][K] = Gk;
                for (std::size_t J = 0; J < M; ++J)
                    AddCompensated(B[J][K], CompB[J][K], Change * C[J]);
                AddCompensated(B[M][K], CompB[M][K], Change);
                if (N == 7) {
                    const double Acceleration = std::abs(At[K]);
                    if (std::isnormal(Acceleration) && Acceleration > MostAcceleration)
                        MostAcceleration = Acceleration;
                    const double Changed = std::abs(Change);
                    if (std::isnormal(Changed) && Changed > MostChange)
                        MostChange = Changed;
                }
            }
        }
        Error = MostAcceleration > 0.0 ? MostChange / MostAcceleration : 0.0;
    }
}

// Pham, Rein & Spiegel (2024): the timescale
// sqrt(2 |a|^2 / (|a'|^2 + |a| |a''|)) of the accelerations a at the end of
// the step, from the fitted polynomials (derivatives in units of the step),
// taken per body and over all bodies together; the essay in the header says
// how the two are combined and why.
double TGaussRadau15::NextStep(double Dt, double Tolerance)
{
    TRadauTimescale Timescale;
    for (std::size_t K = 0; K < Coordinates; K += 2) {
        double A[2], J[2], S[2];
        for (std::size_t C = 0; C < 2; ++C) {
            const std::size_t I = K + C;
            A[C] = A0[I] + B[0][I] + B[1][I] + B[2][I] + B[3][I] + B[4][I] + B[5][I] + B[6][I];
            J[C] = B[0][I] + 2.0 * B[1][I] + 3.0 * B[2][I] + 4.0 * B[3][I] + 5.0 * B[4][I] + 6.0 * B[5][I] +
                   7.0 * B[6][I];
            S[C] = 2.0 * B[1][I] + 6.0 * B[2][I] + 12.0 * B[3][I] + 20.0 * B[4][I] + 30.0 * B[5][I] + 42.0 * B[6][I];
        }
        Timescale.AddBody(A, J, S);
    }
    const double Timescale2 = Timescale.Squared(); // in units of Dt
    if (Timescale2 == 0.0)
        return Dt / SafetyFactor;
    return std::sqrt(Timescale2) * Dt * PowerFor(Tolerance);
}

double TGaussRadau15::PowerFor(double Tolerance)
{
    const double Epsilon = Tolerance > 0.0 ? Tolerance : DefaultTolerance;
    if (!(Epsilon == PowerOf)) {
        Power = std::pow(Epsilon * 5040.0, 1.0 / 7.0);
        PowerOf = Epsilon;
    }
    return Power;
}

void TGaussRadau15::Accept(const TBodyList& Objects, double Dt)
{
    const double Dt2 = Dt * Dt;
    for (std::size_t K = 0; K < Coordinates; ++K) {
        AddCompensated(X0[K], CompX[K], B[6][K] / 72.0 * Dt2);
        AddCompensated(X0[K], CompX[K], B[5][K] / 56.0 * Dt2);
        AddCompensated(X0[K], CompX[K], B[4][K] / 42.0 * Dt2);
        AddCompensated(X0[K], CompX[K], B[3][K] / 30.0 * Dt2);
        AddCompensated(X0[K], CompX[K], B[2][K] / 20.0 * Dt2);
        AddCompensated(X0[K], CompX[K], B[1][K] / 12.0 * Dt2);
        AddCompensated(X0[K], CompX[K], B[0][K] / 6.0 * Dt2);
        AddCompensated(X0[K], CompX[K], A0[K] / 2.0 * Dt2);
        AddCompensated(X0[K], CompX[K], V0[K] * Dt);

        AddCompensated(V0[K], CompV[K], B[6][K] / 8.0 * Dt);
        AddCompensated(V0[K], CompV[K], B[5][K] / 7.0 * Dt);
        AddCompensated(V0[K], CompV[K], B[4][K] / 6.0 * Dt);
        AddCompensated(V0[K], CompV[K], B[3][K] / 5.0 * Dt);
        AddCompensated(V0[K], CompV[K], B[2][K] / 4.0 * Dt);
        AddCompensated(V0[K], CompV[K], B[1][K] / 3.0 * Dt);
        AddCompensated(V0[K], CompV[K], B[0][K] / 2.0 * Dt);
        AddCompensated(V0[K], CompV[K], A0[K] * Dt);
    }
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        TMasseObjekt& Body = *Objects[I];
        const std::size_t K = 2 * static_cast<std::size_t>(I);
        Body.PosX = X0[K];
        Body.PosY = X0[K + 1];
        Body.SpeedX = V0[K];
        Body.SpeedY = V0[K + 1];
    }
}

// The polynomial of the step just done, shifted to start at its end and
// scaled to a step Ratio times as long (binomial coefficients), plus the
// correction the last prediction needed.
void TGaussRadau15::Predict(double Ratio)
{
    if (Ratio > LargestPredictedRatio) {
        Zero(B);
        Zero(E);
        return;
    }
    const double Q1 = Ratio;
    const double Q2 = Q1 * Q1;
    const double Q3 = Q1 * Q2;
    const double Q4 = Q2 * Q2;
    const double Q5 = Q2 * Q3;
    const double Q6 = Q3 * Q3;
    const double Q7 = Q3 * Q4;
    for (std::size_t K = 0; K < Coordinates; ++K) {
        const double B0 = LastB[0][K], B1 = LastB[1][K], B2 = LastB[2][K], B3 = LastB[3][K];
        const double B4 = LastB[4][K], B5 = LastB[5][K], B6 = LastB[6][K];
        double Correction[7];
        for (std::size_t J = 0; J < 7; ++J)
            Correction[J] = LastB[J][K] - LastE[J][K];
        E[0][K] = Q1 * (B6 * 7.0 + B5 * 6.0 + B4 * 5.0 + B3 * 4.0 + B2 * 3.0 + B1 * 2.0 + B0);
        E[1][K] = Q2 * (B6 * 21.0 + B5 * 15.0 + B4 * 10.0 + B3 * 6.0 + B2 * 3.0 + B1);
        E[2][K] = Q3 * (B6 * 35.0 + B5 * 20.0 + B4 * 10.0 + B3 * 4.0 + B2);
        E[3][K] = Q4 * (B6 * 35.0 + B5 * 15.0 + B4 * 5.0 + B3);
        E[4][K] = Q5 * (B6 * 21.0 + B5 * 6.0 + B4);
        E[5][K] = Q6 * (B6 * 7.0 + B5);
        E[6][K] = Q7 * B6;
        for (std::size_t J = 0; J < 7; ++J)
            B[J][K] = E[J][K] + Correction[J];
    }
}

std::vector<TStatePart> TGaussRadau15::StateParts(std::size_t Bodies)
{
    const std::size_t Count = 2 * Bodies;
    return {{"proposal", 1},
            {"last step", 1},
            {"position compensation", Count},
            {"speed compensation", Count},
            {"start accelerations", Count},
            {"b", 7 * Count},
            {"e", 7 * Count},
            {"last b", 7 * Count},
            {"last e", 7 * Count}};
}

std::vector<double> TGaussRadau15::SavedState(const TBodyList& Objects) const
{
    if (!Left.Match(Objects))
        return {};
    std::vector<double> State;
    State.reserve(StateHead + StatePerCoordinate * Coordinates);
    State.push_back(Proposal);
    State.push_back(LastDone);
    const auto Append = [&State](const std::vector<double>& Values) {
        State.insert(State.end(), Values.begin(), Values.end());
    };
    Append(CompX);
    Append(CompV);
    Append(A0);
    for (const TCoefficients* Set : {&B, &E, &LastB, &LastE})
        for (const std::vector<double>& Values : *Set)
            Append(Values);
    return State;
}

void TGaussRadau15::Resume(const TBodyList& Objects, std::span<const double> State)
{
    Left.Forget();
    if (State.empty())
        return;
    const std::size_t Count = 2 * static_cast<std::size_t>(Objects.Count());
    if (State.size() != StateHead + StatePerCoordinate * Count)
        throw std::invalid_argument("the adaptive method's state holds " + std::to_string(State.size()) +
                                    " numbers, not the " + std::to_string(StateHead + StatePerCoordinate * Count) +
                                    " of " + std::to_string(Objects.Count()) + " bodies");
    // After an accepted step the next one starts where the records are.
    TakeStart(Objects);
    Proposal = State[0];
    LastDone = State[1];
    std::size_t Next = StateHead;
    const auto Take = [&](std::vector<double>& Values) {
        const auto From = State.begin() + static_cast<std::ptrdiff_t>(Next);
        std::copy(From, From + static_cast<std::ptrdiff_t>(Coordinates), Values.begin());
        Next += Coordinates;
    };
    Take(CompX);
    Take(CompV);
    Take(A0);
    for (TCoefficients* Set : {&B, &E, &LastB, &LastE})
        for (std::vector<double>& Values : *Set)
            Take(Values);
    Left.Remember(Objects);
}
