#include "engine/TrailRecorder.h"

#include "engine/MasseObjekt.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

template <typename T>
std::size_t CapacityBytes(const std::vector<T>& Items)
{
    return Items.capacity() *
           sizeof(T); // NOLINT(bugprone-sizeof-expression): T may be a pointer, and its size is what a slot holds
}

template <typename T>
void Release(std::vector<T>& Items)
{
    // Swapping with an empty temporary gives the memory back; clear() would keep the capacity.
    std::vector<T>().swap(Items);
}

} // namespace

void TTrailRecorder::SetRecording(bool Value)
{
    if (Value == On)
        return;
    if (!Value) {
        Clear();
        // Released, not only emptied: a switched-off display holds nothing.
        Release(Pool);
        Release(Head);
        Release(Filled);
        Release(FreeSlots);
        Release(Scales);
        Release(Owners);
        Release(SlotOf);
        Release(NextOwners);
        Release(NextSlotOf);
    }
    On = Value;
    // The scales' scratch is there before the first step, so that a step
    // allocates only when the layout grows.
    if (On)
        Scales.reserve(static_cast<std::size_t>(ScaleBodies));
    StepsSinceSample = 0;
    LastSampleTime = -std::numeric_limits<double>::infinity();
    NextSampleTime = -std::numeric_limits<double>::infinity();
}

// Forgets who owns which slot but keeps the vectors' memory. With LaidOut false, the next Follow
// must build a new layout before a slot is used.
void TTrailRecorder::Clear()
{
    Owners.clear();
    SlotOf.clear();
    FreeSlots.clear();
    Cap = 0;
    LaidOut = false;
    // The step count is not touched here: a replaced list is noticed at the
    // next picture or sample, whichever comes first, and that must not move
    // the samples. AfterStep restarts the count itself.
}

void TTrailRecorder::Layout(std::int32_t Bodies)
{
    // Room for a few bodies thrown in later, within the budget: the budget
    // divided by the samples per body leaves some spare slots at any count.
    const std::int64_t Count = std::max<std::int64_t>(Bodies, 1);
    std::int64_t NewCap = std::min<std::int64_t>(SamplesPerBody, SampleBudget / Count);
    if (NewCap < MinSamples)
        NewCap = 0;
    std::int64_t Slots = Bodies + Bodies / 8 + 16;
    if (NewCap > 0)
        Slots = std::max<std::int64_t>(Bodies, std::min(Slots, SampleBudget / NewCap));

    std::vector<TTrailPoint> NewPool(static_cast<std::size_t>(Slots * NewCap));
    std::vector<std::int32_t> NewHead(static_cast<std::size_t>(Slots), 0);
    std::vector<std::int32_t> NewFilled(static_cast<std::size_t>(Slots), 0);
    // The bodies followed so far move to slots 0, 1, ... with their newest samples.
    for (std::size_t I = 0; I < Owners.size(); ++I) {
        const std::int32_t Old = SlotOf[I];
        if (Old >= 0 && Cap > 0 && NewCap > 0) {
            const std::int32_t Keep = std::min<std::int32_t>(Filled[static_cast<std::size_t>(Old)],
                                                             static_cast<std::int32_t>(NewCap));
            for (std::int32_t K = 0; K < Keep; ++K)
                NewPool[I * static_cast<std::size_t>(NewCap) + static_cast<std::size_t>(K)] = Point(
                    static_cast<std::int32_t>(I), Keep - 1 - K);
            NewFilled[I] = Keep;
            NewHead[I] = Keep % static_cast<std::int32_t>(NewCap);
        }
        SlotOf[I] = static_cast<std::int32_t>(I);
    }
    Pool = std::move(NewPool);
    Head = std::move(NewHead);
    Filled = std::move(NewFilled);
    Cap = static_cast<std::int32_t>(NewCap);
    FreeSlots.clear();
    FreeSlots.reserve(static_cast<std::size_t>(Slots));
    for (std::int64_t S = Slots; S-- > static_cast<std::int64_t>(Owners.size());)
        FreeSlots.push_back(static_cast<std::int32_t>(S));
    // Following up to Slots bodies then needs no memory.
    Owners.reserve(static_cast<std::size_t>(Slots));
    SlotOf.reserve(static_cast<std::size_t>(Slots));
    NextOwners.reserve(static_cast<std::size_t>(Slots));
    NextSlotOf.reserve(static_cast<std::size_t>(Slots));
    LaidOut = true;
}

void TTrailRecorder::AssignSlots()
{
    if (!LaidOut) {
        Layout(static_cast<std::int32_t>(Owners.size()));
        return;
    }
    for (std::size_t I = 0; I < Owners.size(); ++I) {
        if (SlotOf[I] >= 0)
            continue;
        if (FreeSlots.empty()) {
            // A new layout gives every owner a slot, including those still at -1, so the loop has
            // nothing left to do.
            Layout(static_cast<std::int32_t>(Owners.size()));
            return;
        }
        const std::int32_t Slot = FreeSlots.back();
        FreeSlots.pop_back();
        // A reused slot still has the counters of its former body; without the reset the new body
        // would inherit that trail.
        Head[static_cast<std::size_t>(Slot)] = 0;
        Filled[static_cast<std::size_t>(Slot)] = 0;
        SlotOf[I] = Slot;
    }
}

void TTrailRecorder::Follow(const TBodyList& Bodies)
{
    if (!On)
        return;
    // Compared before the pointers, since a refilled list may hold new records at old addresses
    // and would then look unchanged.
    if (Bodies.Refills() != SeenRefills) {
        Clear();
        SeenRefills = Bodies.Refills();
    }
    const std::size_t Count = static_cast<std::size_t>(Bodies.Count());
    const PMasseObjekt* Live = Bodies.Data();
    // The common case, an unchanged list, ends here. Only addresses are compared, so owners that
    // have since been deleted are never dereferenced.
    if (Count == Owners.size() && std::equal(Live, Live + Count, Owners.begin())) {
        if (!LaidOut)
            Layout(static_cast<std::int32_t>(Count));
        return;
    }
    // The list keeps its order and gains bodies only at its end, so each
    // body followed before is found at or after the last match; the records
    // skipped on the way are gone. A record not found is a new body.
    NextOwners.clear();
    NextSlotOf.clear();
    NextOwners.reserve(Count);
    NextSlotOf.reserve(Count);
    std::size_t J = 0;
    for (std::size_t I = 0; I < Count; ++I) {
        const PMasseObjekt Body = Live[I];
        // With owners A B C D and a list A C D E, A matches at 0, C at 2 (B's slot is freed), D at
        // 3, and E is not found and gets -1. A miss leaves J in place, so the search for the next
        // body still starts after the last match.
        std::size_t K = J;
        while (K < Owners.size() && Owners[K] != Body)
            ++K;
        if (K == Owners.size()) {
            NextOwners.push_back(Body);
            NextSlotOf.push_back(-1);
            continue;
        }
        for (std::size_t Gone = J; Gone < K; ++Gone)
            if (SlotOf[Gone] >= 0)
                FreeSlots.push_back(SlotOf[Gone]);
        NextOwners.push_back(Body);
        NextSlotOf.push_back(SlotOf[K]);
        J = K + 1;
    }
    for (std::size_t Gone = J; Gone < Owners.size(); ++Gone)
        if (SlotOf[Gone] >= 0)
            FreeSlots.push_back(SlotOf[Gone]);
    // Swapping keeps both pairs of buffers allocated for the next call.
    Owners.swap(NextOwners);
    SlotOf.swap(NextSlotOf);
    AssignSlots();
}

void TTrailRecorder::Sample(const TBodyList& Bodies)
{
    if (!On)
        return;
    Follow(Bodies);
    if (Cap == 0)
        return;
    // After Follow every owner has a slot, so SlotOf holds no -1 here and the cast to an unsigned
    // index is sound.
    for (std::size_t I = 0; I < Owners.size(); ++I) {
        const std::size_t Slot = static_cast<std::size_t>(SlotOf[I]);
        const TMasseObjekt& Body = *Owners[I];
        // Once the ring is full, Head points at the oldest sample, which this overwrites.
        Pool[Slot * static_cast<std::size_t>(Cap) + static_cast<std::size_t>(Head[Slot])] = {Body.PosX, Body.PosY};
        if (++Head[Slot] == Cap)
            Head[Slot] = 0;
        if (Filled[Slot] < Cap)
            ++Filled[Slot];
    }
}

double TTrailRecorder::SampleInterval(const TBodyList& Bodies, std::vector<double>& Scales)
{
    constexpr double Infinity = std::numeric_limits<double>::infinity();
    // The centre of mass and the scales from the same bodies spread over
    // the list: a sample then costs little beyond its copy at any count.
    const std::int32_t Count = Bodies.Count();
    const std::int32_t Stride = std::max(1, (Count + ScaleBodies - 1) / ScaleBodies);
    double Mass = 0.0, MX = 0.0, MY = 0.0;
    for (std::int32_t I = 0; I < Count; I += Stride) {
        const TMasseObjekt& B = *Bodies[I];
        Mass += B.Mass;
        MX += B.Mass * B.PosX;
        MY += B.Mass * B.PosY;
    }
    if (!(Mass > 0.0) || !std::isfinite(MX) || !std::isfinite(MY))
        return Infinity;
    const double CX = MX / Mass;
    const double CY = MY / Mass;

    Scales.clear();
    for (std::int32_t I = 0; I < Count; I += Stride) {
        const TMasseObjekt& B = *Bodies[I];
        const double R = std::hypot(B.PosX - CX, B.PosY - CY);
        const double Speed = std::hypot(B.SpeedX, B.SpeedY);
        const double Force = std::hypot(B.ForceX, B.ForceY);
        double Scale = Infinity;
        if (Speed > 0.0)
            Scale = R / Speed;
        if (Force > 0.0 && B.Mass > 0.0)
            Scale = std::min(Scale, std::sqrt(R * B.Mass / Force));
        if (R > 0.0 && std::isfinite(Scale) && Scale > 0.0)
            Scales.push_back(Scale);
    }
    if (Scales.empty())
        return Infinity;
    const auto Quarter = Scales.begin() + static_cast<std::ptrdiff_t>((Scales.size() - 1) / 4);
    std::nth_element(Scales.begin(), Quarter, Scales.end());
    constexpr double TurnPerSample = 2.0 * 3.14159265358979323846 / SamplesPerBody;
    return TurnPerSample * *Quarter;
}

void TTrailRecorder::SampleAt(const TBodyList& Bodies, double Elapsed)
{
    Sample(Bodies);
    StepsSinceSample = 0;
    LastSampleTime = Elapsed;
    NextSampleTime = Elapsed + SampleInterval(Bodies, Scales);
}

void TTrailRecorder::TakeCopy(const TBodyList& Bodies, TTrailCopy& Copy)
{
    Copy.Points.clear();
    Copy.Ends.clear();
    Copy.Colors.clear();
    Copy.Capacity = 0;
    if (!On)
        return;
    Follow(Bodies);
    Copy.Capacity = Cap;
    if (Cap == 0)
        return;
    // The upper bound: every ring full, plus the current position added to each trail.
    Copy.Points.reserve(Pool.size() + Owners.size());
    Copy.Ends.reserve(Owners.size());
    Copy.Colors.reserve(Owners.size());
    for (std::size_t I = 0; I < Owners.size(); ++I) {
        const std::size_t Slot = static_cast<std::size_t>(SlotOf[I]);
        const std::int32_t Length = Filled[Slot];
        // Bodies without a sample are skipped, so trail K of the copy need not be body K of the
        // list.
        if (Length == 0)
            continue;
        // The ring from its oldest sample: up to the end of the slot, then from its start.
        std::int32_t First = Head[Slot] - Length;
        // With Cap 256, Head 10 and a full ring, First is -246 and becomes 10; Run is then 246,
        // and the second insert takes the 10 samples at the start. If the samples do not wrap, the
        // second insert is empty.
        if (First < 0)
            First += Cap;
        const std::int32_t Run = std::min(Length, Cap - First);
        const auto Ring = Pool.begin() + static_cast<std::ptrdiff_t>(Slot * static_cast<std::size_t>(Cap));
        Copy.Points.insert(Copy.Points.end(), Ring + First, Ring + First + Run);
        Copy.Points.insert(Copy.Points.end(), Ring, Ring + (Length - Run));
        const TMasseObjekt& Body = *Owners[I];
        Copy.Points.push_back({Body.PosX, Body.PosY});
        Copy.Ends.push_back(static_cast<std::int32_t>(Copy.Points.size()));
        Copy.Colors.push_back(Body.Color);
    }
}

std::int32_t TTrailRecorder::Length(std::int32_t Index) const
{
    if (Index < 0 || static_cast<std::size_t>(Index) >= SlotOf.size())
        return 0;
    const std::int32_t Slot = SlotOf[static_cast<std::size_t>(Index)];
    return Slot < 0 || Cap == 0 ? 0 : Filled[static_cast<std::size_t>(Slot)];
}

TTrailPoint TTrailRecorder::Point(std::int32_t Index, std::int32_t Age) const
{
    const std::size_t Slot = static_cast<std::size_t>(SlotOf.at(static_cast<std::size_t>(Index)));
    // Head is one past the newest sample. With Head 0, Cap 256 and Age 0 this gives -1, which
    // wraps to 255.
    std::int32_t At = Head[Slot] - 1 - Age;
    while (At < 0)
        At += Cap;
    return Pool[Slot * static_cast<std::size_t>(Cap) + static_cast<std::size_t>(At)];
}

std::size_t TTrailRecorder::Bytes() const
{
    return CapacityBytes(Pool) + CapacityBytes(Scales) + CapacityBytes(Head) + CapacityBytes(Filled) +
           CapacityBytes(FreeSlots) + CapacityBytes(Owners) + CapacityBytes(SlotOf) + CapacityBytes(NextOwners) +
           CapacityBytes(NextSlotOf);
}
