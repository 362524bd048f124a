#include "files/FileBytes.h"

#include "files/FileError.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>

#include <fcntl.h>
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
    explicit TFileDescriptor(int Fd) : Fd(Fd) {}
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
    TTemporaryFile(int FolderFd, std::string Name) : FolderFd(FolderFd), Path(std::move(Name)) {}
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

// The path the rename has to replace: the target of a symbolic link, so that
// saving through a link updates the linked file instead of the link.
std::string ResolveTarget(const std::string& FileName)
{
    struct stat Info;
    if (::lstat(FileName.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode))
        return FileName;
    char* Resolved = ::realpath(FileName.c_str(), nullptr);
    if (Resolved == nullptr)
        return FileName; // a dangling link: replace the link itself
    std::string Target(Resolved);
    std::free(Resolved);
    return Target;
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

// A new file in the folder under a short name of its own, created with O_EXCL
// so that it never replaces anything. The name is the same length for every
// target, so it fits wherever the target's own name does; the mode 0666 leaves
// the rest to the umask, as for any new file.
int CreateTemporary(int FolderFd, std::string& Name)
{
    static constexpr char Letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    constexpr std::uint64_t LetterCount = sizeof Letters - 1;
    static std::atomic<std::uint64_t> Counter{0};
    // Different for each call, process and moment, so that a clash is rare;
    // O_EXCL makes a clash harmless.
    const std::uint64_t Seed =
        static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
        (static_cast<std::uint64_t>(::getpid()) << 40);
    for (int Attempt = 0;; ++Attempt) {
        std::uint64_t Bits = Mixed(Seed + Counter.fetch_add(1, std::memory_order_relaxed));
        Name = ".kelvara-";
        for (int I = 0; I < 8; ++I, Bits /= LetterCount)
            Name += Letters[Bits % LetterCount];
        Name += ".tmp";
        const int Fd = ::openat(FolderFd, Name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd >= 0 || errno != EEXIST || Attempt >= 100)
            return Fd;
    }
}

} // namespace

std::string ReadFileLimited(const std::string& FileName, std::size_t Limit)
{
    TFileDescriptor File(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (File.Get() < 0)
        throw TFileError(TFileProblem::CannotOpen, FileName, Reason(errno));
    std::string Content;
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
    const std::string Target = ResolveTarget(FileName);
    const auto [FolderName, BaseName] = SplitPath(Target);
    // The folder is reached through a descriptor, so that every name below is
    // relative to it: the temporary file's path is never longer than a name.
    TFileDescriptor Folder(::open(FolderName.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (Folder.Get() < 0)
        FailWrite(FileName, errno);

    std::string TempName;
    const int Fd = CreateTemporary(Folder.Get(), TempName);
    if (Fd < 0)
        FailWrite(FileName, errno);
    TFileDescriptor File(Fd);
    TTemporaryFile Temp(Folder.Get(), TempName);

    // An existing file keeps its permissions.
    struct stat Existing;
    if (::fstatat(Folder.Get(), BaseName.c_str(), &Existing, 0) == 0 && S_ISREG(Existing.st_mode))
        ::fchmod(File.Get(), Existing.st_mode & 07777);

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
    if (::renameat(Folder.Get(), Temp.Name().c_str(), Folder.Get(), BaseName.c_str()) != 0)
        FailWrite(FileName, errno);
    Temp.Release();

    // Make the rename itself survive a crash; the new content is complete
    // either way, so a failure here is not worth an error.
    TFileDescriptor Synced(::openat(Folder.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (Synced.Get() >= 0)
        ::fsync(Synced.Get());
}
