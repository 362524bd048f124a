/*
 * Fills a system with a repeatable test scene, without random numbers: the old bodies and settings
 * go first, then the core is added, then the stars from the inside out.
 */
#include "engine/DiscGalaxy.h"

#include <cmath>
#include <string>

void CreateDiscGalaxy(TGSystem& System, std::int32_t Stars)
{
    System.Objects.FreeAll();
    System.Objects.Reserve(Stars + 1);
    System.Settings = {};
    const double GoldenAngle = 3.14159265358979323846 * (3.0 - std::sqrt(5.0));
    // Without stars the divisor is 1, which avoids a division by zero.
    const double StarMass = DiscGalaxyCoreMass / (Stars > 0 ? Stars : 1);
    PMasseObjekt Core = NewObject();
    Core->Name = "Kern";
    Core->Color = 0xC8FFFF;
    Core->Mass = DiscGalaxyCoreMass;
    Core->Diameter = 0.01 * DiscGalaxyRadius;
    System.AddObject(Core);
    for (std::int32_t K = 1; K <= Stars; ++K) {
        // The half step keeps Share above 0, so Radius can divide below. Four stars get 0.125,
        // 0.375, 0.625 and 0.875.
        const double Share = (K - 0.5) / Stars;
        const double Radius = DiscGalaxyRadius * std::sqrt(Share);
        const double Angle = GoldenAngle * K;
        // Mass inside the radius as if it were a sphere: near enough to
        // keep the disc together for the measurements.
        const double Inside = DiscGalaxyCoreMass + DiscGalaxyCoreMass * Share;
        const double Speed = std::sqrt(GravityConstant * Inside / Radius);
        PMasseObjekt Star = NewObject();
        Star->Name.assign(1, 'S');
        Star->Name += std::to_string(K);
        Star->Color = 0xFFC896;
        Star->Mass = StarMass;
        Star->Diameter = 1.4e9;
        Star->PosX = Radius * std::cos(Angle);
        Star->PosY = Radius * std::sin(Angle);
        // At right angles to the radius, as a circular orbit needs.
        Star->SpeedX = -Speed * std::sin(Angle);
        Star->SpeedY = Speed * std::cos(Angle);
        System.AddObject(Star);
    }
}
