/*
 * One mutex guards the waiting job, both flags and the error, and one condition variable serves
 * both directions: Write and the destructor wake the loop in Main, and Main wakes Wait after each
 * job. The bytes are made and written with the mutex released, so a newer job can replace the
 * waiting one meanwhile.
 */
#include "files/BackgroundWriter.h"

#include "files/FileBytes.h"

#include <exception>
#include <utility>

TBackgroundWriter::~TBackgroundWriter()
{
    if (!Thread.joinable())
        return;
    {
        std::lock_guard Lock(Mutex);
        Ending = true;
    }
    Changed.notify_all();
    Thread.join();
}

void TBackgroundWriter::Write(std::string FileName, std::function<std::string()> MakeBytes)
{
    {
        std::lock_guard Lock(Mutex);
        Waiting = TJob{std::move(FileName), std::move(MakeBytes)};
    }
    Changed.notify_all();
    if (!Thread.joinable())
        Thread = std::thread([this] { Main(); });
}

void TBackgroundWriter::Wait()
{
    std::unique_lock Lock(Mutex);
    Changed.wait(Lock, [this] { return !Waiting && !Busy; });
}

std::optional<std::string> TBackgroundWriter::TakeError()
{
    std::lock_guard Lock(Mutex);
    return std::exchange(Error, std::nullopt);
}

void TBackgroundWriter::Main()
{
    std::unique_lock Lock(Mutex);
    for (;;) {
        Changed.wait(Lock, [this] { return Waiting || Ending; });
        // Waiting is looked at before the thread ends, so a job handed over just before
        // destruction is still written.
        if (!Waiting)
            return;
        TJob Job = std::move(*Waiting);
        Waiting.reset();
        Busy = true;
        Lock.unlock();
        std::optional<std::string> Failure;
        try {
            WriteFileAtomically(Job.FileName, Job.MakeBytes());
        } catch (const std::exception& E) {
            Failure = E.what();
        }
        Job = {};
        Lock.lock();
        Busy = false;
        if (Failure && !Error)
            Error = std::move(Failure);
        Changed.notify_all();
    }
}
