/*
 * Sets up ready-made systems of bodies. The functions that take a TGSystem fill the caller's,
 * while those that return a pointer make a new system and pass its ownership on. Lattices and
 * spirals come from TGSystem's own generators with fixed settings; the other scenes make their
 * bodies singly and add them.
 */
#include "shared/Scenes.h"

#include "engine/MasseObjekt.h"

#include <random>
#include <string>

namespace {

// The new body belongs to no system yet: the caller has to add it or free it.
PMasseObjekt NewBody(const std::string& Name, double Mass, double Diameter, double PosX, double PosY, double SpeedX,
                     double SpeedY)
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

} // namespace

void CreateBenchCube(TGSystem& System, std::uint16_t Count)
{
    // Lower and upper bound are the same, so all bodies get equal mass and diameter.
    System.CreateCube(Count, BenchSpacing, BenchMass, BenchMass, BenchDiameter, BenchDiameter);
}

std::unique_ptr<TGSystem> BenchCube(std::uint16_t Count)
{
    auto System = std::make_unique<TGSystem>();
    CreateBenchCube(*System, Count);
    return System;
}

void MakeWindowCube(TGSystem& System, std::uint16_t Count)
{
    using namespace WindowDefaults;
    System.CreateCube(Count, Spacing, MassMin, MassMax, DiameterMin, DiameterMax);
}

std::unique_ptr<TGSystem> WindowCube(std::uint16_t Count)
{
    auto System = std::make_unique<TGSystem>();
    MakeWindowCube(*System, Count);
    return System;
}

void MakeWindowSpiral(TGSystem& System, std::uint16_t Count)
{
    using namespace WindowDefaults;
    System.CreateSpiral(Count, Impulse, Spacing, MassMin, MassMax, DiameterMin, DiameterMax);
}

std::unique_ptr<TGSystem> WindowSpiral(std::uint16_t Count)
{
    auto System = std::make_unique<TGSystem>();
    MakeWindowSpiral(*System, Count);
    return System;
}

std::unique_ptr<TGSystem> MergingSpiral(std::uint16_t Count)
{
    using namespace WindowDefaults;
    auto System = std::make_unique<TGSystem>();
    // Differs from WindowSpiral only in the upper bound of the diameters, 3e9.
    System->CreateSpiral(Count, Impulse, Spacing, MassMin, MassMax, DiameterMin, 3e9);
    return System;
}

std::unique_ptr<TGSystem> WideCube(std::uint16_t Count)
{
    using namespace WindowDefaults;
    auto System = std::make_unique<TGSystem>();
    // The window's cube with its spacing replaced by one astronomical unit.
    System->CreateCube(Count, AstronomicalUnit, MassMin, MassMax, DiameterMin, DiameterMax);
    return System;
}

std::unique_ptr<TGSystem> Crowd(std::uint16_t Count)
{
    auto System = std::make_unique<TGSystem>();
    // The fixed seed makes the generator give the same numbers in every run; a changed seed or an
    // extra draw changes the whole crowd.
    std::mt19937_64 Random(20261215);
    std::uniform_real_distribution<double> Place(-2e10, 2e10), Size(1e8, 2.5e9), Mass(1e24, 1e28), Speed(-3e3, 3e3);
    // Bodies 5, 18, 31 and so on get a negative diameter. Either branch draws Size once, so the
    // sign does not shift the later draws.
    for (int K = 0; K < Count; ++K) {
        // Built in two steps: GCC 12 warns wrongly about operator+ here.
        std::string Name = "C";
        Name += std::to_string(K);
        // One call with the draws as its arguments, in the compiler's order
        // of evaluating them, as the crowd has always been drawn.
        PMasseObjekt Body = NewBody(Name, Mass(Random), K % 13 == 5 ? -Size(Random) : Size(Random), Place(Random),
                                    Place(Random), Speed(Random), Speed(Random));
        // A body the system does not take is still ours to free; its number is then missing from
        // the names.
        if (!System->AddObject(Body))
            FreeObject(Body);
    }
    return System;
}

std::unique_ptr<TGSystem> SunAndEarth()
{
    auto System = std::make_unique<TGSystem>();
    System->AddObject(NewBody("Sonne", 1.9885e30, 1.3914e9, 0.0, 0.0, 0.0, 0.0));
    // The speed is at right angles to the line to the sun and close to that of a circular orbit:
    // sqrt(G * 1.9885e30 / 1.496e11) is about 29785 m/s.
    System->AddObject(NewBody("Erde", 5.972e24, 1.2742e7, 1.496e11, 0.0, 0.0, 29780.0));
    return System;
}
