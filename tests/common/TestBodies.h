// Small helpers for building systems in tests: bodies added by name and
// place, bodies placed by screen pixel for the view tests, and bit-exact
// comparison of numbers (SameBodies.h compares whole systems).
#pragma once

#include "engine/GSystem.h"
#include "tests/common/MakeBody.h"

#include <cstdint>
#include <cstring>
#include <string>

inline bool SameBits(double A, double B)
{
    return std::memcmp(&A, &B, sizeof A) == 0;
}

// The world coordinate that the initial view (scale 100, no pan, no
// selection) draws Pixels away from the paint box's centre point.
inline double PixelsToWorld(double Pixels, double Scale = 100.0)
{
    return Pixels / Scale * AstronomicalUnit;
}

// A diameter whose drawn radius at the initial view is Radius (Radius >= 1).
inline double DiameterForRadius(int Radius, double Scale = 100.0)
{
    return 2.0 * PixelsToWorld(Radius - 1, Scale);
}

inline PMasseObjekt AddBody(TGSystem& System, const std::string& Name, double PosX, double PosY, double Diameter = 1.0,
                            std::int32_t Color = 0xFFFFFF, double Mass = 1.0)
{
    PMasseObjekt Body = MakeBody(Name, Mass, Diameter, PosX, PosY);
    Body->Color = Color;
    if (!System.AddObject(Body)) {
        FreeObject(Body);
        return nullptr;
    }
    return Body;
}
