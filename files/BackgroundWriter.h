// Writes files atomically on a thread of its own, so that whoever hands the
// bytes over (a stepping run, a window) waits only for making them, never
// for the disk. A file is always whole: WriteFileAtomically replaces it or
// leaves the old one.
//
// One writing thread, started by the first Write. A job handed over while an
// earlier one still waits replaces it (the newer state is the one worth
// keeping); a job being written is finished first. Not for several callers
// at once: one owner calls every member.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

class TBackgroundWriter {
public:
    TBackgroundWriter() = default;
    // Finishes the job in progress and the one waiting, then ends the thread.
    ~TBackgroundWriter();
    TBackgroundWriter(const TBackgroundWriter&) = delete;
    TBackgroundWriter& operator=(const TBackgroundWriter&) = delete;

    // Makes the file's bytes with MakeBytes on the writing thread and
    // replaces FileName by them. Returns at once.
    void Write(std::string FileName, std::function<std::string()> MakeBytes);
    // Waits until every job handed over is done (or dropped for a newer one).
    void Wait();
    // The message of the first failure since the last call, if any.
    std::optional<std::string> TakeError();

private:
    struct TJob {
        std::string FileName;
        std::function<std::string()> MakeBytes;
    };
    void Main();

    std::mutex Mutex;
    std::condition_variable Changed;
    std::optional<TJob> Waiting;
    bool Busy = false;
    bool Ending = false;
    std::optional<std::string> Error;
    std::thread Thread;
};
