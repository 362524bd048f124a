// The fused division and square root over arrays, once per vector unit.
#undef HWY_TARGET_INCLUDE
// foreach_target.h includes the file of this name again for each further vector unit, so the path
// has to keep naming this very file.
#define HWY_TARGET_INCLUDE "engine/CorrectlyRounded.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include <hwy/highway.h>

#include "engine/CorrectlyRounded-inl.h"
#include "engine/CorrectlyRounded.h"

#include <algorithm>

// Code up to HWY_AFTER_NAMESPACE is compiled with the instruction set of the current pass;
// HWY_NAMESPACE gives each pass its own names, which keeps the copies apart.
HWY_BEFORE_NAMESPACE();
namespace kelvara {
namespace HWY_NAMESPACE {

bool HasFused()
{
    return HasFusedForms;
}

// Vectors handed to one call, as many as the kernels hand over.
constexpr std::int32_t Batch = 8;

// Works through fixed blocks of Step doubles: copy in, divide Batch vectors in one call, copy out.
// MaxLanes caps the vector, and a unit with shorter vectors uses its own width.
template <std::size_t MaxLanes>
bool DivideAt(const double* A, const double* B, double* Out, std::size_t Count)
{
    // A compile-time choice: in a template the branch not taken is never instantiated, so units
    // without fused forms need no CorrectlyRoundedDivide.
    if constexpr (!HasFusedForms) {
        return false;
    } else {
        using D = hn::CappedTag<double, MaxLanes>;
        using V = hn::Vec<D>;
        const D d;
        // A compile-time constant, because it sizes the arrays below. With four lanes, Step is 4 *
        // 8 = 32.
        constexpr std::size_t W = hn::MaxLanes(D());
        constexpr std::size_t Step = W * Batch;
        for (std::size_t I = 0; I < Count; I += Step) {
            // The tail through a padded copy (1 / 1: a lane the argument covers).
            HWY_ALIGN double Num[Step];
            HWY_ALIGN double Den[Step];
            // With Count = 70 and Step = 32 the passes take 32, 32 and 6; the last one leaves 26
            // lanes at 1 / 1.
            const std::size_t Take = std::min(Step, Count - I);
            std::fill(Num, Num + Step, 1.0);
            std::fill(Den, Den + Step, 1.0);
            std::copy(A + I, A + I + Take, Num);
            std::copy(B + I, B + I + Take, Den);
            V N[Batch], Q[Batch], Dv[Batch];
            for (std::int32_t K = 0; K < Batch; ++K) {
                N[K] = hn::Load(d, Num + K * W);
                Dv[K] = hn::Load(d, Den + K * W);
            }
            CorrectlyRoundedDivide(d, Q, N, Dv, Batch);
            for (std::int32_t K = 0; K < Batch; ++K)
                hn::Store(Q[K], d, Num + K * W);
            // Out is written only after this block of A and B was copied, so Out may be the same
            // array as either. Padding results are dropped.
            std::copy(Num, Num + Take, Out + I);
        }
        return true;
    }
}

template <std::size_t MaxLanes>
bool SqrtAt(const double* A, double* Out, std::size_t Count)
{
    if constexpr (!HasFusedForms) {
        return false;
    } else {
        using D = hn::CappedTag<double, MaxLanes>;
        using V = hn::Vec<D>;
        const D d;
        constexpr std::size_t W = hn::MaxLanes(D());
        constexpr std::size_t Step = W * Batch;
        for (std::size_t I = 0; I < Count; I += Step) {
            HWY_ALIGN double Arg[Step];
            const std::size_t Take = std::min(Step, Count - I);
            std::fill(Arg, Arg + Step, 1.0);
            std::copy(A + I, A + I + Take, Arg);
            V X[Batch];
            for (std::int32_t K = 0; K < Batch; ++K)
                X[K] = hn::Load(d, Arg + K * W);
            // Replaces the arguments in X by their roots, so no second vector array is needed.
            CorrectlyRoundedSqrt(d, X, Batch);
            for (std::int32_t K = 0; K < Batch; ++K)
                hn::Store(X[K], d, Arg + K * W);
            std::copy(Arg, Arg + Take, Out + I);
        }
        return true;
    }
}

bool Divide(const double* A, const double* B, double* Out, std::size_t Count, bool Wide)
{
    // The cap is a template argument, so the run-time flag picks between two instantiations.
    return Wide ? DivideAt<8>(A, B, Out, Count) : DivideAt<4>(A, B, Out, Count);
}

bool Sqrt(const double* A, double* Out, std::size_t Count, bool Wide)
{
    return Wide ? SqrtAt<8>(A, Out, Count) : SqrtAt<4>(A, Out, Count);
}

} // namespace HWY_NAMESPACE
} // namespace kelvara
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kelvara {
// Makes the table of per-unit versions from which HWY_DYNAMIC_DISPATCH picks at run time; HWY_ONCE
// keeps it to a single pass.
HWY_EXPORT(HasFused);
HWY_EXPORT(Divide);
HWY_EXPORT(Sqrt);
} // namespace kelvara

bool HasFusedDivision()
{
    return HWY_DYNAMIC_DISPATCH(kelvara::HasFused)();
}

bool FusedDivide(const double* A, const double* B, double* Out, std::size_t Count, std::int32_t MaxLanes)
{
    return HWY_DYNAMIC_DISPATCH(kelvara::Divide)(A, B, Out, Count, MaxLanes >= 8);
}

bool FusedSqrt(const double* A, double* Out, std::size_t Count, std::int32_t MaxLanes)
{
    return HWY_DYNAMIC_DISPATCH(kelvara::Sqrt)(A, Out, Count, MaxLanes >= 8);
}
#endif
