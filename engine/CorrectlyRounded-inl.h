// Division and square root rounded exactly as the hardware instructions round
// them (IEEE 754 binary64, round to nearest even), built from the reciprocal
// (square-root) estimate, one Newton step, a correction and an exact
// remainder with fused multiply-add: on a processor whose divider serves
// fewer lanes per second than its multiply-add units, these are faster, and
// they give the same bits, so every sum built on them stays the same.
//
// These two functions are the only code of the engine allowed to use fused
// multiply-add (the build disassembles the engine and refuses any other; see
// tests/engine/FusedMultiplyAddCheck.sh). They are never inlined, so that the
// instructions stay inside them, and they take several vectors per call, so
// that the call costs little.
//
// Per-target code: included by every translation unit that compiles for the
// Highway targets (after highway.h), once per target.
#if defined(KELVARA_CORRECTLY_ROUNDED_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef KELVARA_CORRECTLY_ROUNDED_INL_H_
#undef KELVARA_CORRECTLY_ROUNDED_INL_H_
#else
#define KELVARA_CORRECTLY_ROUNDED_INL_H_
#endif

#include <hwy/highway.h>

#include <cstdint>

HWY_BEFORE_NAMESPACE();
namespace kelvara {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// Only units with a real fused multiply-add: on SSE4, SSSE3 and scalar code
// Highway's MulAdd rounds the product first, and the argument below fails.
#if HWY_ARCH_X86 && HWY_TARGET <= HWY_AVX2
inline constexpr bool HasFusedForms = true;

// Where the estimates are good (see the functions' comment): the 512-bit
// unit estimates doubles directly; AVX2 estimates in single precision, so
// its operands must convert to normal floats.
#if HWY_TARGET <= HWY_AVX3
inline constexpr double EstimateLow = 0x1p-1000;
inline constexpr double EstimateHigh = 0x1p1000;
#else
inline constexpr double EstimateLow = 0x1p-120;
inline constexpr double EstimateHigh = 0x1p120;
#endif

// 1/B within a relative 2^-11.4 (AVX2: 1.5 * 2^-12 from the single-precision
// estimate, plus 2^-24 for converting B) or 2^-14 (512-bit unit), for B in
// [EstimateLow, EstimateHigh].
template <class D>
HWY_INLINE hn::Vec<D> ReciprocalEstimate(D d, hn::Vec<D> B)
{
#if HWY_TARGET <= HWY_AVX3
    (void)d;
    if constexpr (hn::MaxLanes(D()) == 8)
        return hn::Vec<D>{_mm512_rcp14_pd(B.raw)};
    else if constexpr (hn::MaxLanes(D()) == 4)
        return hn::Vec<D>{_mm256_rcp14_pd(B.raw)};
    else
        return hn::Vec<D>{_mm_rcp14_pd(B.raw)};
#else
    const hn::Rebind<float, D> df;
    return hn::PromoteTo(d, hn::ApproximateReciprocal(hn::DemoteTo(df, B)));
#endif
}

// 1/sqrt(A) with the same bounds, for A in [EstimateLow, EstimateHigh].
template <class D>
HWY_INLINE hn::Vec<D> ReciprocalSqrtEstimate(D d, hn::Vec<D> A)
{
#if HWY_TARGET <= HWY_AVX3
    (void)d;
    if constexpr (hn::MaxLanes(D()) == 8)
        return hn::Vec<D>{_mm512_rsqrt14_pd(A.raw)};
    else if constexpr (hn::MaxLanes(D()) == 4)
        return hn::Vec<D>{_mm256_rsqrt14_pd(A.raw)};
    else
        return hn::Vec<D>{_mm_rsqrt14_pd(A.raw)};
#else
    const hn::Rebind<float, D> df;
    return hn::PromoteTo(d, hn::ApproximateReciprocalSqrt(hn::DemoteTo(df, A)));
#endif
}

// X moved one unit in the last place up where Up holds, down where Down holds
// (X positive and finite: adjacent bit patterns are adjacent numbers, across
// a power of two as well).
template <class D>
HWY_INLINE hn::Vec<D> StepLastPlace(D d, hn::Vec<D> X, hn::Mask<D> Up, hn::Mask<D> Down)
{
    const hn::RebindToSigned<D> di;
    const auto One = hn::Set(di, 1);
    auto Bits = hn::BitCast(di, X);
    Bits = hn::IfThenElse(hn::RebindMask(di, Up), Bits + One, Bits);
    Bits = hn::IfThenElse(hn::RebindMask(di, Down), Bits - One, Bits);
    return hn::BitCast(d, Bits);
}

// 2^e for X = m * 2^e with 1 <= m < 2 (X positive, normal).
template <class D>
HWY_INLINE hn::Vec<D> PowerOfTwoBelow(D d, hn::Vec<D> X)
{
    const hn::RebindToUnsigned<D> du;
    return hn::And(X, hn::BitCast(d, hn::Set(du, 0x7FF0000000000000ull)));
}

// Quot[k] := Num[k] / Den[k] for k < Count, the correctly rounded quotient,
// bit for bit that of the division instruction (NaN payloads included).
//
// The argument, for a = |Num|, b = |Den| and x = a/b (the sign is applied at
// the end; rounding to nearest is symmetric):
// 1. y0 estimates 1/b within 2^-11.4. With e = 1 - b y0 (one rounding),
//    1/b = y0 / (1 - e) = y0 (1 + e + e^2 + e^3 ...), so y = y0 + y0 (e + e^2)
//    is within about 2^-34 of 1/b.
// 2. q0 = a y is within about 2^-34 of x; r0 = a - b q0 (fused) is the
//    remainder within a relative 2^-53; q = q0 + r0 y (fused) has
//    q0 + r0 y - x = (q0 - x) (2^-34 + 2^-53), about 2^-68 x, before its
//    rounding. So |q - x| < 1/2 ulp(q) + 2^-60 x: less than 0.51 units of
//    q's last place, and less than a quarter unit plus 2^-60 x below q where
//    q is a power of two (the rounding from below moves by at most u/4 there).
// 3. The remainder r = a - b q is exact (Bohlender, Walter, Kornerup and
//    Matula, 1991; Markstein, 1990): with b = B 2^h, q = Q 2^e (B, Q integers
//    of 53 bits) r is a multiple of 2^(h+e) (a is, being about B Q 2^(h+e)),
//    and |r| = |x - q| b < 0.51 u b = 0.51 B 2^(h+e) < 2^53 2^(h+e): one
//    rounding of the fused multiply-add changes nothing. Then x - q = r / b.
// 4. The quotient of two numbers of 53 bits is never a midpoint of two
//    neighbours (the odd part of a midpoint has 54 bits, that of a has fewer).
//    So with u = ulp(q) (q's significand from 1 to 2): x > q + u/2 exactly
//    when r > b u/2, and then RN(x) = q + u (x < q + 0.51 u); x < q - u/2
//    exactly when r < -b u/2, and then RN(x) = q - u; where q is a power of
//    two the neighbour below is q - u/2 and the test is r < -b u/4. Otherwise
//    RN(x) = q. b u/2 and b u/4 are b times a power of two: exact.
// The conditions: a, b, q normal, no step overflowing or underflowing, r and
// b u/4 not below the smallest subnormal. They hold where b is in
// [EstimateLow, EstimateHigh], a >= 2^-960 (then h + e >= -1066, with room for
// the quarter unit) and q in [2^-1000, 2^1000]. Every other lane (zero,
// subnormal, huge, infinite or NaN operands, and quotients near overflow or
// underflow) takes the division instruction's result, lane by lane. The
// instruction runs only for a vector with such a lane: running it always
// would cost the very divider time this function saves.
template <class D>
HWY_NOINLINE void CorrectlyRoundedDivide(D d, hn::Vec<D>* Quot, const hn::Vec<D>* Num, const hn::Vec<D>* Den,
                                         std::int32_t Count)
{
    using V = hn::Vec<D>;
    const V One = hn::Set(d, 1.0);
    const V QuarterUnit = hn::Set(d, 0x1p-54); // u/4 of a significand from 1 to 2
    for (std::int32_t K = 0; K < Count; ++K) {
        const V A = hn::Abs(Num[K]);
        const V B = hn::Abs(Den[K]);
        V Y = ReciprocalEstimate(d, B);
        const V E = hn::NegMulAdd(B, Y, One);
        Y = hn::MulAdd(Y, hn::MulAdd(E, E, E), Y);
        V Q = A * Y;
        Q = hn::MulAdd(hn::NegMulAdd(B, Q, A), Y, Q);
        const V R = hn::NegMulAdd(B, Q, A);
        const V Power = PowerOfTwoBelow(d, Q);
        const V Quarter = B * (Power * QuarterUnit); // b u/4
        const V Half = Quarter + Quarter;
        const auto AtPower = hn::Eq(Q, Power);
        const auto Up = hn::Gt(R, Half);
        const auto Down = hn::Lt(R, hn::Neg(hn::IfThenElse(AtPower, Quarter, Half)));
        // The sign of a quotient is the sign bits' exclusive or.
        V Result = hn::CopySignToAbs(StepLastPlace(d, Q, Up, Down), hn::Xor(Num[K], Den[K]));
        const auto Covered = hn::And(
            hn::And(hn::Ge(B, hn::Set(d, EstimateLow)), hn::Le(B, hn::Set(d, EstimateHigh))),
            hn::And(hn::Ge(A, hn::Set(d, 0x1p-960)),
                    hn::And(hn::Ge(Q, hn::Set(d, 0x1p-1000)), hn::Le(Q, hn::Set(d, 0x1p1000)))));
        if (HWY_UNLIKELY(!hn::AllTrue(d, Covered)))
            Result = hn::IfThenElse(Covered, Result, Num[K] / Den[K]);
        Quot[K] = Result;
    }
}

// X[k] := sqrt(X[k]) for k < Count, the correctly rounded square root, bit for
// bit that of the square-root instruction.
//
// The argument, for a in [max(EstimateLow, 2^-960), min(EstimateHigh, 2^1000)]
// and s = sqrt(a):
// 1. y0 estimates 1/s within 2^-11.4, so e = 1 - a y0^2 (g0 = a y0, then
//    e = 1 - g0 y0 fused) is below 2^-10.4. 1/s = y0 (1 - e)^(-1/2)
//    = y0 (1 + e/2 + 3e^2/8 + 5e^3/16 ...), so y = y0 + y0 e (1/2 + 3e/8) is
//    within about 2^-32 of 1/s.
// 2. g1 = a y is within about 2^-32 of s; d0 = a - g1^2 (fused) = (s - g1)(s + g1)
//    within 2^-53; g = g1 + d0 y/2 (fused) is within about 2^-63 s of s before
//    its rounding, so |g - s| < 1/2 ulp(g) + 2^-60 s (and below a power of two
//    g, less than a quarter unit plus that).
// 3. Tuckerman's test, exact: with g = G 2^e (G of 53 bits), a is a multiple of
//    2^(2e) (it is about G^2 2^(2e)), so d = a - g^2 = D 2^(2e) with D an
//    integer, |D| < 1.03 G. The fused multiply-add gives D exactly below 2^53,
//    and above it a rounded D still beyond either threshold below (rounding is
//    monotonic and the thresholds are at most G < 2^53).
//    s > g + u/2  <=>  a > g^2 + g u + u^2/4  <=>  D > G + 1/4  <=>  d > g u;
//    s < g - u/2  <=>  D < -G + 1/4  <=>  d <= -g u; where g is a power of two
//    the neighbour below is g - u/2, and s < g - u/4  <=>  d <= -g u/2.
//    A square root is never exactly a midpoint (D would not be an integer).
//    g u and g u/2 are g times a power of two: exact.
// 4. Then RN(s) is g + u, g - u (g - u/2 at a power of two) or g, and the
//    distance bound in 2. rules out anything further.
// Every other lane (zero, negative, subnormal, huge, infinite or NaN) takes
// the square-root instruction's result, lane by lane, as the division does.
template <class D>
HWY_NOINLINE void CorrectlyRoundedSqrt(D d, hn::Vec<D>* X, std::int32_t Count)
{
    using V = hn::Vec<D>;
    const V One = hn::Set(d, 1.0);
    const V Low = hn::Set(d, EstimateLow > 0x1p-960 ? EstimateLow : 0x1p-960);
    const V High = hn::Set(d, EstimateHigh);
    const V Unit = hn::Set(d, 0x1p-52); // u of a significand from 1 to 2
    for (std::int32_t K = 0; K < Count; ++K) {
        const V A = X[K];
        V Y = ReciprocalSqrtEstimate(d, A);
        const V E = hn::NegMulAdd(A * Y, Y, One);
        Y = hn::MulAdd(Y, E * hn::MulAdd(E, hn::Set(d, 0.375), hn::Set(d, 0.5)), Y);
        V G = A * Y;
        G = hn::MulAdd(hn::NegMulAdd(G, G, A), Y * hn::Set(d, 0.5), G);
        const V R = hn::NegMulAdd(G, G, A);
        const V Power = PowerOfTwoBelow(d, G);
        const V Gu = G * (Power * Unit);
        const auto AtPower = hn::Eq(G, Power);
        const auto Up = hn::Gt(R, Gu);
        const auto Down = hn::Le(R, hn::Neg(hn::IfThenElse(AtPower, Gu * hn::Set(d, 0.5), Gu)));
        V Result = StepLastPlace(d, G, Up, Down);
        const auto Covered = hn::And(hn::Ge(A, Low), hn::Le(A, High));
        if (HWY_UNLIKELY(!hn::AllTrue(d, Covered)))
            Result = hn::IfThenElse(Covered, Result, hn::Sqrt(A));
        X[K] = Result;
    }
}

#else
inline constexpr bool HasFusedForms = false;
#endif

} // namespace HWY_NAMESPACE
} // namespace kelvara
HWY_AFTER_NAMESPACE();

#endif
