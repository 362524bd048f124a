// The system of bodies: the live list that is simulated, shown and saved, and
// the backup list that a reset returns to.
//
// The system owns every record in both lists and frees a record whenever it
// takes it out of a list. Pointers from GetObject are borrowed until the next
// change of the live list (a merge, a restore, a generator, loading a file).
// There is no lock here: the driver thread (TGSystemThread) decides who may
// touch the system when.
#pragma once

#include "engine/BodyList.h"
#include "engine/GravityCopies.h"
#include "engine/MasseObjekt.h"
#include "engine/MergeLog.h"
#include "engine/ScenarioSettings.h"

#include <atomic>
#include <cstdint>
#include <string>

inline constexpr double GravityConstant = 6.67384e-11;     // m^3 kg^-1 s^-2
inline constexpr double AstronomicalUnit = 149597870691.0; // m

class TGSystem {
public:
    TBodyList Objects; // the live list
    TBodyList Backup;  // deep copies of the live list at the last SaveBackup
    // What the last file read said about running it (LoadFromXML in the
    // scenario library; a generator clears it), and what SaveToXML writes;
    // the physics never looks at it. The backup keeps the settings of its
    // bodies beside them, so that a reset brings back both.
    TScenarioSettings Settings;
    TScenarioSettings BackupSettings;
    // Where MergeObjects notes each merge (null, the default, for nowhere).
    // Set it while no step runs; the driver stamps the notes with their time.
    TMergeLog* MergeLog = nullptr;

    TGSystem() = default;
    ~TGSystem();
    TGSystem(const TGSystem&) = delete;
    TGSystem& operator=(const TGSystem&) = delete;

    std::int32_t GetCount() const { return Objects.Count(); }
    // Throws std::out_of_range for an index outside 0 .. GetCount() - 1.
    PMasseObjekt GetObject(std::int32_t Index) const { return Objects.At(Index); }

    // Appends Body and takes it over if it is not nil and has a non-zero
    // diameter, a non-zero mass and a name (tested in this order; NaN counts
    // as zero). Otherwise returns false and the body stays the caller's.
    bool AddObject(PMasseObjekt Body);

    void SaveBackup();    // backup := copies of the live bodies, with their settings
    void RestoreBackup(); // live := copies of the backup bodies, with theirs

    // Physics (Gravity.cpp). Attract adds the pair force to A (and to B unless
    // OneSided) and returns whether the two discs touch, both at the distance
    // softened by SofteningSquared (see SetSoftening).
    static bool Attract(PMasseObjekt A, PMasseObjekt B, bool OneSided, double SofteningSquared = 0.0);
    // Plummer softening (Aarseth 1963): every pair pulls as if its bodies
    // were sqrt(r^2 + Epsilon^2) apart, G ma mb r / (r^2 + Epsilon^2)^(3/2),
    // so that point masses passing each other closely are not flung apart;
    // the potential energy of a pair is then -G ma mb / sqrt(r^2 + Epsilon^2).
    // Two bodies touch when that distance is below the mean of their
    // diameters, so bodies much smaller than Epsilon do not merge (the usual
    // collisionless star system). 0 (the default) is plain gravity, to the
    // bit. Epsilon is one ValidSoftening takes.
    void SetSoftening(double Epsilon);
    double Softening() const { return SofteningLength; }
    double SofteningSquared() const { return Copies.SofteningSquared; }
    void MergeObjects(PMasseObjekt A, PMasseObjekt B);
    void CalcStep(double TimeStep);
    void CalcForcesSlice(std::int32_t Start, std::int32_t Stride);
    void ResolveContacts();
    // The same where no body before First has a merge partner.
    void ResolveContacts(std::int32_t First);
    void MoveSlice(std::int32_t Start, std::int32_t Stride, double TimeStep);
    // The phased step by contiguous ranges instead of slices, with the same
    // results: the forces and merge partners (or the motion) of the bodies
    // Start .. End - 1, written by nobody else meanwhile. A force range
    // evaluates the pairs inside it once; its ends are multiples of
    // KernelRangeAlignment or the body count (others run the plain loop).
    void CalcForcesRange(std::int32_t Start, std::int32_t End);
    void MoveRange(std::int32_t Start, std::int32_t End, double TimeStep);
    // The same force range in pieces that several threads run at once, each
    // pair inside the range evaluated once (KernelForcesOutside,
    // KernelPairTiles in one pass or in two, and KernelStoreForces of engine/GravityKernels.h, on
    // the prepared copy): only where ForcePiecesRun says the range would
    // run the vector kernels, with the same ends. ForcesAbandoned: the
    // abandon flag is set (the pieces have given up).
    bool ForcePiecesRun(std::int32_t Start, std::int32_t End) const;
    void ForcesOutside(std::int32_t Start, std::int32_t End, std::int32_t From, std::int32_t To, bool Begin);
    void ForcePairTiles(std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart, std::int32_t ColEnd);
    void StoreForces(std::int32_t Start, std::int32_t End);
    void ForcePairFactors(std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart, std::int32_t ColEnd,
                          double* Factors, std::uint8_t* Touched);
    void ForcePairAdds(std::int32_t RowStart, std::int32_t RowEnd, std::int32_t ColStart, std::int32_t ColEnd,
                       const double* Factors, const std::uint8_t* Touched);
    bool ForcesAbandoned() const { return Copies.Abandoned(); }
    // Gathers what the force slices and ranges read into one shared copy,
    // once per step before they start (on one thread, with the other threads
    // waiting). The slices then read the copy; without it each slice reads
    // the records (and a range runs the plain loop). Valid for the force phase that follows: the contact pass
    // and the single-thread step drop it.
    void PrepareStep();
    // Flag (null for none) lets a force computation give up early: CalcStep
    // and CalcForcesRange look at it between blocks of bodies. CalcStep gives
    // up only while it has changed no body (before its first merge), and
    // then says so with CalcStepAbandoned; a given-up force range leaves its
    // records alone. Either way the step can be taken again from the start
    // with the same result.
    void SetAbandonFlag(const std::atomic<bool>* Flag) { Copies.Abandon = Flag; }
    bool CalcStepAbandoned() const { return StepAbandoned; }

    // Scenario generators (Generators.cpp): replace the live list, leave the
    // backup alone. The windows offer up to 65535 bodies; kelvara-cli more.
    void CreateCube(std::int32_t Count, double Spacing, double MassMin, double MassMax, double DiameterMin,
                    double DiameterMax);
    void CreateSpiral(std::int32_t Count, double Impulse, double Spacing, double MassMin, double MassMax,
                      double DiameterMin, double DiameterMax);

private:
    // The step's structure-of-arrays copy of the bodies for the vector code.
    TGravityCopies Copies;
    bool StepAbandoned = false;
    double SofteningLength = 0.0;
};

// A softening length a system takes: not negative, and small enough that its
// square is finite.
inline bool ValidSoftening(double Epsilon)
{
    return Epsilon >= 0.0 && Epsilon <= 1e150;
}

// The n-th pair (a, b) of non-negative integers, counted along anti-diagonals:
// (0,0), (1,0), (0,1), (2,0), (1,1), (0,2), ...
void PairFromIndex(std::int32_t Index, std::int32_t& A, std::int32_t& B);
