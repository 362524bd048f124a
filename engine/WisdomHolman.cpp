#include "engine/WisdomHolman.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <stdexcept>
#include <string>

namespace {

// a_i = i / 2, and the b_i that solve the corrector's equations (see the
// header) exactly in rationals.
constexpr std::array<double, 5> Drifts{0.5, 1.0, 1.5, 2.0, 2.5};
constexpr std::array<double, 5> Kicks{-16087597.0 / 159667200.0, 604091.0 / 13305600.0, -478759.0 / 35481600.0,
                                      586477.0 / 239500800.0, -39379.0 / 191600640.0};

// A body pulled by the others more than this fraction of the pull of the
// mass inside its orbit is in a close encounter.
constexpr double MostInteraction = 0.1;

// Whether the last evaluation found bodies in contact.
bool Touching(const TBodyList& Objects)
{
    for (std::int32_t I = 0; I < Objects.Count(); ++I)
        if (Objects[I]->MergePartner != nullptr)
            return true;
    return false;
}

std::string Called(const TMasseObjekt& Body, std::int32_t Index)
{
    return Body.Name.empty() ? "body " + std::to_string(Index + 1) : "'" + Body.Name + "'";
}

} // namespace

std::span<const double> TWisdomHolman::CorrectorDrifts()
{
    return Drifts;
}

std::span<const double> TWisdomHolman::CorrectorKicks()
{
    return Kicks;
}

std::vector<TStatePart> TWisdomHolman::StateParts(std::size_t Bodies)
{
    return {{"step", 1}, {"order", Bodies}, {"kernel", 4 * Bodies}};
}

// The central mass first, then by distance from it, ties by the live list.
void TWisdomHolman::Start(const TBodyList& Objects)
{
    const std::int32_t N = Objects.Count();
    const auto Size = static_cast<std::size_t>(N);
    Order.resize(Size);
    Mass.resize(Size);
    Eta.resize(Size);
    Mu.resize(Size);
    Kernel.resize(Size);
    Output.resize(Size);
    Before.resize(Size);
    KernelBefore.resize(Size);
    Partners.resize(Size);
    AccX.resize(Size);
    AccY.resize(Size);
    std::int32_t Central = 0;
    for (std::int32_t I = 1; I < N; ++I)
        if (Objects[I]->Mass > Objects[Central]->Mass)
            Central = I;
    std::iota(Order.begin(), Order.end(), 0);
    const TMasseObjekt& Sun = *Objects[Central];
    const auto Distance2 = [&](std::int32_t I) {
        if (I == Central)
            return -1.0;
        const double DX = Objects[I]->PosX - Sun.PosX;
        const double DY = Objects[I]->PosY - Sun.PosY;
        return DX * DX + DY * DY;
    };
    // Sorted in place: a stable sort would allocate a buffer.
    std::sort(Order.begin(), Order.end(), [&](std::int32_t A, std::int32_t B) {
        const double DA = Distance2(A), DB = Distance2(B);
        return DA < DB || (DA == DB && A < B);
    });
    TakeMasses(Objects);
}

void TWisdomHolman::TakeMasses(const TBodyList& Objects)
{
    double Total = 0.0;
    for (std::size_t K = 0; K < Order.size(); ++K) {
        Mass[K] = Objects[Order[K]]->Mass;
        Total = Total + Mass[K];
        Eta[K] = Total;
        Mu[K] = GravityConstant * Total;
    }
}

void TWisdomHolman::ToJacobi(const TBodyList& Objects, std::vector<TKeplerState>& Into) const
{
    // Sum holds the mass-weighted sum of bodies 0 .. k-1.
    const TMasseObjekt& First = *Objects[Order[0]];
    TKeplerState Sum{Mass[0] * First.PosX, Mass[0] * First.PosY, Mass[0] * First.SpeedX, Mass[0] * First.SpeedY};
    for (std::size_t K = 1; K < Order.size(); ++K) {
        const TMasseObjekt& Body = *Objects[Order[K]];
        const double Inner = Eta[K - 1];
        Into[K] = {Body.PosX - Sum.X / Inner, Body.PosY - Sum.Y / Inner, Body.SpeedX - Sum.VX / Inner,
                   Body.SpeedY - Sum.VY / Inner};
        Sum = {Sum.X + Mass[K] * Body.PosX, Sum.Y + Mass[K] * Body.PosY, Sum.VX + Mass[K] * Body.SpeedX,
               Sum.VY + Mass[K] * Body.SpeedY};
    }
    const double All = Eta.back();
    Into[0] = {Sum.X / All, Sum.Y / All, Sum.VX / All, Sum.VY / All};
}

// The centre of mass of bodies 0 .. k-1 is that of 0 .. k less m_k r'_k /
// eta_k, and body k is at it plus r'_k.
void TWisdomHolman::ToRecords(const std::vector<TKeplerState>& From, const TBodyList& Objects) const
{
    TKeplerState Centre = From[0];
    for (std::size_t K = Order.size() - 1; K >= 1; --K) {
        const double Share = Mass[K] / Eta[K];
        const TKeplerState& J = From[K];
        Centre = {Centre.X - Share * J.X, Centre.Y - Share * J.Y, Centre.VX - Share * J.VX, Centre.VY - Share * J.VY};
        TMasseObjekt& Body = *Objects[Order[K]];
        Body.PosX = Centre.X + J.X;
        Body.PosY = Centre.Y + J.Y;
        Body.SpeedX = Centre.VX + J.VX;
        Body.SpeedY = Centre.VY + J.VY;
    }
    TMasseObjekt& First = *Objects[Order[0]];
    First.PosX = Centre.X;
    First.PosY = Centre.Y;
    First.SpeedX = Centre.VX;
    First.SpeedY = Centre.VY;
}

void TWisdomHolman::DriftAll(std::vector<TKeplerState>& State, double Dt) const
{
    State[0].X = State[0].VX * Dt + State[0].X;
    State[0].Y = State[0].VY * Dt + State[0].Y;
    for (std::size_t K = 1; K < Order.size(); ++K)
        KeplerDrift(State[K], Mu[K], Dt);
}

// The interaction's acceleration of Jacobi coordinate k: the bodies'
// accelerations transformed as the positions are, plus mu_k r'_k / r'^3 (the
// Keplerian part taken out). The centre of mass is not kicked: the forces
// sum to zero.
void TWisdomHolman::KickAll(std::vector<TKeplerState>& State, const TBodyList& Objects, TForceField& Forces, double Dt,
                            bool Check)
{
    ToRecords(State, Objects);
    Forces.EvaluateForces();
    for (std::size_t K = 0; K < Order.size(); ++K) {
        const TMasseObjekt& Body = *Objects[Order[K]];
        AccX[K] = Body.ForceX / Body.Mass;
        AccY[K] = Body.ForceY / Body.Mass;
    }
    double SumX = Mass[0] * AccX[0];
    double SumY = Mass[0] * AccY[0];
    for (std::size_t K = 1; K < Order.size(); ++K) {
        TKeplerState& J = State[K];
        const double R2 = J.X * J.X + J.Y * J.Y;
        const double R = std::sqrt(R2);
        const double Kepler = Mu[K] / (R2 * R);
        const double IX = AccX[K] - SumX / Eta[K - 1] + Kepler * J.X;
        const double IY = AccY[K] - SumY / Eta[K - 1] + Kepler * J.Y;
        if (Check && !(std::sqrt(IX * IX + IY * IY) <= MostInteraction * Kepler * R)) {
            const std::int32_t Index = Order[K];
            throw std::runtime_error("Wisdom-Holman: " + Called(*Objects[Index], Index) +
                                     " comes too close to another body (the others pull it more than a tenth as "
                                     "hard as the central mass); use ias15 for close encounters");
        }
        SumX = SumX + Mass[K] * AccX[K];
        SumY = SumY + Mass[K] * AccY[K];
        J.VX = IX * Dt + J.VX;
        J.VY = IY * Dt + J.VY;
    }
}

void TWisdomHolman::CheckBound(const std::vector<TKeplerState>& State, const TBodyList& Objects) const
{
    for (std::size_t K = 1; K < Order.size(); ++K) {
        const TKeplerState& J = State[K];
        const double R = std::sqrt(J.X * J.X + J.Y * J.Y);
        const double V2 = J.VX * J.VX + J.VY * J.VY;
        if (!(2.0 * Mu[K] / R - V2 > 0.0)) {
            const std::int32_t Index = Order[K];
            const std::int32_t Central = Order[0];
            throw std::runtime_error("Wisdom-Holman: " + Called(*Objects[Index], Index) +
                                     " is not bound to the central mass " + Called(*Objects[Central], Central) +
                                     "; use ias15 for bodies on open orbits");
        }
    }
}

// C applies Z(a_1, b_1) first; its inverse Z(-a_5, b_5) ... Z(-a_1, b_1),
// since the inverse of Z(a, b) is Z(-a, b). The last drift of one Z and the
// first of the next are one drift.
void TWisdomHolman::Correct(std::vector<TKeplerState>& State, const TBodyList& Objects, TForceField& Forces,
                            bool Inverse)
{
    const double H = StepSize;
    double Pending = 0.0;
    for (std::size_t Stage = 0; Stage < Drifts.size(); ++Stage) {
        const std::size_t I = Inverse ? Drifts.size() - 1 - Stage : Stage;
        const double A = Inverse ? -Drifts[I] : Drifts[I];
        const double B = Kicks[I] * H;
        DriftAll(State, (Pending + A) * H);
        KickAll(State, Objects, Forces, B, false);
        DriftAll(State, -2.0 * A * H);
        KickAll(State, Objects, Forces, -B, false);
        Pending = A;
    }
    DriftAll(State, Pending * H);
}

// The corrected bodies of kernel From into the records (the records alone
// without the correctors).
void TWisdomHolman::MapOut(const std::vector<TKeplerState>& From, const TBodyList& Objects, TForceField& Forces)
{
    Output = From;
    if (Corrected)
        Correct(Output, Objects, Forces, true);
    ToRecords(Output, Objects);
}

void TWisdomHolman::Synchronise(TGSystem& System, TForceField& Forces)
{
    const TBodyList& Objects = System.Objects;
    if (!Pending)
        return;
    Pending = false;
    // Bodies changed behind the method's back start it afresh anyway.
    if (!Left.Match(Objects))
        return;
    try {
        MapOut(Kernel, Objects, Forces);
    } catch (...) {
        ToRecords(Kernel, Objects);
        Pending = true;
        throw;
    }
    Left.Remember(Objects);
}

// After a refusal or a failed evaluation: the bodies as the last step left
// them, mapped from its kernel when the records held that.
void TWisdomHolman::PutBack(const TBodyList& Objects, TForceField& Forces, bool WasPending)
{
    if (WasPending) {
        Kernel = KernelBefore;
        try {
            MapOut(Kernel, Objects, Forces);
            return;
        } catch (...) {
            // The kernel itself then: off by no more than the correction.
            ToRecords(Kernel, Objects);
            return;
        }
    }
    for (std::size_t K = 0; K < Order.size(); ++K) {
        TMasseObjekt& Body = *Objects[Order[K]];
        Body.PosX = Before[K].X;
        Body.PosY = Before[K].Y;
        Body.SpeedX = Before[K].VX;
        Body.SpeedY = Before[K].VY;
    }
}

double TWisdomHolman::Step(TGSystem& System, TForceField& Forces, double Requested, double Room, double)
{
    const TBodyList& Objects = System.Objects;
    const double H = Requested > 0.0 ? std::min(Requested, Room) : Requested;
    if (Objects.Count() < 2 || H == 0.0)
        return H;
    // Another step size starts afresh from the bodies, so they come first.
    if (Pending && Corrected && H != StepSize)
        Synchronise(System, Forces);
    const bool Fresh = !Left.Match(Objects) || (Corrected && H != StepSize);
    const bool WasPending = Pending && !Fresh;
    Left.Forget();
    Pending = false;
    if (Fresh)
        Start(Objects);
    for (std::size_t K = 0; K < Order.size(); ++K) {
        const TMasseObjekt& Body = *Objects[Order[K]];
        Before[K] = {Body.PosX, Body.PosY, Body.SpeedX, Body.SpeedY};
    }
    if (WasPending)
        KernelBefore = Kernel;
    try {
        if (Fresh) {
            ToJacobi(Objects, Kernel);
            CheckBound(Kernel, Objects);
            // The encounter check before the correction's kicks, which a
            // close pair would make wild.
            KickAll(Kernel, Objects, Forces, 0.0, true);
            StepSize = H;
            if (Corrected)
                Correct(Kernel, Objects, Forces, false);
        }
        CheckBound(Kernel, Objects);
        DriftAll(Kernel, H / 2.0);
        KickAll(Kernel, Objects, Forces, H, true);
        DriftAll(Kernel, H / 2.0);
        if (!OnDemand || !Corrected) {
            MapOut(Kernel, Objects, Forces);
        } else if (!Touching(Objects)) {
            ToRecords(Kernel, Objects);
            Pending = true;
        } else {
            // Bodies that touch at the kick merge as the step leaves them:
            // mapped, with the kick's partners, not those of the mapping's
            // last evaluation, which lies half a step ahead.
            for (std::size_t K = 0; K < Order.size(); ++K)
                Partners[K] = Objects[Order[K]]->MergePartner;
            MapOut(Kernel, Objects, Forces);
            for (std::size_t K = 0; K < Order.size(); ++K)
                Objects[Order[K]]->MergePartner = Partners[K];
        }
    } catch (...) {
        PutBack(Objects, Forces, WasPending);
        throw;
    }
    Left.Remember(Objects);
    return H;
}

std::vector<double> TWisdomHolman::SavedState(const TBodyList& Objects) const
{
    if (!Left.Match(Objects))
        return {};
    std::vector<double> State;
    State.reserve(1 + 5 * Order.size());
    State.push_back(StepSize);
    for (const std::int32_t Index : Order)
        State.push_back(Index);
    for (const TKeplerState& J : Kernel)
        State.insert(State.end(), {J.X, J.Y, J.VX, J.VY});
    return State;
}

void TWisdomHolman::Resume(const TBodyList& Objects, std::span<const double> State)
{
    Left.Forget();
    Pending = false;
    if (State.empty())
        return;
    const std::size_t N = static_cast<std::size_t>(Objects.Count());
    if (State.size() != 1 + 5 * N)
        throw std::invalid_argument("the Wisdom-Holman state holds " + std::to_string(State.size()) +
                                    " numbers, not the " + std::to_string(1 + 5 * N) + " of " + std::to_string(N) +
                                    " bodies");
    Start(Objects);
    std::vector<bool> Seen(N, false);
    for (std::size_t K = 0; K < N; ++K) {
        const double Index = State[1 + K];
        if (!(Index >= 0.0 && Index < static_cast<double>(N)) || Index != std::floor(Index) ||
            Seen[static_cast<std::size_t>(Index)])
            throw std::invalid_argument("the Wisdom-Holman state's order is not one of the bodies");
        Seen[static_cast<std::size_t>(Index)] = true;
        Order[K] = static_cast<std::int32_t>(Index);
    }
    if (!(State[0] != 0.0 && std::isfinite(State[0])))
        throw std::invalid_argument("the Wisdom-Holman state's step is not a finite nonzero number");
    TakeMasses(Objects);
    StepSize = State[0];
    for (std::size_t K = 0; K < N; ++K)
        Kernel[K] = {State[1 + N + 4 * K], State[2 + N + 4 * K], State[3 + N + 4 * K], State[4 + N + 4 * K]};
    Left.Remember(Objects);
}
