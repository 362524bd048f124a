// Undo and redo for what a person does to the bodies: each step keeps the
// live list and the backup as they were, as plain copies, so taking a step
// back restores every name, colour and number bit for bit.
//
// The history holds no lock: the caller parks the driver or holds its
// StepLock while a snapshot is taken or restored.
#pragma once

#include "engine/GSystem.h"
#include "engine/MasseObjekt.h"

#include <cstddef>
#include <deque>
#include <vector>

// The live bodies and the backup at one moment, and the simulated time
// then (the driver keeps it; the taker fills it in); MergePartner is always
// nil.
struct TBodySnapshot {
    std::vector<TMasseObjekt> Live;
    std::vector<TMasseObjekt> Backup;
    double ElapsedTime = 0.0;
    // How each list wants to be run (TGSystem::Settings, BackupSettings).
    TScenarioSettings Settings;
    TScenarioSettings BackupSettings;
};

TBodySnapshot TakeSnapshot(const TGSystem& System);
// Replaces both lists of System by fresh copies of the snapshot's bodies,
// and their settings by the snapshot's.
void RestoreSnapshot(TGSystem& System, const TBodySnapshot& Snapshot);
// Memory the snapshot holds: its records and the names that do not fit inline.
std::size_t SnapshotBytes(const TBodySnapshot& Snapshot);

// Enough for several steps back even at the largest generated systems.
inline constexpr std::size_t DefaultUndoBudget = std::size_t{256} << 20;

class TUndoHistory {
public:
    explicit TUndoHistory(std::size_t ByteBudget = DefaultUndoBudget) : Budget(ByteBudget) { }

    // Before is the state just before an action; a new action makes the
    // steps that were undone unreachable, so they are dropped.
    void Record(TBodySnapshot Before);

    bool CanUndo() const { return !UndoSteps.empty(); }
    bool CanRedo() const { return !RedoSteps.empty(); }
    // Each sets System and ElapsedTime to the state one step back or forward
    // and keeps the state it replaced for the opposite direction. False when
    // there is no step.
    bool Undo(TGSystem& System, double& ElapsedTime);
    bool Redo(TGSystem& System, double& ElapsedTime);
    void Clear();

    std::size_t Bytes() const { return Held; }
    std::size_t UndoCount() const { return UndoSteps.size(); }
    std::size_t RedoCount() const { return RedoSteps.size(); }

private:
    struct TStep {
        TBodySnapshot Snapshot;
        std::size_t Bytes = 0;
    };
    bool Move(TGSystem& System, double& ElapsedTime, std::deque<TStep>& From, std::deque<TStep>& To);
    void Push(std::deque<TStep>& Steps, TBodySnapshot Snapshot);
    void Pop(std::deque<TStep>& Steps, bool Oldest);
    // Drops the oldest steps, undo first, until the history fits the budget.
    void Trim();

    std::size_t Budget;
    std::size_t Held = 0;
    std::deque<TStep> UndoSteps; // newest at the back
    std::deque<TStep> RedoSteps; // next redo at the back
};
