// The window's autosave without the window: a session marker that tells the
// next start whether the last session ended cleanly, and the latest copy of
// the system, written as a checkpoint (every number with its bits) on a
// thread of its own.
//
// The marker is a file in the state folder that a running session holds an
// exclusive lock on (flock). The lock goes with the process, however it
// ends, so the next start tells apart "a session is running now" (the lock
// is held) from "the last one ended without EndSession" (the marker is there
// and nobody holds it). Only a session that holds the lock saves: two
// windows open at once do not overwrite each other's autosave.
//
// Use: BeginSession at start; if it says Restorable, read SavePath with
// ReadCheckpoint before the first Save; Save whenever the bodies changed
// (a copy taken under the driver's lock, so the window waits only for the
// copy); EndSession on a normal exit. Destroying the object without
// EndSession leaves both files, as a crash would.
#pragma once

#include "files/BackgroundWriter.h"
#include "files/Checkpoint.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

enum class TLastSession {
    Clean,        // nothing to restore
    Restorable,   // the last session ended without EndSession and left an autosave
    OtherRunning, // another session holds the marker: this one does not autosave
};

class TAutosave {
public:
    // Folder: StateFolder() for the window, a folder of their own for tests.
    explicit TAutosave(std::filesystem::path Folder);
    ~TAutosave();
    TAutosave(const TAutosave&) = delete;
    TAutosave& operator=(const TAutosave&) = delete;

    // Creates the folder and the marker and takes the marker's lock. Throws
    // std::runtime_error naming the file when they cannot be made.
    TLastSession BeginSession();
    // Whether this object holds the session (BeginSession said other than
    // OtherRunning and EndSession has not run).
    bool Active() const { return MarkerFd >= 0; }
    std::filesystem::path SavePath() const { return Folder / "autosave.checkpoint"; }
    std::filesystem::path MarkerPath() const { return Folder / "session.lock"; }

    // Hands a copy of the bodies (and the window's scenario around them)
    // over to be written; returns at once. Does nothing unless Active.
    void Save(std::vector<TMasseObjekt> Bodies, TRunState State, std::optional<TScenarioState> Scenario = std::nullopt);
    // Waits until the last Save is on disk.
    void Wait() { Writer.Wait(); }
    // The first failed write since the last call, if any.
    std::optional<std::string> TakeError() { return Writer.TakeError(); }
    // A normal exit: waits for the writer, removes the autosave, then the
    // marker, and releases the lock.
    void EndSession();

private:
    std::filesystem::path Folder;
    int MarkerFd = -1;
    TBackgroundWriter Writer;
};
