// One body of the simulation: a disc with a name, a colour, a mass and a diameter.
#pragma once

#include <cstdint>
#include <string>

struct TMasseObjekt;
using PMasseObjekt = TMasseObjekt*;

struct TMasseObjekt {
    std::string Name;              // UTF-8; empty means no name
    std::int32_t Color = 0xFFFFFF; // $00BBGGRR, red in the low byte
    double Mass = 0.0;             // kg
    double Diameter = 0.0;         // m
    double ForceX = 0.0;           // N, summed during the current step's force phase
    double ForceY = 0.0;
    double SpeedX = 0.0; // m/s
    double SpeedY = 0.0;
    double PosX = 0.0; // m, centre of the disc
    double PosY = 0.0;
    // The touching body found in this step's force phase; only meaningful
    // between the force phase and the contact pass of one step.
    PMasseObjekt MergePartner = nullptr;
};

// The one way to make a body record in its initial state and to release it.
PMasseObjekt NewObject();
void FreeObject(PMasseObjekt Body);

// A new record with every field of Source except MergePartner, which is nil.
PMasseObjekt CopyObject(const TMasseObjekt& Source);
