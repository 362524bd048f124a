// The plain loops over the pointer list, one Attract per pair.
//
// The order of every floating-point operation below is fixed: it is what makes
// the single-thread step and the phased step agree bit for bit while no bodies
// touch, and what makes the phased step give the same bodies for any number of
// threads. Each body's force starts at 0 and receives the other bodies'
// contributions in the order of their list indexes. The build forbids fused
// multiply-add (-ffp-contract=off) for the same reason.
#include "engine/GravityReference.h"

#include <atomic>

namespace {

std::atomic<bool> UseReference{false};

// Body C's full row: its force and its touching partner of this step.
void BodyForces(const TGSystem& System, std::int32_t C)
{
    const TBodyList& Objects = System.Objects;
    const PMasseObjekt A = Objects[C];
    A->ForceX = 0.0;
    A->ForceY = 0.0;
    A->MergePartner = nullptr;
    const double Soft = System.SofteningSquared();
    for (std::int32_t I = 0; I < Objects.Count(); ++I)
        if (I != C)
            TGSystem::Attract(A, Objects[I], true, Soft);
}

} // namespace

void SetGravityReference(bool Enabled)
{
    UseReference.store(Enabled, std::memory_order_relaxed);
}

bool GravityReference()
{
    return UseReference.load(std::memory_order_relaxed);
}

void ReferencePairRows(TGSystem& System, std::int32_t First, std::int32_t Last)
{
    // Every pair once, both bodies written. A touching pair merges at once;
    // the body that moves down into place J is then tested against the grown
    // body I, so I can swallow several bodies within one step.
    TBodyList& Objects = System.Objects;
    for (std::int32_t I = First; I <= Last; ++I) {
        std::int32_t J = I + 1;
        while (J <= Objects.Count() - 1) {
            if (TGSystem::Attract(Objects[I], Objects[J], false, System.SofteningSquared()))
                System.MergeObjects(Objects[I], Objects[J]);
            else
                ++J;
        }
    }
}

void ReferenceCalcStep(TGSystem& System, double TimeStep)
{
    TBodyList& Objects = System.Objects;
    if (Objects.Count() < 2)
        return;
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        Objects[I]->ForceX = 0.0;
        Objects[I]->ForceY = 0.0;
    }
    ReferencePairRows(System, 0, Objects.Count() - 2);
    for (std::int32_t I = 0; I < Objects.Count(); ++I)
        MoveBody(*Objects[I], TimeStep);
}

void ReferenceCalcForcesSlice(TGSystem& System, std::int32_t Start, std::int32_t Stride)
{
    const TBodyList& Objects = System.Objects;
    const std::int32_t Count = Objects.Count();
    if (Count < 2 || Start >= Stride || Start < 0)
        return;
    // A slice sums its own bodies' full rows, so no two threads ever write
    // the same body; every pair is therefore evaluated once from each side.
    for (std::int32_t C = Start; C < Count; C += Stride)
        BodyForces(System, C);
}

void ReferenceCalcForcesRange(TGSystem& System, std::int32_t Start, std::int32_t End)
{
    const TBodyList& Objects = System.Objects;
    if (Objects.Count() < 2 || Start < 0)
        return;
    End = End < Objects.Count() ? End : Objects.Count();
    for (std::int32_t C = Start; C < End; ++C)
        BodyForces(System, C);
}

void ReferenceResolveContacts(TGSystem& System, std::int32_t From)
{
    TBodyList& Objects = System.Objects;
    for (std::int32_t I = From; I < Objects.Count(); ++I) {
        const PMasseObjekt A = Objects[I];
        const PMasseObjekt Partner = A->MergePartner;
        if (Partner == nullptr)
            continue;
        // With three or more bodies in contact the partner may already have
        // been absorbed earlier in this pass; its record is gone. Only a
        // partner still in the list is merged; the contact of A is found
        // again in the next step.
        if (Objects.IndexOf(Partner) < 0) {
            A->MergePartner = nullptr;
            continue;
        }
        System.MergeObjects(A, Partner);
    }
}

void ReferenceMoveSlice(TGSystem& System, std::int32_t Start, std::int32_t Stride, double TimeStep)
{
    const TBodyList& Objects = System.Objects;
    const std::int32_t Count = Objects.Count();
    if (Count < 2 || Start >= Stride || Start < 0)
        return;
    for (std::int32_t C = Start; C < Count; C += Stride)
        MoveBody(*Objects[C], TimeStep);
}

void ReferenceMoveRange(TGSystem& System, std::int32_t Start, std::int32_t End, double TimeStep)
{
    const TBodyList& Objects = System.Objects;
    if (Objects.Count() < 2 || Start < 0)
        return;
    End = End < Objects.Count() ? End : Objects.Count();
    for (std::int32_t C = Start; C < End; ++C)
        MoveBody(*Objects[C], TimeStep);
}
