// The fused-multiply-add division and square root of the kernels
// (CorrectlyRounded-inl.h) over arrays, on the unit the process runs on: for
// testing them against the instructions and for measuring them.
#pragma once

#include <cstddef>
#include <cstdint>

// Whether the current unit has the fused forms (AVX2 and the 512-bit unit; not
// SSE4, SSSE3 or scalar code, which have no fused multiply-add).
bool HasFusedDivision();

// Out[i] := A[i] / B[i] with the fused form, at most MaxLanes doubles a
// vector; false (and nothing written) where the unit has no fused form.
bool FusedDivide(const double* A, const double* B, double* Out, std::size_t Count, std::int32_t MaxLanes);

// Out[i] := sqrt(A[i]) likewise.
bool FusedSqrt(const double* A, double* Out, std::size_t Count, std::int32_t MaxLanes);
