// Two systems compared field by field, bit for bit, as a GoogleTest assertion.
#pragma once

#include "engine/GSystem.h"
#include "tests/common/TestBodies.h"

#include <gtest/gtest.h>

#include <cstdint>

// Every field of every live body equal bit for bit (MergePartner excepted).
inline ::testing::AssertionResult SameBodies(const TGSystem& A, const TGSystem& B)
{
    if (A.GetCount() != B.GetCount())
        return ::testing::AssertionFailure() << "counts " << A.GetCount() << " and " << B.GetCount();
    for (std::int32_t I = 0; I < A.GetCount(); ++I) {
        const TMasseObjekt& X = *A.GetObject(I);
        const TMasseObjekt& Y = *B.GetObject(I);
        const double XV[] = {X.Mass, X.Diameter, X.ForceX, X.ForceY, X.SpeedX, X.SpeedY, X.PosX, X.PosY};
        const double YV[] = {Y.Mass, Y.Diameter, Y.ForceX, Y.ForceY, Y.SpeedX, Y.SpeedY, Y.PosX, Y.PosY};
        for (int F = 0; F < 8; ++F)
            if (!SameBits(XV[F], YV[F]))
                return ::testing::AssertionFailure()
                       << "body " << I << " field " << F << ": " << XV[F] << " vs " << YV[F];
        if (X.Name != Y.Name || X.Color != Y.Color)
            return ::testing::AssertionFailure() << "body " << I << " name/colour differ";
    }
    return ::testing::AssertionSuccess();
}
