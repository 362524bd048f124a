// The share of a step (TStepShare) that one of several processes takes: it
// owns the contiguous range of the bodies that ShareForceCuts gives it, and
// after each phase the processes gather what the others computed. How the
// values travel between the processes (MPI ranks, or threads in a test) is
// the subclass's; every process calls the gathers at the same points in the
// same order.
#pragma once

#include "driver/share/StepShare.h"

#include <chrono>
#include <cstdint>
#include <span>
#include <vector>

class TRangeShare : public TStepShare {
public:
    // Process Index of Processes.
    TRangeShare(int Index, int Processes);

    TBodyRange ForceRange(std::int32_t Count) override;
    void ShareContacts(TGSystem& System, std::exception_ptr Failure) override;
    TBodyRange MoveRange(const TGSystem& System) override;
    void ShareMoves(TGSystem& System) override;
    void ShareForces(TGSystem& System, std::exception_ptr Failure) override;

    // Time spent in the gathers, waiting for the other processes included.
    double ExchangeSeconds() const { return std::chrono::duration<double>(Exchanging).count(); }
    // Bytes this process has gathered from all (its own part included).
    std::uint64_t ExchangedBytes() const { return Bytes; }
    // A force phase failed somewhere, and every process knows it.
    bool FailureShared() const { return Shared; }
    // ... and it failed in this process.
    bool FailedHere() const { return Here; }

protected:
    // Counts[k] := the Value of process k.
    virtual void GatherCounts(int Value, std::span<int> Counts) = 0;
    // All := the Mine of every process k, Counts[k] values at Offsets[k].
    virtual void GatherInts(std::span<const int> Mine, std::span<int> All, std::span<const int> Counts,
                            std::span<const int> Offsets) = 0;
    // Each process has put its Counts[Index] values at Offsets[Index] of
    // Values; afterwards every process's values are there.
    virtual void GatherDoubles(std::span<double> Values, std::span<const int> Counts, std::span<const int> Offsets) = 0;

    const int Index;
    const int Processes;

private:
    TBodyRange Own() const;
    // Counts of items Width values wide, to counts and offsets in values; returns the sum.
    int Lay(int Width);
    template <typename Fn>
    void Timed(Fn&& Gather);

    std::vector<std::int32_t> Cuts;
    std::vector<int> Counts;
    std::vector<int> Offsets;
    std::vector<int> Pairs;           // own bodies that touch another: body, partner
    std::vector<int> AllPairs;        // every process's, process by process
    std::vector<PMasseObjekt> Before; // the list before a contact pass that merges
    std::vector<double> Moved;        // also the forces of ShareForces
    bool Merged = false;
    bool Shared = false;
    bool Here = false;
    std::chrono::steady_clock::duration Exchanging{};
    std::uint64_t Bytes = 0;
};
