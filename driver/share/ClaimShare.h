// The share of a step (TStepShare) for processes on one machine that map one
// block of memory. Each force evaluation is cut into ranges that the
// processes claim in body order through one counter in the block, so a
// process that the system preempts holds the others up by the one range it
// is computing, not by a fixed share: whoever runs does the work. Whoever
// computed a range leaves its bodies' forces and merge partners in the
// block; every process then reads every body's, runs the same contact pass
// and moves every body itself (a pass over the list, cheap beside the
// forces' pairs). So a step has a single wait, and every process holds the
// bodies of the phased step on one machine, bit for bit: a body's force is
// the same whoever computed its range (PhasePlan.h).
//
// After a process waited for a late range, evaluations are one range each
// for a stretch (NoteLateness): whoever claims it evaluates each pair once
// while the others sleep, which beats sharing on a machine that has fewer
// processors free than there are processes.
//
// A wait spins briefly (less after waits that had to sleep), then sleeps
// on a futex in the block: on a machine with more runnable threads than
// processors a waiting process hands its processor to the one it waits
// for. The results of an evaluation lie in one of ResultSlots slots, so a
// process may run up to ResultSlots evaluations ahead of what the slowest
// one has read before it waits.
#pragma once

#include "driver/PhaseFlag.h"
#include "driver/share/StepShare.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

class TClaimShare : public TStepShare {
public:
    // Ranges of an evaluation per process: one gives the cut of a fixed
    // share each (the fewest pairs evaluated twice); a claim still lets an
    // early process take a late one's range.
    static constexpr int DefaultRangesPerProcess = 1;
    static constexpr int ResultSlots = 4;

    // The bytes of the block for Processes processes and up to Bodies bodies.
    static std::size_t BlockBytes(int Processes, std::int32_t Bodies);

    // Process Index of Processes on Block (BlockBytes(Processes, Bodies)
    // bytes, aligned to 64, zeroed before any process starts). The system
    // never has more than Bodies bodies.
    TClaimShare(void* Block, int Index, int Processes, std::int32_t Bodies,
                int RangesPerProcess = DefaultRangesPerProcess);

    TBodyRange ForceRange(std::int32_t Count) override;
    TBodyRange NextForceRange(const TGSystem& System) override;
    void ShareContacts(TGSystem& System, std::exception_ptr Failure) override;
    TBodyRange MoveRange(const TGSystem& System) override;
    void ShareMoves(TGSystem&) override { }
    void ShareForces(TGSystem& System, std::exception_ptr Failure) override;

    // Time spent waiting for the others' ranges and slots.
    double ExchangeSeconds() const { return std::chrono::duration<double>(Exchanging).count(); }
    // Bytes this process has read from the block (its own ranges included).
    std::uint64_t ExchangedBytes() const { return Bytes; }
    // A force phase failed somewhere, and this process knows it.
    bool FailureShared() const { return Shared; }
    // ... and it failed in this process.
    bool FailedHere() const { return Here; }
    // Ranges of the evaluations so far that this process computed.
    std::uint64_t RangesComputed() const { return Computed; }

protected:
    // After each evaluation's results are read (for a caller that watches
    // the progress of the run).
    virtual void Exchanged() { }

private:
    struct THeader;
    THeader& Head() const;
    double* Forces(std::uint64_t Evaluation) const;
    std::int32_t* Partners(std::uint64_t Evaluation) const;
    std::uint64_t& Done(std::uint64_t Evaluation) const;
    std::uint64_t& Read(int Process) const;

    TBodyRange RangeOf(std::int32_t Claimed) const;
    std::int32_t Claim();
    std::uint64_t OpeningRanges() const;
    void NoteLateness(std::chrono::steady_clock::duration Own, std::chrono::steady_clock::duration Waited);
    std::int32_t ClaimBodies();
    void MarkDone();
    void Publish(const TGSystem& System);
    void Fail();
    template <typename Ready>
    void Wait(Ready&& Condition);
    bool FailedSomewhere() const;

    unsigned char* const Block;
    const int Index;
    const int Processes;
    const std::int32_t Capacity;
    const std::int32_t RangesPerEvaluation;

    std::uint64_t Evaluation = 0; // the current one; the first is 1
    std::int32_t Count = 0;       // bodies of the current evaluation
    std::int32_t Ranges = 0;      // of the current evaluation; 0: not seen open
    std::int32_t Current = -1;    // the range this process computes, -1: none
    std::uint64_t ComputedBefore = 0;
    std::chrono::steady_clock::time_point Began;     // claiming in the current evaluation
    std::chrono::steady_clock::time_point Published; // the last range computed here
    bool Shared = false;
    bool Here = false;
    TSpinBudget Spin;
    std::chrono::steady_clock::duration Exchanging{};
    std::uint64_t Bytes = 0;
    std::uint64_t Computed = 0;
};
