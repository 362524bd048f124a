// Checkpoint files: the complete state of a run, every number with its bits,
// so that a run continued from one gives the same bodies as the run that was
// never stopped. kelvara-cli run writes them (--checkpoint) and continues from
// them (--resume); the window's autosave keeps the system in one.
//
// Layout (every integer little-endian, every double its IEEE 754 bits):
//   "KVLRCKPT"   8 bytes
//   u32          format version (CheckpointVersion)
//   u32          0 (kept for flags)
//   u64          length of the whole file, checksum included
//   sections     each: 4-byte tag, u32 section version, u64 content length,
//                then the content
//     "RUN "  v1 u64 steps taken, f64 elapsed simulated time, f64 time step
//             v2 the same, then f64 the adaptive method's largest step; only
//                when one is set apart from the time step
//     "BODY"  v1 u32 count; per body: u32 name length, the name's bytes,
//                i32 colour, then mass, diameter, force x, force y, speed x,
//                speed y, position x, position y as f64
//     "INTG"  v1 for the default step: u32 0 (an empty name), u64 0 (no
//                state), as it carries nothing from one step to the next
//             v2 for any other method: u32 name length, the method's name
//                (IntegratorKind.h), f64 tolerance, u32 count of parts, then
//                each part of its state (MethodStateParts) by name: u32 name
//                length, the name, u64 count, that many f64; no parts for a
//                method that starts afresh
//             (Files before v2 wrote every method as v1: its name, u64
//                count, that many f64, the first the tolerance, the others
//                the parts in order; they are still read.)
//             v3 as v2, for "leapfrog" and "yoshida4", the drift-kick-drift
//                forms; in v1 and v2 those names stand for "leapfrog-kdk"
//                and "yoshida4-kdk", and every other method is written as v2
//     "FRCE"  v1 u32 name length, the forces' name (ForceKind.h), f64 theta;
//                only for forces other than the exact ones, so a run with
//                exact forces writes the same bytes as before there was a
//                choice
//             v2 the same, then f64 the softening length (m); only when it
//                is not 0, so that a reader that would step without it
//                refuses the file
//     "STEP"  v1 u32 name length, the step's name (StepKindName): which of
//                the two ways of the default step wrote the state, which
//                differ in when touching bodies merge; missing in
//                checkpoints written before there was a record of it
//     "SCEN"  v1 the window's scenario beside its bodies (the autosave
//                only): four run settings, each u32 name length, the
//                method's name, f64 time step, f64 time per second, f64
//                tolerance, u32 name length, the forces' name, f64 theta,
//                f64 softening length, f64 largest step (in force, the person's own, what the live bodies carry,
//                what the reset point carries); u32 flags (bit 0: the
//                person's own are in force); the reset point's bodies as in
//                "BODY"
//   u32          CRC-32 of every byte before it
// A reader skips sections whose tag it does not know, so later additions
// that a run can do without need no new format version; a section whose
// content changes gets a new section version, which older readers refuse.
#pragma once

#include "engine/GSystem.h"
#include "engine/RunState.h"
#include "engine/ScenarioSettings.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

inline constexpr std::uint32_t CheckpointVersion = 1;

// "one-thread" or "phased"; empty for Unknown.
std::string_view StepKindName(TStepKind Kind);

// What the simulator's window runs beside the live bodies: the reset point
// and the run settings of both, the settings in force and the person's own.
struct TScenarioState {
    TScenarioSettings InForce;  // complete: every field set
    TScenarioSettings Own;      // complete: what a person chose themselves
    TScenarioSettings Settings; // what the live bodies carry; {} for none
    TScenarioSettings BackupSettings;
    bool OwnInForce = true;
    std::vector<TMasseObjekt> Backup;
};

struct TCheckpoint {
    TRunState State;
    std::unique_ptr<TGSystem> System; // the live list only, no backup
    // The window's scenario; none in a run's checkpoint, nor in an autosave
    // of an older program.
    std::optional<TScenarioState> Scenario;
};

// The file's bytes for the live bodies of System (or for Bodies, a copy
// taken elsewhere) and State, and for the window's autosave its Scenario.
std::string CheckpointBytes(const TGSystem& System, const TRunState& State);
std::string CheckpointBytes(std::span<const TMasseObjekt> Bodies, const TRunState& State,
                            const TScenarioState* Scenario = nullptr);

// Reads the checkpoint FileName. Throws std::runtime_error with a message
// naming the file and the reason when it cannot be read, is truncated,
// damaged, of another format version or not a checkpoint at all. Numbers
// come back with their bits, whatever they are: whether a run can go on
// with them is for the run to say.
TCheckpoint ReadCheckpoint(const std::string& FileName);
// The same for bytes already read; FileName only names them in errors.
TCheckpoint ParseCheckpoint(std::string_view Bytes, const std::string& FileName);
