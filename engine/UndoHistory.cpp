/*
 * Keeps undo and redo as two stacks of whole-state snapshots. An undo or redo saves the present
 * state, restores the newest snapshot of one stack and pushes the saved state onto the other. Each
 * push and pop adjusts a running byte total, which trimming holds to the budget.
 */
#include "engine/UndoHistory.h"

#include <utility>

namespace {

std::vector<TMasseObjekt> CopyList(const TBodyList& List)
{
    std::vector<TMasseObjekt> Bodies;
    Bodies.reserve(static_cast<std::size_t>(List.Count()));
    for (std::int32_t Index = 0; Index < List.Count(); ++Index) {
        Bodies.push_back(*List[Index]);
        // The pointer would refer to a record of the source list, which a restore frees.
        Bodies.back().MergePartner = nullptr;
    }
    return Bodies;
}

void FillList(TBodyList& List, const std::vector<TMasseObjekt>& Bodies)
{
    List.FreeAll();
    List.Reserve(static_cast<std::int32_t>(Bodies.size()));
    for (const TMasseObjekt& Body : Bodies)
        List.Add(CopyObject(Body));
}

std::size_t ListBytes(const std::vector<TMasseObjekt>& Bodies)
{
    std::size_t Bytes = Bodies.capacity() * sizeof(TMasseObjekt);
    for (const TMasseObjekt& Body : Bodies) {
        // A short name lives inside the string object itself.
        if (Body.Name.capacity() > std::string().capacity())
            Bytes += Body.Name.capacity() + 1;
    }
    return Bytes;
}

} // namespace

TBodySnapshot TakeSnapshot(const TGSystem& System)
{
    TBodySnapshot Snapshot;
    Snapshot.Live = CopyList(System.Objects);
    Snapshot.Backup = CopyList(System.Backup);
    Snapshot.Settings = System.Settings;
    Snapshot.BackupSettings = System.BackupSettings;
    return Snapshot;
}

void RestoreSnapshot(TGSystem& System, const TBodySnapshot& Snapshot)
{
    FillList(System.Objects, Snapshot.Live);
    FillList(System.Backup, Snapshot.Backup);
    System.Settings = Snapshot.Settings;
    System.BackupSettings = Snapshot.BackupSettings;
}

std::size_t SnapshotBytes(const TBodySnapshot& Snapshot)
{
    return ListBytes(Snapshot.Live) + ListBytes(Snapshot.Backup);
}

void TUndoHistory::Record(TBodySnapshot Before)
{
    // Popped one by one so that Held gives up each step's bytes.
    while (!RedoSteps.empty())
        Pop(RedoSteps, false);
    Push(UndoSteps, std::move(Before));
    Trim();
}

bool TUndoHistory::Undo(TGSystem& System, double& ElapsedTime)
{
    return Move(System, ElapsedTime, UndoSteps, RedoSteps);
}

bool TUndoHistory::Redo(TGSystem& System, double& ElapsedTime)
{
    return Move(System, ElapsedTime, RedoSteps, UndoSteps);
}

bool TUndoHistory::Move(TGSystem& System, double& ElapsedTime, std::deque<TStep>& From, std::deque<TStep>& To)
{
    if (From.empty())
        return false;
    // Taken before the restore frees the present bodies; the stored step is popped only after it
    // has been copied back.
    TBodySnapshot Now = TakeSnapshot(System);
    Now.ElapsedTime = ElapsedTime;
    RestoreSnapshot(System, From.back().Snapshot);
    ElapsedTime = From.back().Snapshot.ElapsedTime;
    Pop(From, false);
    Push(To, std::move(Now));
    Trim();
    return true;
}

void TUndoHistory::Push(std::deque<TStep>& Steps, TBodySnapshot Snapshot)
{
    // Measured before the move empties the snapshot, and stored so that Pop subtracts exactly what
    // was added.
    const std::size_t Bytes = SnapshotBytes(Snapshot);
    Steps.push_back({std::move(Snapshot), Bytes});
    Held += Bytes;
}

void TUndoHistory::Pop(std::deque<TStep>& Steps, bool Oldest)
{
    TStep& Step = Oldest ? Steps.front() : Steps.back();
    Held -= Step.Bytes;
    if (Oldest)
        Steps.pop_front();
    else
        Steps.pop_back();
}

void TUndoHistory::Clear()
{
    UndoSteps.clear();
    RedoSteps.clear();
    Held = 0;
}

void TUndoHistory::Trim()
{
    // With a budget of 100, steps of 60 and 50 hold 110, so the older 60 goes. A single step
    // larger than the budget goes too, leaving nothing to undo. In the redo stack the front is the
    // step furthest ahead.
    while (Held > Budget && !UndoSteps.empty())
        Pop(UndoSteps, true);
    while (Held > Budget && !RedoSteps.empty())
        Pop(RedoSteps, true);
}
