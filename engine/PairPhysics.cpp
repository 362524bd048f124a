// The pair force with its contact rule, and the merge of two touching bodies:
// what the plain loops (GravityReference.cpp) run per pair, and what the
// vector kernels must match bit for bit.
#include "engine/GSystem.h"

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

// The name of a merged body whose joined name is too long: the name the
// heavier body started with (up to its first separator), so that a core
// that swallows body after body keeps its name, marked as merged; "(M)"
// alone when that name leaves no room for the mark.
std::string CappedMergedName(const std::string& Heavier)
{
    const std::string Core = Heavier.substr(0, Heavier.find(NameSeparator));
    std::string Name = Core + NameSeparator + CappedName;
    if (Core == CappedName || Name.size() > NameCap)
        return CappedName;
    return Name;
}

} // namespace

bool TGSystem::Attract(PMasseObjekt A, PMasseObjekt B, bool OneSided, double SofteningSquared)
{
    const double Dx = A->PosX - B->PosX;
    const double Dy = A->PosY - B->PosY;
    // Adding +0.0 to the sum of squares (never -0.0) leaves it as it was.
    const double R = std::sqrt(Dy * Dy + Dx * Dx + SofteningSquared);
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
    const std::string& Heavier = A->Mass > B->Mass ? A->Name : B->Name;
    std::string Name = A->Mass > B->Mass ? A->Name + NameSeparator + B->Name : B->Name + NameSeparator + A->Name;
    if (Name.size() > NameCap)
        Name = CappedMergedName(Heavier);
    const double MassSum = A->Mass + B->Mass;
    double PosX = 0.0, PosY = 0.0, SpeedX = 0.0, SpeedY = 0.0;
    if (MassSum != 0.0) {
        PosX = (A->Mass * A->PosX + B->Mass * B->PosX) / MassSum;
        PosY = (A->Mass * A->PosY + B->Mass * B->PosY) / MassSum;
        SpeedX = (A->Mass * A->SpeedX + B->Mass * B->SpeedX) / MassSum;
        SpeedY = (A->Mass * A->SpeedY + B->Mass * B->SpeedY) / MassSum;
    } else {
        // Masses that cancel (a negative one met its opposite) have no centre
        // of mass: dividing by the zero sum would put the body at infinity or
        // NaN, and every body that feels it after. It lies midway between
        // the two instead, with their mean speed.
        PosX = (A->PosX + B->PosX) / 2.0;
        PosY = (A->PosY + B->PosY) / 2.0;
        SpeedX = (A->SpeedX + B->SpeedX) / 2.0;
        SpeedY = (A->SpeedY + B->SpeedY) / 2.0;
    }
    const double Diameter = MergedDiameter(A->Diameter, B->Diameter);

    if (MergeLog != nullptr) {
        const bool AFirst = A->Mass > B->Mass;
        MergeLog->Note({0.0, AFirst ? A->Name : B->Name, AFirst ? B->Name : A->Name, Name, MassSum, PosX, PosY});
    }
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
