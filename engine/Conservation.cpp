#include "Conservation.h"

#include "GSystem.h"

#include <cmath>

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
    for (std::size_t i = 0; i < Count; ++i) {
        const double M = In.Mass[i];
        Result.Kinetic += 0.5 * M * (In.SpeedX[i] * In.SpeedX[i] + In.SpeedY[i] * In.SpeedY[i]);
        Result.MomentumX += M * In.SpeedX[i];
        Result.MomentumY += M * In.SpeedY[i];
    }
    for (std::size_t i = 0; i < Count; ++i) {
        if (Cancel && Cancel->load(std::memory_order_relaxed))
            break;
        const double Xi = In.PosX[i], Yi = In.PosY[i], GMi = GravityConstant * In.Mass[i];
        double Sum = 0.0;
        for (std::size_t j = i + 1; j < Count; ++j) {
            const double DX = In.PosX[j] - Xi;
            const double DY = In.PosY[j] - Yi;
            const double R = std::sqrt(DX * DX + DY * DY);
            if (R > 0.0)
                Sum += In.Mass[j] / R;
        }
        Result.Potential -= GMi * Sum;
    }
    return Result;
}
