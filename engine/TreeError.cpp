/*
 * Runs the direct sum and then the tree over the same bodies and ranks the relative differences.
 * Both leave their result in the records' ForceX and ForceY, so the exact values are copied out in
 * between.
 */
#include "engine/TreeError.h"

#include "engine/ForceTree.h"

#include <algorithm>
#include <cmath>
#include <vector>

TForceError MeasureForceError(TGSystem& System, double Theta)
{
    const std::int32_t N = System.GetCount();
    TForceTree Tree;
    if (!Tree.Build(System.Objects, Theta, System.SofteningSquared()))
        return {};
    System.PrepareStep();
    System.CalcForcesRange(0, N);
    std::vector<double> ExactX(static_cast<std::size_t>(N)), ExactY(static_cast<std::size_t>(N));
    for (std::int32_t I = 0; I < N; ++I) {
        ExactX[static_cast<std::size_t>(I)] = System.GetObject(I)->ForceX;
        ExactY[static_cast<std::size_t>(I)] = System.GetObject(I)->ForceY;
    }
    Tree.ForcesRange(System.Objects, 0, N);
    std::vector<double> Errors;
    Errors.reserve(static_cast<std::size_t>(N));
    for (std::int32_t I = 0; I < N; ++I) {
        const TMasseObjekt& B = *System.GetObject(I);
        const double Ex = ExactX[static_cast<std::size_t>(I)], Ey = ExactY[static_cast<std::size_t>(I)];
        const double Size = std::hypot(Ex, Ey);
        // A body on which the exact pulls cancel has no relative error.
        if (Size > 0.0)
            Errors.push_back(std::hypot(B.ForceX - Ex, B.ForceY - Ey) / Size);
    }
    // Without bodies or net forces, the indices below would have nothing to read.
    if (Errors.empty())
        return {};
    std::sort(Errors.begin(), Errors.end());
    // Truncated indices stay below the size: 200 errors give entries 100 and 198, a single one
    // gives entry 0 twice.
    return {Errors[Errors.size() / 2], Errors[Errors.size() * 99 / 100]};
}
