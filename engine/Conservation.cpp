// The potential energy's pair sum is vector code, compiled once per vector
// unit and chosen at run time: at tens of thousands of bodies the readout
// would otherwise keep a core busy for seconds per value.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/Conservation.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include <hwy/highway.h>

#include "engine/Conservation.h"

#include "engine/GSystem.h"

#include <cmath>

HWY_BEFORE_NAMESPACE();
namespace kelvara {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Sum over j in [First, Count) of Mass[j] / r(i, j), r softened by E2 (the
// softening length squared), pairs at distance 0 (or at no distance that
// compares: NaN) left out.
double MassOverDistance(const double* PosX, const double* PosY, const double* Mass, std::size_t I, std::size_t First,
                        std::size_t Count, double E2)
{
    const hn::ScalableTag<double> d;
    const std::size_t N = hn::Lanes(d);
    const auto Xi = hn::Set(d, PosX[I]);
    const auto Yi = hn::Set(d, PosY[I]);
    const auto Zero = hn::Zero(d);
    const auto Soft = hn::Set(d, E2);
    auto Sum0 = Zero;
    auto Sum1 = Zero;
    std::size_t J = First;
    for (; J + 2 * N <= Count; J += 2 * N) {
        const auto Dx0 = hn::LoadU(d, PosX + J) - Xi;
        const auto Dy0 = hn::LoadU(d, PosY + J) - Yi;
        const auto Dx1 = hn::LoadU(d, PosX + J + N) - Xi;
        const auto Dy1 = hn::LoadU(d, PosY + J + N) - Yi;
        const auto R0 = hn::Sqrt(Dx0 * Dx0 + Dy0 * Dy0 + Soft);
        const auto R1 = hn::Sqrt(Dx1 * Dx1 + Dy1 * Dy1 + Soft);
        Sum0 = Sum0 + hn::IfThenElseZero(hn::Gt(R0, Zero), hn::LoadU(d, Mass + J) / R0);
        Sum1 = Sum1 + hn::IfThenElseZero(hn::Gt(R1, Zero), hn::LoadU(d, Mass + J + N) / R1);
    }
    double Sum = hn::GetLane(hn::SumOfLanes(d, Sum0 + Sum1));
    for (; J < Count; ++J) {
        const double DX = PosX[J] - PosX[I];
        const double DY = PosY[J] - PosY[I];
        const double R = std::sqrt(DX * DX + DY * DY + E2);
        if (R > 0.0)
            Sum += Mass[J] / R;
    }
    return Sum;
}

} // namespace HWY_NAMESPACE
} // namespace kelvara
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kelvara {
HWY_EXPORT(MassOverDistance);
} // namespace kelvara

TConservationInput TakeConservationInput(const TGSystem& System)
{
    TConservationInput Input;
    const std::int32_t Count = System.GetCount();
    const auto Size = static_cast<std::size_t>(Count);
    Input.PosX.reserve(Size);
    Input.PosY.reserve(Size);
    Input.SpeedX.reserve(Size);
    Input.SpeedY.reserve(Size);
    Input.Mass.reserve(Size);
    Input.SofteningSquared = System.SofteningSquared();
    for (std::int32_t i = 0; i < Count; ++i) {
        const auto Body = System.GetObject(i);
        Input.PosX.push_back(Body->PosX);
        Input.PosY.push_back(Body->PosY);
        Input.SpeedX.push_back(Body->SpeedX);
        Input.SpeedY.push_back(Body->SpeedY);
        Input.Mass.push_back(Body->Mass);
    }
    return Input;
}

TConservation ComputeConservation(const TConservationInput& In, const std::atomic<bool>* Cancel)
{
    TConservation Result;
    const std::size_t Count = In.Mass.size();
    Result.BodyCount = static_cast<std::int32_t>(Count);
    Result.Time = In.Time;
    for (std::size_t i = 0; i < Count; ++i) {
        const double M = In.Mass[i];
        Result.Kinetic += 0.5 * M * (In.SpeedX[i] * In.SpeedX[i] + In.SpeedY[i] * In.SpeedY[i]);
        Result.MomentumX += M * In.SpeedX[i];
        Result.MomentumY += M * In.SpeedY[i];
    }
    for (std::size_t i = 0; i < Count; ++i) {
        if (Cancel && Cancel->load(std::memory_order_relaxed))
            break;
        const double GMi = GravityConstant * In.Mass[i];
        const double Sum = HWY_DYNAMIC_DISPATCH(kelvara::MassOverDistance)(
            In.PosX.data(), In.PosY.data(), In.Mass.data(), i, i + 1, Count, In.SofteningSquared);
        Result.Potential -= GMi * Sum;
    }
    return Result;
}
#endif
