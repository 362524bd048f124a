// A body record with the fields tests care about; the caller owns it until
// AddObject accepts it.
#pragma once

#include "engine/MasseObjekt.h"

#include <string>

inline PMasseObjekt MakeBody(const std::string& Name, double Mass, double Diameter, double PosX = 0.0,
                             double PosY = 0.0, double SpeedX = 0.0, double SpeedY = 0.0)
{
    PMasseObjekt Body = NewObject();
    Body->Name = Name;
    Body->Mass = Mass;
    Body->Diameter = Diameter;
    Body->PosX = PosX;
    Body->PosY = PosY;
    Body->SpeedX = SpeedX;
    Body->SpeedY = SpeedY;
    return Body;
}
