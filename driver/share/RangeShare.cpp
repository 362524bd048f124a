/*
 * Splits a step among processes by fixed body ranges and trades the results through gathers that
 * every process enters in the same order. ForceRange sets the cuts, ShareContacts spreads failures
 * and merge partners, MoveRange recuts after merges, and ShareMoves spreads positions and speeds.
 * A pure force evaluation runs ForceRange and then ShareForces. Cuts ties these calls together:
 * each one reads the ranges the previous one left there, so the order matters, and every process
 * must hold the same cuts.
 */
#include "driver/share/RangeShare.h"

#include "driver/share/ShareCuts.h"

#include <stdexcept>
#include <string>

namespace {

constexpr int MovedFields = 4; // position and speed, x and y
constexpr int ForceFields = 2; // force, x and y

} // namespace

// Cuts has one entry more than there are processes, because process K owns the bodies from Cuts[K]
// up to but not including Cuts[K + 1].
TRangeShare::TRangeShare(int Index, int Processes)
    : Index(Index)
    , Processes(Processes)
    , Cuts(static_cast<std::size_t>(Processes) + 1)
    , Counts(static_cast<std::size_t>(Processes))
    , Offsets(static_cast<std::size_t>(Processes))
{
}

TBodyRange TRangeShare::Own() const
{
    return {Cuts[static_cast<std::size_t>(Index)], Cuts[static_cast<std::size_t>(Index) + 1]};
}

// Scales Counts in place from items to elements and derives each process's offset. Counts 3, 2, 2
// with Width 4 become 12, 8, 8 with offsets 0, 12, 20, and 28 is returned. A second call would
// scale again, so callers refill Counts first.
int TRangeShare::Lay(int Width)
{
    int Sum = 0;
    for (std::size_t K = 0; K < Counts.size(); ++K) {
        Counts[K] *= Width;
        Offsets[K] = Sum;
        Sum += Counts[K];
    }
    return Sum;
}

// Adds the gather's wall time, waiting for the others included; a gather that throws adds nothing.
template <typename Fn>
void TRangeShare::Timed(Fn&& Gather)
{
    const auto Begin = std::chrono::steady_clock::now();
    Gather();
    Exchanging += std::chrono::steady_clock::now() - Begin;
}

TBodyRange TRangeShare::ForceRange(std::int32_t Count)
{
    ShareForceCuts(Count, Cuts);
    Merged = false;
    return Own();
}

void TRangeShare::ShareContacts(TGSystem& System, std::exception_ptr Failure)
{
    const TBodyList& Objects = System.Objects;
    const TBodyRange Mine = Own();
    // Flat list of body index and partner index, for own bodies with a partner only; it stays
    // empty after a failure.
    Pairs.clear();
    for (std::int32_t I = Mine.Start; I < Mine.End && !Failure; ++I)
        if (const PMasseObjekt Partner = Objects[I]->MergePartner) {
            Pairs.push_back(I);
            Pairs.push_back(Objects.IndexOf(Partner));
        }
    // A count of -1 tells the others that this force phase failed.
    const int Sending = Failure ? -1 : static_cast<int>(Pairs.size());
    Timed([&] { GatherCounts(Sending, Counts); });
    Bytes += Counts.size() * sizeof(int);
    // Every process sees the same counts, so all of them throw here and none is left waiting in
    // the next gather. The process that failed rethrows its own exception, even if a
    // lower-numbered one failed too.
    for (std::size_t K = 0; K < Counts.size(); ++K)
        if (Counts[K] < 0) {
            Shared = true;
            Here = Failure != nullptr;
            if (Failure)
                std::rethrow_exception(Failure);
            throw std::runtime_error("process " + std::to_string(K) + " failed");
        }

    // Most steps nobody touches anybody: every process knows from the
    // counts, and the second gather is left out.
    const int Total = Lay(1);
    AllPairs.resize(static_cast<std::size_t>(Total));
    if (Total > 0)
        Timed([&] { GatherInts(Pairs, AllPairs, Counts, Offsets); });
    Bytes += static_cast<std::uint64_t>(Total) * sizeof(int);

    // The partners of the others' bodies are their owners' word alone.
    for (std::int32_t I = 0; I < Objects.Count(); ++I)
        if (I < Mine.Start || I >= Mine.End)
            Objects[I]->MergePartner = nullptr;
    // Counts are in ints, two per pair: with counts 2 and 4, process 1's pairs start at elements 2
    // and 4 of AllPairs.
    for (int K = 0; K < Processes; ++K) {
        if (K == Index)
            continue;
        const auto From = static_cast<std::size_t>(Offsets[static_cast<std::size_t>(K)]);
        const auto To = From + static_cast<std::size_t>(Counts[static_cast<std::size_t>(K)]);
        for (std::size_t P = From; P + 1 < To; P += 2) {
            const int Partner = AllPairs[P + 1];
            Objects[AllPairs[P]]->MergePartner = Partner >= 0 ? Objects[Partner] : nullptr;
        }
    }
    // Total is the same everywhere, so all processes recut or none does. Before keeps the list as
    // it stood ahead of the contact pass, for MoveRange to compare with.
    Merged = Total > 0;
    if (Merged)
        Before.assign(Objects.Data(), Objects.Data() + Objects.Count());
}

TBodyRange TRangeShare::MoveRange(const TGSystem& System)
{
    if (Merged)
        CutsAfterContacts(Before, System.Objects, Cuts);
    return Own();
}

void TRangeShare::ShareMoves(TGSystem& System)
{
    const TBodyList& Objects = System.Objects;
    const TBodyRange Mine = Own();
    // Indexed by body over the whole list, so own values already lie where the gather expects this
    // process's segment; the other entries are stale until it returns.
    Moved.resize(static_cast<std::size_t>(Objects.Count()) * MovedFields);
    for (std::int32_t I = Mine.Start; I < Mine.End; ++I) {
        const TMasseObjekt& B = *Objects[I];
        double* To = &Moved[static_cast<std::size_t>(I) * MovedFields];
        To[0] = B.PosX;
        To[1] = B.PosY;
        To[2] = B.SpeedX;
        To[3] = B.SpeedY;
    }
    // Counts still holds the pair counts of ShareContacts, so it is rebuilt from the current cuts,
    // which MoveRange may have changed.
    for (std::size_t K = 0; K < Counts.size(); ++K)
        Counts[K] = Cuts[K + 1] - Cuts[K];
    Lay(MovedFields);
    Timed([&] { GatherDoubles(Moved, Counts, Offsets); });
    Bytes += Moved.size() * sizeof(double);
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        if (I >= Mine.Start && I < Mine.End)
            continue;
        TMasseObjekt& B = *Objects[I];
        const double* From = &Moved[static_cast<std::size_t>(I) * MovedFields];
        B.PosX = From[0];
        B.PosY = From[1];
        B.SpeedX = From[2];
        B.SpeedY = From[3];
    }
}

void TRangeShare::ShareForces(TGSystem& System, std::exception_ptr Failure)
{
    // Throws on a failure in any process, so no forces are gathered then. The cuts are still those
    // of ForceRange, since no MoveRange came between.
    ShareContacts(System, Failure);
    const TBodyList& Objects = System.Objects;
    const TBodyRange Mine = Own();
    Moved.resize(static_cast<std::size_t>(Objects.Count()) * ForceFields);
    for (std::int32_t I = Mine.Start; I < Mine.End; ++I) {
        Moved[static_cast<std::size_t>(I) * ForceFields] = Objects[I]->ForceX;
        Moved[static_cast<std::size_t>(I) * ForceFields + 1] = Objects[I]->ForceY;
    }
    // With cuts 0, 3, 5 the counts are 3 and 2, which Lay turns into 6 and 4 doubles at offsets 0
    // and 6.
    for (std::size_t K = 0; K < Counts.size(); ++K)
        Counts[K] = Cuts[K + 1] - Cuts[K];
    Lay(ForceFields);
    Timed([&] { GatherDoubles(Moved, Counts, Offsets); });
    Bytes += Moved.size() * sizeof(double);
    for (std::int32_t I = 0; I < Objects.Count(); ++I) {
        if (I >= Mine.Start && I < Mine.End)
            continue;
        Objects[I]->ForceX = Moved[static_cast<std::size_t>(I) * ForceFields];
        Objects[I]->ForceY = Moved[static_cast<std::size_t>(I) * ForceFields + 1];
    }
}
