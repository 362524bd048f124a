// The window's side of the autosave: once a minute, if the bodies changed
// since the last copy that went to disk, a copy of them goes to the state
// folder (TAutosave writes it on a thread of its own, atomically); a normal
// exit removes it. The next start after an unclean exit finds it and asks
// whether to bring the last session back.
//
// The copy is taken by the function given at construction, which holds the
// driver's lock only for the copy itself, so the window never waits for the
// disk. Unchanged bodies are not written again: a paused window does not
// touch the disk.
#pragma once

#include "files/Autosave.h"
#include "simulator/SessionCopy.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QWidget;

class TSessionAutosave : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds DefaultInterval = std::chrono::minutes(1);

    TSessionAutosave(std::filesystem::path Folder, std::function<TSessionCopy()> Copy,
                     std::chrono::milliseconds Interval = DefaultInterval, QObject* Parent = nullptr);

    // Takes the session. Returns the last session's system when it ended
    // without End and left an autosave; nullptr otherwise, also when another
    // window holds the session (this one then does not autosave). Throws
    // std::runtime_error naming the file when the folder or the autosave
    // cannot be read. The clock waits for Start: the last session's file is
    // not touched while the question whether to bring it back is open.
    std::unique_ptr<TCheckpoint> Begin();
    // Starts the clock (only for a session this window holds).
    void Start();
    // What is there now is safe already (a fresh start): the next autosave
    // waits until the bodies change.
    void MarkSaved();
    // Writes what is there now at once (a restored session, so that the
    // file holds it however soon the next crash comes).
    void SaveNow();
    // The clock's tick: copies, and writes when the copy differs from the
    // last one written.
    void SaveIfChanged();
    // A normal exit: waits for the writer and removes the autosave.
    void End();
    // Waits until what was handed to the writer is on disk.
    void Wait() { Autosave.Wait(); }

    std::filesystem::path SavePath() const { return Autosave.SavePath(); }
    bool Active() const { return Autosave.Active(); }

signals:
    // A write failed; emitted once until a write succeeds again.
    void Failed(const QString& Message);

private:
    TAutosave Autosave;
    std::function<TSessionCopy()> Copy;
    QTimer Clock;
    std::optional<TSessionCopy> Last; // the copy last written or marked safe
    bool FailureShown = false;
};

// The start of a window's session in two halves, so that the simulation can
// wait, parked, for the answer. BeginSession takes the session and returns
// what an unclean end left (an autosave that cannot be read is reported,
// and the start goes on without it). OfferRestore, given that, asks whether
// to bring the last session back and hands it to Restore on yes, which is
// then written at once; then the clock starts. True when the last session
// came back.
std::unique_ptr<TCheckpoint> BeginSession(TSessionAutosave& Autosave);
bool OfferRestore(TSessionAutosave& Autosave, const TCheckpoint* Last, QWidget* Parent,
                  const std::function<void(const TCheckpoint&)>& Restore);
// Both halves at once.
bool BeginSessionOfferingRestore(TSessionAutosave& Autosave, QWidget* Parent,
                                 const std::function<void(const TCheckpoint&)>& Restore);

// The interval of the autosave: KELVARA_AUTOSAVE_SECONDS when it holds a
// number of seconds above 0 (up to a day), else a minute.
std::chrono::milliseconds AutosaveInterval();

// The question after an unclean exit: "Letzte Sitzung wiederherstellen?",
// answered with "Ja" or "Nein". True for yes.
bool AskToRestoreLastSession(QWidget* Parent);
