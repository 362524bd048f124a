// The recent path of every body, for orbit trails: a ring of the last
// positions of each body, sampled every StepsPerSample steps, so a trail
// covers the same simulated span whatever the frame rate.
//
// The driver feeds it between steps (AfterStep) and the window reads it
// (TakeCopy) and tells it about bodies it removed or added by hand (Follow),
// all under the driver's StepLock; the recorder holds no lock of its own.
//
// A trail belongs to a body record, not to a list index: merges close gaps in
// the list, and the survivor (the record that stays) keeps its trail while the
// absorbed body's trail goes. A replaced list (reset, open, generate, undo:
// anything that empties the list with FreeAll) drops every trail.
//
// Memory is bounded twice: a body keeps at most SamplesPerBody positions, and
// all bodies together at most SampleBudget, so many bodies get shorter trails.
// Storage is laid out once for the body count it meets; a step allocates only
// when bodies were added by hand since (and Follow was not called).
#pragma once

#include "engine/BodyList.h"

#include <cstddef>
#include <cstdint>
#include <vector>

struct TTrailPoint {
    double X = 0.0; // m
    double Y = 0.0;
};

// What a picture needs of the trails, taken under the lock and drawn after it.
struct TTrailCopy {
    // Each trail oldest first, ending with its body's position at the copy.
    std::vector<TTrailPoint> Points;
    // Trail K is Points[K == 0 ? 0 : Ends[K - 1] .. Ends[K] - 1].
    std::vector<std::int32_t> Ends;
    std::vector<std::int32_t> Colors; // per trail, $00BBGGRR
    // The most samples a trail holds: a sample this old is about to go.
    std::int32_t Capacity = 0;
};

class TTrailRecorder {
public:
    static constexpr std::int32_t SamplesPerBody = 256;
    static constexpr std::int64_t SampleBudget = std::int64_t{1} << 19; // 8 MiB of positions
    static constexpr std::int32_t StepsPerSample = 32;
    // Fewer samples than this per body draw no useful line: no trails then.
    static constexpr std::int32_t MinSamples = 2;

    // Off drops every trail and releases the memory.
    void SetRecording(bool On);
    bool Recording() const { return On; }

    // After every finished step; costs one test while recording is off.
    // Samples are counted from the first step on a new list, so the same run
    // from a reset gives the same trails.
    void AfterStep(const TBodyList& Bodies)
    {
        if (!On)
            return;
        if (Bodies.Refills() != StepsCountedFor) {
            StepsCountedFor = Bodies.Refills();
            StepsSinceSample = 0;
        }
        if (++StepsSinceSample < StepsPerSample)
            return;
        StepsSinceSample = 0;
        Sample(Bodies);
    }
    // Appends every body's position now to its trail.
    void Sample(const TBodyList& Bodies);
    // Matches the trails to Bodies as they are now: trails of bodies that are
    // gone are dropped, bodies that are new start without one. Call it right
    // after deleting or adding a body by hand, before another record can be
    // made at a freed address.
    void Follow(const TBodyList& Bodies);
    // Follows Bodies and copies every trail that has a sample into Copy,
    // reusing its memory.
    void TakeCopy(const TBodyList& Bodies, TTrailCopy& Copy);

    // Samples per body in the current layout (0 before the first sample or
    // when there are too many bodies for MinSamples each).
    std::int32_t Capacity() const { return Cap; }
    // The trail of body Index of the list last followed: its length (0 for
    // an index beyond that list), and its sample Age samples old (0 is the
    // newest, Age below the length).
    std::int32_t Length(std::int32_t Index) const;
    TTrailPoint Point(std::int32_t Index, std::int32_t Age) const;
    // Memory held, in bytes.
    std::size_t Bytes() const;

private:
    void Clear();
    // Storage for Bodies bodies and some to spare; keeps the newest samples of
    // the bodies followed so far (their slots become 0, 1, ...).
    void Layout(std::int32_t Bodies);
    // Gives every body without a slot an empty one.
    void AssignSlots();

    bool On = false;
    std::int32_t StepsSinceSample = 0;
    std::uint64_t StepsCountedFor = 0; // the list (its Refills) the steps are counted on
    std::uint64_t SeenRefills = 0;
    bool LaidOut = false;

    // Slot S holds its ring at Pool[S * Cap .. S * Cap + Cap - 1].
    std::int32_t Cap = 0;
    std::vector<TTrailPoint> Pool;
    std::vector<std::int32_t> Head;   // per slot: where the next sample goes
    std::vector<std::int32_t> Filled; // per slot: samples held
    std::vector<std::int32_t> FreeSlots;

    // The bodies followed last, in list order, and their slots (-1: none yet).
    std::vector<PMasseObjekt> Owners;
    std::vector<std::int32_t> SlotOf;
    // Follow builds the new lists here and swaps them in, allocation-free.
    std::vector<PMasseObjekt> NextOwners;
    std::vector<std::int32_t> NextSlotOf;
};
