// How many steps a run lets its driver take before it looks up again: often
// enough to notice a stop signal, show progress and keep to the checkpoint
// clock, seldom enough that parking the driver costs nothing measurable.
#pragma once

#include <cstdint>

// Wall-clock length a chunk aims at.
inline constexpr double ChunkSeconds = 0.05;

// The next chunk's step count, at least 1 while steps are left (0 when
// Done == Total): about ChunkSeconds at StepsPerSecond (0 when not yet
// measured: one step, to measure), at most four times Previous so that a
// rate measured on a step too short to time cannot start an hour's chunk,
// and never past Total or the next multiple of EverySteps (0 for none), where
// a checkpoint is due.
std::uint64_t NextChunk(std::uint64_t Done, std::uint64_t Total, std::uint64_t EverySteps, double StepsPerSecond,
                        std::uint64_t Previous);
