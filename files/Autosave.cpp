#include "files/Autosave.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TAutosave::TAutosave(std::filesystem::path Folder) : Folder(std::move(Folder)) { }

TAutosave::~TAutosave()
{
    // The writer finishes first, so that what was handed over is on disk
    // for the next start; the lock goes when the descriptor closes.
    Writer.Wait();
    if (MarkerFd >= 0)
        ::close(MarkerFd);
}

TLastSession TAutosave::BeginSession()
{
    if (Active())
        return TLastSession::Clean;
    std::error_code Error;
    std::filesystem::create_directories(Folder, Error);
    if (Error)
        throw std::runtime_error("Cannot create folder \"" + Folder.string() + "\": " + Error.message());
    const std::string Marker = MarkerPath().string();
    // Whether a marker was left behind is known only from the create: a
    // marker made by this call is a clean start.
    bool Existed = false;
    int Fd = ::open(Marker.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (Fd < 0 && errno == EEXIST) {
        Existed = true;
        Fd = ::open(Marker.c_str(), O_RDWR | O_CLOEXEC);
    }
    if (Fd < 0)
        throw std::runtime_error("Cannot open file \"" + Marker + "\": " + std::strerror(errno));
    if (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
        const int Reason = errno;
        ::close(Fd);
        if (Reason == EWOULDBLOCK)
            return TLastSession::OtherRunning;
        throw std::runtime_error("Cannot lock file \"" + Marker + "\": " + std::strerror(Reason));
    }
    MarkerFd = Fd;
    return Existed && std::filesystem::exists(SavePath(), Error) ? TLastSession::Restorable : TLastSession::Clean;
}

void TAutosave::Save(std::vector<TMasseObjekt> Bodies, TRunState State, std::optional<TScenarioState> Scenario)
{
    if (!Active())
        return;
    // The copy moves into the job; the bytes are made on the writer's thread.
    struct TJob {
        std::vector<TMasseObjekt> Bodies;
        TRunState State;
        std::optional<TScenarioState> Scenario;
    };
    auto Job = std::make_shared<TJob>(TJob{std::move(Bodies), std::move(State), std::move(Scenario)});
    Writer.Write(SavePath().string(),
                 [Job] { return CheckpointBytes(Job->Bodies, Job->State, Job->Scenario ? &*Job->Scenario : nullptr); });
}

void TAutosave::EndSession()
{
    if (!Active())
        return;
    Writer.Wait();
    std::error_code Ignored;
    // The autosave before the marker: an end cut short between the two
    // leaves a marker without an autosave, which is a clean start.
    std::filesystem::remove(SavePath(), Ignored);
    std::filesystem::remove(MarkerPath(), Ignored);
    ::close(MarkerFd);
    MarkerFd = -1;
}
