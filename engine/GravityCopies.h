// Structure-of-arrays copies of what the force kernels read and write.
//
// The body records are scattered on the heap and hold far more than the pair
// loop needs; the vector kernels run on these contiguous arrays instead,
// gathered from the live list at the start of a step (or of the force phase)
// and written back after it. The arrays are sized once and grow only when the
// body count grows, so a step allocates nothing. Each array has room for a
// full vector beyond the last body: the kernels may load and store whole
// vectors there.
#pragma once

#include "engine/BodyList.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

class TGravityCopies {
public:
    // Room beyond the last body, at least one vector of the widest unit.
    static constexpr std::int32_t Padding = 16;

    double* PosX = nullptr;
    double* PosY = nullptr;
    double* Mass = nullptr;
    double* Diameter = nullptr;
    double* ForceX = nullptr;
    double* ForceY = nullptr;
    // The forces as they were before a row block of the single-thread step
    // added to them, so that a block with a contact can be undone.
    double* UndoX = nullptr;
    double* UndoY = nullptr;
    // The phased step's touching partner of each body, as an index (-1 for none).
    double* Partner = nullptr;

    // The square of the system's softening length (TGSystem::SetSoftening),
    // added to every pair's squared distance; 0 without softening.
    double SofteningSquared = 0.0;

    // Bodies gathered by the last Gather.
    std::int32_t Count = 0;
    // Set by TGSystem::PrepareStep for the force phase that follows; cleared
    // by the contact pass and by the single-thread step. While set, the force
    // slices read these arrays instead of the records.
    bool Prepared = false;
    // While set (TGSystem::SetAbandonFlag), the force kernels look at it once
    // a block of rows or of range bodies and give up when it is true.
    const std::atomic<bool>* Abandon = nullptr;
    bool Abandoned() const { return Abandon != nullptr && Abandon->load(std::memory_order_relaxed); }

    // Positions, masses and diameters of every body of the list, and its
    // forces if KeepForces, else 0; the padding holds massless points at
    // the origin.
    void Gather(const TBodyList& Objects, bool KeepForces);
    // ForceX and ForceY back into the records.
    void ScatterForces(const TBodyList& Objects) const;

private:
    struct TFree {
        void operator()(double* P) const;
    };
    std::unique_ptr<double[], TFree> Storage;
    std::int32_t Room = 0; // bodies per array, padding excluded

    void Reserve(std::int32_t Bodies);
};
