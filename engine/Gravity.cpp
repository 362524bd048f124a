// Gravity, contact and merging: the plain loops.
//
// The order of every floating-point operation below is fixed: it is what makes
// the single-thread step and the phased step agree bit for bit while no bodies
// touch, and what makes the phased step give the same bodies for any number of
// threads. Each body's force starts at 0 and receives the other bodies'
// contributions in the order of their list indexes. The build forbids fused
// multiply-add (-ffp-contract=off) for the same reason.
#include "GSystem.h"

#include <cmath>

namespace {

constexpr double ContactFactor = 2.0;
constexpr const char* NameSeparator = "#";
constexpr std::size_t NameCap = 100;
constexpr const char* CappedName = "(M)";
constexpr double VolumeDivisor = 8.0;

// Diameter of the disc whose "volume" is the sum of both. A sum that is not
// positive (only negative diameters give one) has no logarithm; its signed
// cube root keeps the diameter finite and the rule symmetric.
double MergedDiameter(double DA, double DB)
{
    const double S = (DA * DA * DA + DB * DB * DB) / VolumeDivisor;
    if (S > 0.0)
        return std::exp(std::log(S) / 3.0) * 2.0;
    if (S < 0.0)
        return -(std::exp(std::log(-S) / 3.0) * 2.0);
    return 0.0;
}

void Move(TMasseObjekt& Body, double TimeStep)
{
    // Semi-implicit Euler: the new speed moves the body.
    Body.SpeedX = (Body.ForceX / Body.Mass) * TimeStep + Body.SpeedX;
    Body.SpeedY = (Body.ForceY / Body.Mass) * TimeStep + Body.SpeedY;
    Body.PosX = Body.SpeedX * TimeStep + Body.PosX;
    Body.PosY = Body.SpeedY * TimeStep + Body.PosY;
}

} // namespace

bool TGSystem::Attract(PMasseObjekt A, PMasseObjekt B, bool OneSided)
{
    const double Dx = A->PosX - B->PosX;
    const double Dy = A->PosY - B->PosY;
    const double R = std::sqrt(Dy * Dy + Dx * Dx);
    const double R2 = R * R;
    // Bodies on the same point (or so close that the square of their distance
    // underflows) have no direction between them: they add no force, so no
    // infinity or NaN enters a body. They still touch by the rule below.
    if (R2 != 0.0) {
        const double F = ((A->Mass * B->Mass) / R2) * GravityConstant;
        const double K = F / R;
        const double Fx = Dx * K;
        const double Fy = Dy * K;
        A->ForceX = A->ForceX - Fx;
        A->ForceY = A->ForceY - Fy;
        if (!OneSided) {
            B->ForceX = B->ForceX + Fx;
            B->ForceY = B->ForceY + Fy;
        }
    }
    if (!(R * ContactFactor < A->Diameter + B->Diameter))
        return false;
    A->MergePartner = B;
    if (!OneSided)
        B->MergePartner = A;
    return true;
}

void TGSystem::MergeObjects(PMasseObjekt A, PMasseObjekt B)
{
    // Conserves mass, momentum and volume; A keeps its colour, its place and
    // the force gathered on it so far.
    std::string Name = A->Mass > B->Mass ? A->Name + NameSeparator + B->Name : B->Name + NameSeparator + A->Name;
    if (Name.size() > NameCap)
        Name = CappedName;
    const double MassSum = A->Mass + B->Mass;
    const double PosX = (A->Mass * A->PosX + B->Mass * B->PosX) / MassSum;
    const double PosY = (A->Mass * A->PosY + B->Mass * B->PosY) / MassSum;
    const double SpeedX = (A->Mass * A->SpeedX + B->Mass * B->SpeedX) / MassSum;
    const double SpeedY = (A->Mass * A->SpeedY + B->Mass * B->SpeedY) / MassSum;
    const double Diameter = MergedDiameter(A->Diameter, B->Diameter);

    A->Name = std::move(Name);
    A->PosX = PosX;
    A->PosY = PosY;
    A->SpeedX = SpeedX;
    A->SpeedY = SpeedY;
    A->Mass = MassSum;
    A->Diameter = Diameter;
    Objects.Delete(Objects.IndexOf(B));
    FreeObject(B);
    A->MergePartner = nullptr;
}

void TGSystem::CalcStep(double TimeStep)
{
    if (Objects.Count() < 2)
        return;
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        Objects[I]->ForceX = 0.0;
        Objects[I]->ForceY = 0.0;
    }
    // Every pair once, both bodies written. A touching pair merges at once;
    // the body that moves down into place J is then tested against the grown
    // body I, so I can swallow several bodies within one step.
    const std::int32_t Last = Objects.Count() - 2;
    for (std::int32_t I = 0; I <= Last; ++I) {
        std::int32_t J = I + 1;
        while (J <= Objects.Count() - 1) {
            if (Attract(Objects[I], Objects[J], false))
                MergeObjects(Objects[I], Objects[J]);
            else
                ++J;
        }
    }
    for (std::int32_t I = 0; I < Objects.Count(); ++I)
        Move(*Objects[I], TimeStep);
}

void TGSystem::CalcForcesSlice(std::int32_t Start, std::int32_t Stride)
{
    const std::int32_t Count = Objects.Count();
    if (Count < 2 || Start >= Stride || Start < 0)
        return;
    // A slice sums its own bodies' full rows, so no two threads ever write
    // the same body; every pair is therefore evaluated once from each side.
    for (std::int32_t C = Start; C < Count; C += Stride) {
        const PMasseObjekt A = Objects[C];
        A->ForceX = 0.0;
        A->ForceY = 0.0;
        A->MergePartner = nullptr;
        for (std::int32_t I = 0; I < Count; ++I)
            if (I != C)
                Attract(A, Objects[I], true);
    }
}

void TGSystem::ResolveContacts()
{
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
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
        MergeObjects(A, Partner);
    }
}

void TGSystem::MoveSlice(std::int32_t Start, std::int32_t Stride, double TimeStep)
{
    const std::int32_t Count = Objects.Count();
    if (Count < 2 || Start >= Stride || Start < 0)
        return;
    for (std::int32_t C = Start; C < Count; C += Stride)
        Move(*Objects[C], TimeStep);
}
