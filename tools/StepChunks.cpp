/*
 * Sizes the next run of steps from the measured speed, then trims it to the end and to the next
 * checkpoint.
 */
#include "tools/StepChunks.h"

#include <algorithm>
#include <cmath>

std::uint64_t NextChunk(std::uint64_t Done, std::uint64_t Total, std::uint64_t EverySteps, double StepsPerSecond,
                        std::uint64_t Previous)
{
    if (Done >= Total)
        return 0;
    std::uint64_t Chunk = 1;
    const double Wanted = StepsPerSecond * ChunkSeconds;
    if (Wanted >= 2.0) {
        // At 1000 steps a second 50 are wanted, but after a chunk of 5 only 20 are allowed.
        const double Cap = 4.0 * static_cast<double>(std::max<std::uint64_t>(Previous, 1));
        Chunk = static_cast<std::uint64_t>(std::floor(std::min(Wanted, Cap)));
    }
    Chunk = std::min(Chunk, Total - Done);
    if (EverySteps > 0)
        Chunk = std::min(Chunk, EverySteps - Done % EverySteps);
    return Chunk;
}
