#include "driver/PhasePlan.h"

#include "engine/GravityKernels.h"

#include <algorithm>

namespace {

// Moving one body, in pair evaluations: it goes through the body's record,
// not the packed copy (measured on two cores: counted at 4, the move phase of
// 400 bodies stayed on the driver and two threads stepped slower than before).
constexpr std::int64_t MoveWork = 64;

// The thresholds in pair evaluations: on a two-core x86 machine the vector
// kernels evaluate about 1e9 pairs per second and core; a wake-up costs the
// step 5 to 30 microseconds, more on a loaded machine.
bool WorthOffering(std::int64_t Work, bool Asleep, bool WorkersSpin)
{
    // Workers that spin between phases cost one wake-up and then stay awake;
    // the others sleep after every phase, so each phase costs a wake-up.
    const std::int64_t WakeAt = WorkersSpin ? OfferThreshold : WakeThreshold;
    return Work >= OfferThreshold && (!Asleep || Work >= WakeAt);
}

// A part of Span of the Bodies bodies cut into Parts: its own pairs once,
// the pairs with every other body from its side.
std::int64_t PartWork(TCalcPhase Phase, std::int64_t Bodies, std::int64_t Span, std::int64_t Parts)
{
    const std::int64_t Own = Span / Parts;
    if (Phase != TCalcPhase::Forces)
        return Own * MoveWork;
    return Own * (Bodies - Own) + Own * (Own - 1) / 2;
}

} // namespace

std::int32_t PhaseCut(std::int32_t Bodies, std::int32_t Parts, std::int32_t Part)
{
    if (Part >= Parts)
        return Bodies;
    const auto Even = static_cast<std::int32_t>(static_cast<std::int64_t>(Bodies) * Part / Parts);
    return Even / KernelRangeAlignment * KernelRangeAlignment;
}

std::int32_t PlanPhase(const TPlanInput& Input, std::span<const std::uint8_t> WorkerAsleep,
                       std::span<TPlannedRange> Ranges)
{
    const std::int32_t Threads = std::max(Input.Threads, 1);
    const bool Everything = Input.OfferEverything || Input.SplitEverything;
    const std::int32_t Processors = Input.Processors > 0 ? Input.Processors : Threads;
    const auto Asleep = [&](std::int32_t Worker) {
        return static_cast<std::size_t>(Worker - 1) < WorkerAsleep.size() && WorkerAsleep[Worker - 1] != 0;
    };
    const std::int32_t First = Input.First;
    const std::int32_t Span = (Input.Last < 0 ? Input.Bodies : Input.Last) - First;
    const auto Worth = [&](std::int32_t Worker, std::int32_t Parts) {
        return WorthOffering(PartWork(Input.Phase, Input.Bodies, Span, Parts), Asleep(Worker), Input.WorkersSpin);
    };

    // The most ranges whose workers are all worth offering theirs.
    std::int32_t Parts = Everything ? Threads : 1;
    for (std::int32_t Candidate = std::min(Threads, Processors); !Everything && Candidate > 1; --Candidate) {
        bool All = true;
        for (std::int32_t Worker = 1; Worker < Candidate && All; ++Worker)
            All = Worth(Worker, Candidate);
        if (All) {
            Parts = Candidate;
            break;
        }
    }
    for (std::int32_t Part = 0; Part < Parts; ++Part) {
        TPlannedRange& Range = Ranges[static_cast<std::size_t>(Part)];
        Range.Start = First + PhaseCut(Span, Parts, Part);
        Range.End = First + PhaseCut(Span, Parts, Part + 1);
        Range.Worker = Part;
        Range.Offered = Part > 0 && (Input.OfferEverything || Worth(Part, Parts));
    }
    return Parts;
}

std::int32_t CutFine(const TPlanInput& Input, std::int32_t Ranges, std::span<TPlannedRange> Chunks)
{
    const std::int32_t First = Input.First;
    const std::int32_t Span = (Input.Last < 0 ? Input.Bodies : Input.Last) - First;
    const std::int32_t Parts = Ranges * ChunksPerRange;
    std::int32_t Count = 0;
    for (std::int32_t Part = 0; Part < Parts; ++Part) {
        const std::int32_t Start = First + PhaseCut(Span, Parts, Part);
        const std::int32_t End = First + PhaseCut(Span, Parts, Part + 1);
        if (Start == End)
            continue;
        Chunks[static_cast<std::size_t>(Count)].Start = Start;
        Chunks[static_cast<std::size_t>(Count)].End = End;
        ++Count;
    }
    return Count;
}
