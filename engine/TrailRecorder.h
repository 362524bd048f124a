// The recent path of every body, for orbit trails: a ring of the last
// positions of each body, sampled at intervals of simulated time that follow
// the bodies' motion, so a trail covers the same part of an orbit whatever
// the frame rate, the time step or the scale of the system.
//
// The interval comes from the bodies themselves: each body's time scale is
// the time it takes to move by its own distance from the centre of mass (by
// its speed, or from rest by its acceleration); a quarter of the bodies are
// faster. A trail of SamplesPerBody samples then spans about one turn of
// those bodies' orbits, and more of the slower ones'. It is measured again
// at every sample, from at most ScaleBodies bodies spread over the list, so
// a step costs one comparison and a sample little more than the copy.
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
#include <limits>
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
    // Bodies the time scale is measured from, at most.
    static constexpr std::int32_t ScaleBodies = 1024;
    // While the bodies give no time scale (all at rest, no forces), the
    // scale is looked for again after this many steps.
    static constexpr std::int32_t StepsWithoutScale = 32;
    // Fewer samples than this per body draw no useful line: no trails then.
    static constexpr std::int32_t MinSamples = 2;

    // Off drops every trail and releases the memory.
    void SetRecording(bool On);
    bool Recording() const { return On; }

    // After every finished step, which ended at simulated time Elapsed;
    // costs one test while recording is off. The first step on a new list
    // (or after the time went back) samples, and the interval is measured
    // from there, so the same run from a reset gives the same trails.
    void AfterStep(const TBodyList& Bodies, double Elapsed)
    {
        if (!On)
            return;
        if (Bodies.Refills() != StepsCountedFor || Elapsed < LastSampleTime) {
            StepsCountedFor = Bodies.Refills();
            NextSampleTime = -std::numeric_limits<double>::infinity();
        }
        if (Elapsed < NextSampleTime &&
            (NextSampleTime != std::numeric_limits<double>::infinity() || ++StepsSinceSample < StepsWithoutScale))
            return;
        SampleAt(Bodies, Elapsed);
    }
    // Whether AfterStep would take a sample now, so that the caller can
    // bring the bodies up to date first.
    bool Due(const TBodyList& Bodies, double Elapsed) const
    {
        if (!On)
            return false;
        if (Bodies.Refills() != StepsCountedFor || Elapsed < LastSampleTime)
            return true;
        return !(Elapsed < NextSampleTime && (NextSampleTime != std::numeric_limits<double>::infinity() ||
                                              StepsSinceSample + 1 < StepsWithoutScale));
    }
    // The simulated time between two samples of Bodies (SamplesPerBody of
    // them span about one turn of a quarter of the bodies); infinity when
    // no body moves or is pulled relative to the centre of mass. Scratch
    // holds the time scales (ScaleBodies fit without an allocation).
    static double SampleInterval(const TBodyList& Bodies, std::vector<double>& Scratch);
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

    // A sample now, and when the next one is due.
    void SampleAt(const TBodyList& Bodies, double Elapsed);

    bool On = false;
    std::int32_t StepsSinceSample = 0; // counted only while no scale is known
    double LastSampleTime = -std::numeric_limits<double>::infinity();
    double NextSampleTime = -std::numeric_limits<double>::infinity();
    std::uint64_t StepsCountedFor = 0; // the list (its Refills) the steps are counted on
    std::uint64_t SeenRefills = 0;
    bool LaidOut = false;

    // Slot S holds its ring at Pool[S * Cap .. S * Cap + Cap - 1].
    std::int32_t Cap = 0;
    std::vector<TTrailPoint> Pool;
    std::vector<std::int32_t> Head;   // per slot: where the next sample goes
    std::vector<std::int32_t> Filled; // per slot: samples held
    std::vector<std::int32_t> FreeSlots;
    std::vector<double> Scales; // SampleInterval's scratch

    // The bodies followed last, in list order, and their slots (-1: none yet).
    std::vector<PMasseObjekt> Owners;
    std::vector<std::int32_t> SlotOf;
    // Follow builds the new lists here and swaps them in, allocation-free.
    std::vector<PMasseObjekt> NextOwners;
    std::vector<std::int32_t> NextSlotOf;
};
