// The step operations, which run the vector kernels (GravityKernels.cpp) on a
// copy of the bodies and leave them exactly as the plain loops
// (GravityReference.cpp) would, built on the pair force and the merge
// (PairPhysics.cpp).
#include "engine/GSystem.h"
#include "engine/GravityKernels.h"
#include "engine/GravityReference.h"

void TGSystem::SetSoftening(double Epsilon)
{
    SofteningLength = Epsilon;
    Copies.SofteningSquared = Epsilon * Epsilon;
}

void TGSystem::PrepareStep()
{
    Copies.Prepared = false;
    if (GravityReference() || Objects.Count() < KernelLeastBodies)
        return; // the force ranges run the plain loop
    Copies.Gather(Objects, false);
    Copies.Prepared = true;
}

void TGSystem::CalcStep(double TimeStep)
{
    Copies.Prepared = false;
    StepAbandoned = false;
    if (GravityReference() || Objects.Count() < KernelLeastBodies) {
        ReferenceCalcStep(*this, TimeStep);
        return;
    }
    Copies.Gather(Objects, false);
    // Until the first merge the records are as the step found them, and the
    // step may give up; after it, the step must be completed.
    const std::atomic<bool>* const Flag = Copies.Abandon;
    std::int32_t From = 0;
    for (;;) {
        std::int32_t BlockEnd = 0;
        const std::int32_t Row = KernelPairRows(Copies, From, BlockEnd);
        if (Row == KernelRowsAbandoned) {
            StepAbandoned = true;
            return;
        }
        if (Row < 0)
            break;
        // A pair in rows Row .. BlockEnd - 1 touches. The plain loop runs
        // these rows on the records, merging as it finds contacts; behind
        // them the vector code goes on with the shortened list.
        Copies.ScatterForces(Objects);
        ReferencePairRows(*this, Row, BlockEnd - 1);
        Copies.Abandon = nullptr;
        Copies.Gather(Objects, true);
        From = BlockEnd;
    }
    Copies.Abandon = Flag;
    Copies.ScatterForces(Objects);
    for (std::int32_t I = 0; I < Objects.Count(); ++I)
        MoveBody(*Objects[I], TimeStep);
}

// The phased step runs by ranges (CalcForcesRange); slices are the plain
// loop, kept as the yardstick of that operation.
void TGSystem::CalcForcesSlice(std::int32_t Start, std::int32_t Stride)
{
    ReferenceCalcForcesSlice(*this, Start, Stride);
}

void TGSystem::CalcForcesRange(std::int32_t Start, std::int32_t End)
{
    const std::int32_t Count = Objects.Count();
    End = End < Count ? End : Count;
    if (Count < 2 || Start < 0 || Start >= End)
        return;
    if (!ForcePiecesRun(Start, End)) {
        ReferenceCalcForcesRange(*this, Start, End);
        return;
    }
    KernelForcesRange(Objects, Copies, Start, End);
}

bool TGSystem::ForcePiecesRun(std::int32_t Start, std::int32_t End) const
{
    const std::int32_t Count = Objects.Count();
    const bool Aligned = Start % KernelRangeAlignment == 0 && (End % KernelRangeAlignment == 0 || End == Count);
    return !GravityReference() && Aligned && Copies.Prepared && Copies.Count == Count && Start >= 0 && Start < End &&
           End <= Count;
}

void TGSystem::ForcesOutside(std::int32_t Start, std::int32_t End, std::int32_t From, std::int32_t To, bool Begin)
{
    KernelForcesOutside(Copies, Start, End, From, To, Begin);
}

void TGSystem::ForcePairTiles(std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart, std::int32_t ColEnd)
{
    KernelPairTiles(Copies, RowStart, RowEnd, ColStart, ColEnd);
}

void TGSystem::ForcePairFactors(std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart, std::int32_t ColEnd,
                                double* Factors, std::uint8_t* Touched)
{
    KernelPairFactors(Copies, RowStart, RowEnd, ColStart, ColEnd, Factors, Touched);
}

void TGSystem::ForcePairAdds(std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart, std::int32_t ColEnd,
                             const double* Factors, const std::uint8_t* Touched)
{
    KernelPairAdds(Copies, RowStart, RowEnd, ColStart, ColEnd, Factors, Touched);
}

void TGSystem::StoreForces(std::int32_t Start, std::int32_t End)
{
    KernelStoreForces(Objects, Copies, Start, End);
}

void TGSystem::ResolveContacts()
{
    Copies.Prepared = false;
    ReferenceResolveContacts(*this);
}

void TGSystem::ResolveContacts(std::int32_t First)
{
    Copies.Prepared = false;
    ReferenceResolveContacts(*this, First);
}

void TGSystem::MoveSlice(std::int32_t Start, std::int32_t Stride, double TimeStep)
{
    ReferenceMoveSlice(*this, Start, Stride, TimeStep);
}

void TGSystem::MoveRange(std::int32_t Start, std::int32_t End, double TimeStep)
{
    ReferenceMoveRange(*this, Start, End, TimeStep);
}
