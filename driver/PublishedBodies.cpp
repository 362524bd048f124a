/*
 * Copies the bodies into per-field arrays and rotates the buffers that hold them. Fill picks a
 * buffer and remembers its index, and Publish makes that index the latest. The mutex guards the
 * indices and reader counts, not the copying, which relies on a buffer being filled having no
 * readers.
 */
#include "driver/PublishedBodies.h"

namespace {

template <typename T>
void Grow(std::vector<T>& Values, std::size_t Count)
{
    if (Values.size() < Count)
        Values.resize(Count);
}

} // namespace

void TPublishedBodies::Take(const TGSystem& System, TRangeRunner& Runner)
{
    Count = System.GetCount();
    const auto N = static_cast<std::size_t>(Count);
    Grow(PosX, N);
    Grow(PosY, N);
    Grow(SpeedX, N);
    Grow(SpeedY, N);
    Grow(ForceX, N);
    Grow(ForceY, N);
    Grow(Mass, N);
    Grow(Diameter, N);
    Grow(Color, N);
    // Never shrunk: a name kept beyond Count keeps its memory for the next copy.
    Grow(Name, N);
    // Every array has its full size by now: a resize inside a range would move storage other
    // ranges are writing to.
    RunRanges(Runner, Count, [&](std::int32_t Begin, std::int32_t End) {
        for (auto I = static_cast<std::size_t>(Begin); I < static_cast<std::size_t>(End); ++I) {
            const TMasseObjekt& Body = *System.GetObject(static_cast<std::int32_t>(I));
            PosX[I] = Body.PosX;
            PosY[I] = Body.PosY;
            SpeedX[I] = Body.SpeedX;
            SpeedY[I] = Body.SpeedY;
            ForceX[I] = Body.ForceX;
            ForceY[I] = Body.ForceY;
            Mass[I] = Body.Mass;
            Diameter[I] = Body.Diameter;
            Color[I] = Body.Color;
            Name[I] = Body.Name; // reuses the string's memory when it is long enough
        }
    });
}

TPublishedBodies& TBodyPublisher::Fill()
{
    std::lock_guard Lock(Mutex);
    // With no readers two buffers alternate: while 0 is the latest, 1 is filled, then 0 again.
    for (std::size_t I = 0; I < Buffers.size(); ++I)
        if (Readers[I] == 0 && !(Any && I == LatestIndex)) {
            Filling = I;
            return *Buffers[I];
        }
    Buffers.push_back(std::make_unique<TPublishedBodies>());
    Readers.push_back(0);
    Filling = Buffers.size() - 1;
    return *Buffers.back();
}

void TBodyPublisher::Publish()
{
    std::lock_guard Lock(Mutex);
    LatestIndex = Filling;
    Any = true;
}

std::shared_ptr<const TPublishedBodies> TBodyPublisher::Latest()
{
    std::lock_guard Lock(Mutex);
    if (!Any)
        return nullptr;
    const std::size_t Index = LatestIndex;
    // Counted under the lock that read LatestIndex, so Fill cannot pick this buffer in between.
    ++Readers[Index];
    // The copy keeps the publisher alive, and with it the buffer.
    return std::shared_ptr<const TPublishedBodies>(
        Buffers[Index].get(), [Owner = shared_from_this(), Index](const TPublishedBodies*) { Owner->Release(Index); });
}

// Not for use between Fill and Publish: the buffer being filled has no readers and would be
// emptied.
void TBodyPublisher::Withdraw()
{
    std::lock_guard Lock(Mutex);
    Any = false;
    for (std::size_t I = 0; I < Buffers.size(); ++I)
        if (Readers[I] == 0)
            *Buffers[I] = TPublishedBodies{};
}

// Runs once per Latest call, when the last copy of that pointer goes, on whichever thread drops
// it.
void TBodyPublisher::Release(std::size_t Index)
{
    std::lock_guard Lock(Mutex);
    --Readers[Index];
}
