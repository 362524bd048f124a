// Scenario generators: a square lattice grown as a diamond from the origin,
// and a spiral that turns like a wheel. No randomness: the same arguments
// always give the same bodies.
#include "engine/GSystem.h"

#include <cmath>
#include <string>

namespace {

// Even n gives n / 2, odd n gives -(n + 1) / 2: 0, 1, 2, 3, 4 -> 0, -1, 1, -2, 2.
std::int32_t Fold(std::int32_t N)
{
    return (N / 2) - (N % 2) * N;
}

// The common frame: empty the live list, then make Count bodies whose mass and
// diameter fall in equal steps from the upper end; Place sets the layout.
// Every index gets its body, also one whose mass comes out as exactly 0 (a
// range through zero): the motion update keeps such a body at its speed, so
// it stays harmless, and the body count is the count asked for.
template <typename PlaceFn>
void Generate(TBodyList& Objects, std::int32_t Count, double MassMin, double MassMax, double DiameterMin,
              double DiameterMax, PlaceFn Place)
{
    Objects.FreeAll();
    if (Count <= 0)
        return;
    const double MassStep = (MassMax - MassMin) / Count;
    const double DiameterStep = (DiameterMax - DiameterMin) / Count;
    Objects.Reserve(Count);
    for (std::int32_t I = 0; I < Count; ++I) {
        PMasseObjekt Body = NewObject();
        Body->Name.assign(1, 'M');
        Body->Name += std::to_string(I);
        Body->Color = 0xFFFFFF;
        Body->Mass = MassMax - static_cast<double>(I) * MassStep;
        Body->Diameter = DiameterMax - static_cast<double>(I) * DiameterStep;
        Place(I, *Body);
        Objects.Add(Body);
    }
}

} // namespace

void PairFromIndex(std::int32_t Index, std::int32_t& A, std::int32_t& B)
{
    // The anti-diagonal K holds the indexes K (K + 1) / 2 .. (K + 1) (K + 2) / 2 - 1;
    // the root is a first guess, the integers decide.
    auto K = static_cast<std::int32_t>((std::sqrt(8.0 * Index + 1.0) - 1.0) / 2.0);
    while (K > 0 && K * (K + 1) / 2 > Index)
        --K;
    while ((K + 1) * (K + 2) / 2 <= Index)
        ++K;
    const std::int32_t Q = Index - K * (K + 1) / 2;
    A = K - Q;
    B = Q;
}

void TGSystem::CreateCube(std::int32_t Count, double Spacing, double MassMin, double MassMax, double DiameterMin,
                          double DiameterMax)
{
    // A generated scenario says nothing about how to run it.
    Settings = {};
    Generate(Objects, Count, MassMin, MassMax, DiameterMin, DiameterMax, [&](std::int32_t I, TMasseObjekt& Body) {
        std::int32_t A = 0;
        std::int32_t B = 0;
        PairFromIndex(I, A, B);
        Body.PosX = static_cast<double>(Fold(A)) * Spacing;
        Body.PosY = static_cast<double>(Fold(B)) * Spacing;
        Body.SpeedX = 0.0;
        Body.SpeedY = 0.0;
    });
}

void TGSystem::CreateSpiral(std::int32_t Count, double Impulse, double Spacing, double MassMin, double MassMax,
                            double DiameterMin, double DiameterMax)
{
    // Body i at angle i radians and distance i * Spacing, moving a quarter
    // turn ahead of its radius with speed i * Impulse.
    Settings = {};
    Generate(Objects, Count, MassMin, MassMax, DiameterMin, DiameterMax, [&](std::int32_t I, TMasseObjekt& Body) {
        const double X = static_cast<double>(I);
        Body.SpeedX = (X * (-1.0 * Impulse)) * std::sin(X);
        Body.SpeedY = (X * Impulse) * std::cos(X);
        Body.PosX = (X * Spacing) * std::cos(X);
        Body.PosY = (X * Spacing) * std::sin(X);
    });
}
