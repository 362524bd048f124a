#include "files/FileBytes.h"

#include "files/FileError.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string Reason(int Error)
{
    return std::generic_category().message(Error);
}

// Closes the descriptor on every way out.
class TFileDescriptor {
public:
    explicit TFileDescriptor(int Fd) : Fd(Fd) { }
    ~TFileDescriptor()
    {
        if (Fd >= 0)
            ::close(Fd);
    }
    TFileDescriptor(const TFileDescriptor&) = delete;
    TFileDescriptor& operator=(const TFileDescriptor&) = delete;
    int Get() const { return Fd; }
    // Closes now and reports the error, which for some file systems is the
    // first word of a failed write.
    int Close()
    {
        const int Result = ::close(Fd);
        Fd = -1;
        return Result;
    }

private:
    int Fd;
};

// Removes the temporary file unless the rename has taken it over.
class TTemporaryFile {
public:
    TTemporaryFile(int FolderFd, std::string Name) : FolderFd(FolderFd), Path(std::move(Name)) { }
    ~TTemporaryFile()
    {
        if (!Path.empty())
            ::unlinkat(FolderFd, Path.c_str(), 0);
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    const std::string& Name() const { return Path; }
    void Release() { Path.clear(); }

private:
    int FolderFd;
    std::string Path;
};

[[noreturn]] void FailWrite(const std::string& FileName, int Error)
{
    throw TFileError(TFileProblem::CannotWrite, FileName, Reason(Error));
}

[[noreturn]] void FailWrite(const std::string& FileName, const char* Why)
{
    throw TFileError(TFileProblem::CannotWrite, FileName, Why);
}

// Splits a path into its folder and its last component.
std::pair<std::string, std::string> SplitPath(const std::string& Path)
{
    const std::size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return {".", Path};
    return {Slash == 0 ? "/" : Path.substr(0, Slash), Path.substr(Slash + 1)};
}

// Spreads the bits of X over the whole word (the finaliser of splitmix64).
std::uint64_t Mixed(std::uint64_t X)
{
    X = (X ^ (X >> 30)) * 0xbf58476d1ce4e5b9u;
    X = (X ^ (X >> 27)) * 0x94d049bb133111ebu;
    return X ^ (X >> 31);
}

constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr std::uint64_t LetterCount = sizeof Letters - 1;

std::string LettersOf(std::uint64_t Bits, int Count)
{
    std::string Text;
    for (int I = 0; I < Count; ++I, Bits /= LetterCount)
        Text += Letters[Bits % LetterCount];
    return Text;
}

// The start of the temporary files' names for the target BaseName:
// ".kelvara-", eight letters from the target's name, "-". The same for every
// write of that target, so that a later write finds what a killed one left.
std::string TemporaryPrefix(const std::string& BaseName)
{
    std::uint64_t Hash = 0xcbf29ce484222325u; // FNV-1a
    for (const char C : BaseName)
        Hash = (Hash ^ static_cast<unsigned char>(C)) * 0x100000001b3u;
    return ".kelvara-" + LettersOf(Mixed(Hash), 8) + "-";
}

constexpr std::size_t TemporaryLetters = 6;
constexpr std::string_view TemporarySuffix = ".tmp";

// A temporary file of a write still in progress is locked by its writer and
// was written to moments ago; one that is neither was left by a write that
// never finished. The age guards the moment between a writer's create and
// its lock.
constexpr auto StaleAge = std::chrono::seconds(10);

// Removes the temporary files of the target BaseName that no write is using.
void RemoveStaleTemporaries(int FolderFd, const std::string& BaseName)
{
    const int ListFd = ::openat(FolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (ListFd < 0)
        return; // a folder that may be written but not listed keeps them
    DIR* List = ::fdopendir(ListFd);
    if (List == nullptr) {
        ::close(ListFd);
        return;
    }
    const std::string Prefix = TemporaryPrefix(BaseName);
    const std::size_t Length = Prefix.size() + TemporaryLetters + TemporarySuffix.size();
    const auto Now = std::chrono::system_clock::now();
    while (const dirent* Entry = ::readdir(List)) {
        const std::string_view Name(Entry->d_name);
        if (Name.size() != Length || !Name.starts_with(Prefix) || !Name.ends_with(TemporarySuffix))
            continue;
        TFileDescriptor Stale(::openat(FolderFd, Entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat Info;
        if (Stale.Get() < 0 || ::fstat(Stale.Get(), &Info) != 0 || !S_ISREG(Info.st_mode))
            continue;
        const auto Modified = std::chrono::system_clock::time_point(
            std::chrono::duration_cast<std::chrono::system_clock::duration>(
                std::chrono::seconds(Info.st_mtim.tv_sec) + std::chrono::nanoseconds(Info.st_mtim.tv_nsec)));
        if (Now - Modified < StaleAge || ::flock(Stale.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        ::unlinkat(FolderFd, Entry->d_name, 0);
    }
    ::closedir(List);
}

// A new file in the folder under a name of its own (TemporaryPrefix, random
// letters), created with O_EXCL so that it never replaces anything, and
// locked while it is written. The name is the same length for every target;
// the mode 0666 leaves the rest to the umask, as for any new file.
int CreateTemporary(int FolderFd, const std::string& BaseName, std::string& Name)
{
    static std::atomic<std::uint64_t> Counter{0};
    // Different for each call, process and moment, so that a clash is rare;
    // O_EXCL makes a clash harmless.
    const std::uint64_t Seed = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                               (static_cast<std::uint64_t>(::getpid()) << 40);
    const std::string Prefix = TemporaryPrefix(BaseName);
    for (int Attempt = 0;; ++Attempt) {
        Name = Prefix + LettersOf(Mixed(Seed + Counter.fetch_add(1, std::memory_order_relaxed)), TemporaryLetters);
        Name += TemporarySuffix;
        const int Fd = ::openat(FolderFd, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd >= 0) {
            ::flock(Fd, LOCK_EX | LOCK_NB);
            return Fd;
        }
        if (errno != EEXIST || Attempt >= 100)
            return Fd;
    }
}

// The folder of FileName, opened, and the target's name in it; throws the
// write's error when the folder cannot be used or the target is not a
// regular file.
struct TTarget {
    std::string BaseName;
    TFileDescriptor Folder;
    bool Exists = false;
    mode_t Mode = 0;
};

std::unique_ptr<TTarget> OpenTarget(const std::string& FileName)
{
    auto [FolderName, BaseName] = SplitPath(FileName);
    std::unique_ptr<TTarget> Target(new TTarget{
        std::move(BaseName), TFileDescriptor(::open(FolderName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC))});
    // The folder is reached through a descriptor, so that every name below is
    // relative to it: the temporary file's path is never longer than a name.
    if (Target->Folder.Get() < 0)
        FailWrite(FileName, errno);
    struct stat Existing;
    if (::fstatat(Target->Folder.Get(), Target->BaseName.c_str(), &Existing, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(Existing.st_mode))
            FailWrite(FileName, "it is a symbolic link, which is never written through");
        if (S_ISDIR(Existing.st_mode))
            FailWrite(FileName, EISDIR);
        if (!S_ISREG(Existing.st_mode))
            FailWrite(FileName, "it is not a regular file");
        Target->Exists = true;
        Target->Mode = Existing.st_mode;
    }
    return Target;
}

} // namespace

std::string ReadFileLimited(const std::string& FileName, std::size_t Limit)
{
    // O_NONBLOCK: opening a pipe nobody writes to would wait for a writer.
    TFileDescriptor File(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (File.Get() < 0)
        throw TFileError(TFileProblem::CannotOpen, FileName, Reason(errno));
    struct stat Info;
    if (::fstat(File.Get(), &Info) != 0)
        throw TFileError(TFileProblem::CannotRead, FileName, Reason(errno));
    if (S_ISDIR(Info.st_mode))
        throw TFileError(TFileProblem::CannotRead, FileName, Reason(EISDIR));
    if (!S_ISREG(Info.st_mode))
        throw TFileError(TFileProblem::CannotRead, FileName, "not a regular file");
    if (static_cast<std::uint64_t>(Info.st_size) > Limit)
        throw TFileError(TFileProblem::TooLarge, FileName, std::to_string(Limit >> 20));
    std::string Content;
    // The size may change while the file is read; what it says now is the
    // likely length, so one allocation mostly does.
    Content.reserve(static_cast<std::size_t>(Info.st_size) + 1);
    constexpr std::size_t Chunk = 1 << 16;
    for (;;) {
        const std::size_t Old = Content.size();
        // One byte beyond the limit tells a file of exactly Limit bytes from a larger one.
        const std::size_t Want = std::min(Chunk, Limit + 1 - Old);
        Content.resize(Old + Want);
        const ssize_t Got = ::read(File.Get(), Content.data() + Old, Want);
        if (Got < 0) {
            if (errno == EINTR) {
                Content.resize(Old);
                continue;
            }
            throw TFileError(TFileProblem::CannotRead, FileName, Reason(errno));
        }
        Content.resize(Old + static_cast<std::size_t>(Got));
        if (Got == 0)
            return Content;
        if (Content.size() > Limit)
            throw TFileError(TFileProblem::TooLarge, FileName, std::to_string(Limit >> 20));
    }
}

void WriteFileAtomically(const std::string& FileName, std::string_view Content)
{
    const std::unique_ptr<TTarget> Target = OpenTarget(FileName);
    const int FolderFd = Target->Folder.Get();
    RemoveStaleTemporaries(FolderFd, Target->BaseName);

    std::string TempName;
    const int Fd = CreateTemporary(FolderFd, Target->BaseName, TempName);
    if (Fd < 0)
        FailWrite(FileName, errno);
    TFileDescriptor File(Fd);
    TTemporaryFile Temp(FolderFd, TempName);

    // An existing file keeps its permissions.
    if (Target->Exists)
        ::fchmod(File.Get(), Target->Mode & 07777);

    while (!Content.empty()) {
        const ssize_t Written = ::write(File.Get(), Content.data(), Content.size());
        if (Written < 0) {
            if (errno == EINTR)
                continue;
            FailWrite(FileName, errno);
        }
        Content.remove_prefix(static_cast<std::size_t>(Written));
    }
    if (::fsync(File.Get()) != 0)
        FailWrite(FileName, errno);
    if (File.Close() != 0)
        FailWrite(FileName, errno);
    // rename replaces the name, never what a link there points to: a link
    // put in place since OpenTarget looked is replaced, not followed.
    if (::renameat(FolderFd, Temp.Name().c_str(), FolderFd, Target->BaseName.c_str()) != 0)
        FailWrite(FileName, errno);
    Temp.Release();

    // Make the rename itself survive a crash; the new content is complete
    // either way, so a failure here is not worth an error.
    TFileDescriptor Synced(::openat(FolderFd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (Synced.Get() >= 0)
        ::fsync(Synced.Get());
}

void CheckWritable(const std::string& FileName)
{
    const std::unique_ptr<TTarget> Target = OpenTarget(FileName);
    std::string TempName;
    const int Fd = CreateTemporary(Target->Folder.Get(), Target->BaseName, TempName);
    if (Fd < 0)
        FailWrite(FileName, errno);
    TFileDescriptor File(Fd);
    TTemporaryFile Temp(Target->Folder.Get(), TempName);
}
