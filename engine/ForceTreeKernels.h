// The sums of a tree walk's interaction list, on the best vector unit of the
// running machine (chosen at run time).
//
// A vector lane holds one body of the group and runs down the list in its
// order, so a body's sum has the same bits at every width and on every unit:
// the width only decides how many bodies go at once. Every multiply, add,
// square root and division is rounded on its own (no fused multiply-add).
#pragma once

#include <cstdint>

// What a group of bodies feels: cells as quadrupoles about their centres of
// mass, then single bodies. Arrays of Cells and Bodies entries.
struct TTreeList {
    const double* CellX;
    const double* CellY;
    const double* CellMass;
    const double* CellQxx; // traceless: sum of m (3 dx dx - r r) ...
    const double* CellQxy;
    const double* CellQyy;
    std::int32_t Cells;
    const double* BodyX;
    const double* BodyY;
    const double* BodyMass;
    std::int32_t Bodies;
    // Added to every squared distance: the softening length squared, or 0.
    double Softening2;
};

// The pull per unit mass and per unit of the gravitational constant on the
// Count bodies at X, Y: Ax, Ay. X and Y are readable, and Ax and Ay writable,
// a whole vector (TreeKernelPadding doubles) beyond Count. A body adds
// nothing to itself, nor does any body on its very point.
void TreeListForces(const double* X, const double* Y, std::int32_t Count, const TTreeList& List, double* Ax,
                    double* Ay);

inline constexpr std::int32_t TreeKernelPadding = 16;

// The unit the sums run on, for example "AVX3".
const char* TreeKernelTargetName();
