#include "engine/GravityCopies.h"

#include <new>

namespace {
constexpr std::size_t Alignment = 64; // one cache line, one 8-wide vector
constexpr int Arrays = 9;
} // namespace

void TGravityCopies::TFree::operator()(double* P) const
{
    ::operator delete[](P, std::align_val_t(Alignment));
}

void TGravityCopies::Reserve(std::int32_t Bodies)
{
    if (Bodies <= Room && Storage)
        return;
    // Grow by half again so that bodies thrown in one at a time do not
    // reallocate on every step; round to whole cache lines per array.
    std::int32_t NewRoom = Bodies + Bodies / 2;
    NewRoom = (NewRoom + 7) / 8 * 8;
    const std::size_t PerArray = static_cast<std::size_t>(NewRoom) + Padding;
    Storage.reset(
        static_cast<double*>(::operator new[](PerArray* Arrays * sizeof(double), std::align_val_t(Alignment))));
    Room = NewRoom;
    double* Base = Storage.get();
    double** Targets[Arrays] = {&PosX, &PosY, &Mass, &Diameter, &ForceX, &ForceY, &UndoX, &UndoY, &Partner};
    for (int A = 0; A < Arrays; ++A)
        *Targets[A] = Base + static_cast<std::size_t>(A) * PerArray;
    for (std::size_t K = 0; K < PerArray * Arrays; ++K)
        Base[K] = 0.0;
}

void TGravityCopies::Gather(const TBodyList& Objects, bool KeepForces)
{
    const std::int32_t N = Objects.Count();
    Reserve(N);
    for (std::int32_t I = 0; I < N; ++I) {
        const TMasseObjekt& Body = *Objects[I];
        PosX[I] = Body.PosX;
        PosY[I] = Body.PosY;
        Mass[I] = Body.Mass;
        Diameter[I] = Body.Diameter;
        ForceX[I] = KeepForces ? Body.ForceX : 0.0;
        ForceY[I] = KeepForces ? Body.ForceY : 0.0;
    }
    // A merge may have shortened the list since the last gather: the bodies
    // beyond the end become massless padding again.
    const std::int32_t End = (Count > N ? Count : N) + Padding;
    for (std::int32_t I = N; I < End; ++I) {
        PosX[I] = PosY[I] = Mass[I] = Diameter[I] = 0.0;
        ForceX[I] = ForceY[I] = 0.0;
    }
    Count = N;
}

void TGravityCopies::ScatterForces(const TBodyList& Objects) const
{
    for (std::int32_t I = 0; I < Count; ++I) {
        Objects[I]->ForceX = ForceX[I];
        Objects[I]->ForceY = ForceY[I];
    }
}
