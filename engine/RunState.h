// Where a run stands besides its bodies: what a driver gives and takes in one
// call each way (TGSystemThread::RunState, TakeRunState), and what a
// checkpoint and the window's autosave hold.
#pragma once

#include "engine/ForceKind.h"
#include "engine/IntegratorKind.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

// How the default method's steps were taken: the one-thread step merges
// touching bodies inside its pair loop, the phased step (any thread count
// from 1, every MPI run) after the force phase, so the two part ways at the
// first merge. Unknown for checkpoints that do not say.
enum class TStepKind { Unknown, OneThread, Phased };

struct TRunState {
    std::uint64_t Steps = 0;
    double ElapsedTime = 0.0; // s
    // The time step asked for (s); the adaptive method's first and largest,
    // infinity where none was given and it chooses them itself.
    double TimeStep = 0.0;
    TIntegratorKind Method = TIntegratorKind::Euler;
    // The adaptive method's accuracy; the others ignore it.
    double Tolerance = DefaultTolerance;
    // What the method carries into its next step, its parts in the order
    // MethodStateParts names them; empty for the default step and for a
    // method that starts afresh.
    std::vector<double> MethodState;
    // How the forces are evaluated: the tree's forces differ from the exact
    // ones, so a run goes on with the choice it was written with.
    TForceKind Forces = TForceKind::Exact;
    double Theta = DefaultTheta;
    // The softening length of the forces (m), 0 for none.
    double Softening = 0.0;
    // The adaptive method's largest step apart from TimeStep (s), 0 for none.
    double MaxStep = 0.0;
    TStepKind Step = TStepKind::Unknown; // written only when known
};

// One named part of a method's state: Count numbers.
struct TStatePart {
    std::string_view Name;
    std::size_t Count = 0;
};

// The parts of Method's state over Bodies bodies, in order; none for a
// method that carries nothing from one step to the next.
std::vector<TStatePart> MethodStateParts(TIntegratorKind Method, std::size_t Bodies);
