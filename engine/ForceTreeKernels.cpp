// A lane per body of the group; up to four vectors of bodies go down the
// list together, so that the square roots and divisions of different
// vectors overlap in the divider.
//
// The cell term is the potential of a mass M and a traceless quadrupole Q
// about the centre of mass, -G (M / r + x.Q.x / (2 r^5)), whose gradient
// gives the pull on the body at offset x from the centre:
//   a = G (-M x / r^3 + Q x / r^5 - 5/2 (x.Q.x) x / r^7).
// The bodies lie in a plane, so only Qxx, Qxy and Qyy meet a plane offset.
// With softening, r is the softened distance sqrt(|x|^2 + e^2) throughout:
// the monopole is then exactly Plummer's pull, and the quadrupole, already
// small where a cell is taken whole (far beyond e in any sensible setting),
// keeps its form.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "engine/ForceTreeKernels.cpp"
#include <hwy/foreach_target.h> // must come before highway.h

#include <hwy/highway.h>

#include "engine/ForceTreeKernels.h"

HWY_BEFORE_NAMESPACE();
namespace kelvara_tree {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;

template <std::int32_t K>
HWY_INLINE void Block(const double* X, const double* Y, const TTreeList& L, double* Ax, double* Ay)
{
    const D d;
    const std::size_t N = hn::Lanes(d);
    V Tx[K], Ty[K], Sx[K], Sy[K];
    for (std::int32_t k = 0; k < K; ++k) {
        Tx[k] = hn::LoadU(d, X + k * N);
        Ty[k] = hn::LoadU(d, Y + k * N);
        Sx[k] = hn::Zero(d);
        Sy[k] = hn::Zero(d);
    }
    const V One = hn::Set(d, 1.0);
    const V FiveHalves = hn::Set(d, 2.5);
    const V Soft = hn::Set(d, L.Softening2);
    for (std::int32_t c = 0; c < L.Cells; ++c) {
        const V Cx = hn::Set(d, L.CellX[c]);
        const V Cy = hn::Set(d, L.CellY[c]);
        const V M = hn::Set(d, L.CellMass[c]);
        const V Qxx = hn::Set(d, L.CellQxx[c]);
        const V Qxy = hn::Set(d, L.CellQxy[c]);
        const V Qyy = hn::Set(d, L.CellQyy[c]);
        for (std::int32_t k = 0; k < K; ++k) {
            const V Dx = Tx[k] - Cx;
            const V Dy = Ty[k] - Cy;
            const V R = hn::Sqrt(Dx * Dx + Dy * Dy + Soft);
            const V Inv = One / R;
            const V Inv2 = Inv * Inv;
            const V Inv3 = Inv * Inv2;
            const V Inv5 = Inv3 * Inv2;
            const V Qx = Qxx * Dx + Qxy * Dy;
            const V Qy = Qxy * Dx + Qyy * Dy;
            const V XQX = Dx * Qx + Dy * Qy;
            const V S = M * Inv3 + ((FiveHalves * XQX) * Inv5) * Inv2;
            Sx[k] = Sx[k] + (Qx * Inv5 - Dx * S);
            Sy[k] = Sy[k] + (Qy * Inv5 - Dy * S);
        }
    }
    const V Zero = hn::Zero(d);
    for (std::int32_t b = 0; b < L.Bodies; ++b) {
        const V Bx = hn::Set(d, L.BodyX[b]);
        const V By = hn::Set(d, L.BodyY[b]);
        const V M = hn::Set(d, L.BodyMass[b]);
        for (std::int32_t k = 0; k < K; ++k) {
            const V Dx = Tx[k] - Bx;
            const V Dy = Ty[k] - By;
            const V Plain = Dx * Dx + Dy * Dy;
            const V R2 = Plain + Soft;
            const V R = hn::Sqrt(R2);
            // The body itself (or one on its point) adds nothing; its 0/0 is masked.
            const V S = hn::IfThenZeroElse(hn::Eq(Plain, Zero), M / (R2 * R));
            Sx[k] = Sx[k] - Dx * S;
            Sy[k] = Sy[k] - Dy * S;
        }
    }
    for (std::int32_t k = 0; k < K; ++k) {
        hn::StoreU(Sx[k], d, Ax + k * N);
        hn::StoreU(Sy[k], d, Ay + k * N);
    }
}

void ListForces(const double* X, const double* Y, std::int32_t Count, const TTreeList* L, double* Ax, double* Ay)
{
    const D d;
    const auto N = static_cast<std::int32_t>(hn::Lanes(d));
    std::int32_t T = 0;
    for (; Count - T > 3 * N; T += 4 * N)
        Block<4>(X + T, Y + T, *L, Ax + T, Ay + T);
    const std::int32_t Left = Count - T;
    if (Left > 2 * N)
        Block<3>(X + T, Y + T, *L, Ax + T, Ay + T);
    else if (Left > N)
        Block<2>(X + T, Y + T, *L, Ax + T, Ay + T);
    else if (Left > 0)
        Block<1>(X + T, Y + T, *L, Ax + T, Ay + T);
}

std::int64_t ChosenTarget()
{
    return HWY_TARGET;
}

} // namespace HWY_NAMESPACE
} // namespace kelvara_tree
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace kelvara_tree {
HWY_EXPORT(ListForces);
HWY_EXPORT(ChosenTarget);
} // namespace kelvara_tree

void TreeListForces(const double* X, const double* Y, std::int32_t Count, const TTreeList& List, double* Ax, double* Ay)
{
    HWY_DYNAMIC_DISPATCH(kelvara_tree::ListForces)(X, Y, Count, &List, Ax, Ay);
}

const char* TreeKernelTargetName()
{
    return hwy::TargetName(HWY_DYNAMIC_DISPATCH(kelvara_tree::ChosenTarget)());
}
#endif
