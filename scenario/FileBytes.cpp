#include "FileBytes.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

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
    explicit TTemporaryFile(std::string Path) : Path(std::move(Path)) {}
    ~TTemporaryFile()
    {
        if (!Path.empty())
            ::unlink(Path.c_str());
    }
    TTemporaryFile(const TTemporaryFile&) = delete;
    TTemporaryFile& operator=(const TTemporaryFile&) = delete;
    const std::string& Name() const { return Path; }
    void Release() { Path.clear(); }

private:
    std::string Path;
};

[[noreturn]] void FailWrite(const std::string& FileName, int Error)
{
    throw std::runtime_error("Cannot write file \"" + FileName + "\": " + Reason(Error));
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

std::string Folder(const std::string& Path)
{
    const std::size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

} // namespace

std::string ReadFileLimited(const std::string& FileName, std::size_t Limit)
{
    TFileDescriptor File(::open(FileName.c_str(), O_RDONLY | O_CLOEXEC));
    if (File.Get() < 0)
        throw std::runtime_error("Cannot open file \"" + FileName + "\": " + Reason(errno));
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
            throw std::runtime_error("Cannot read file \"" + FileName + "\": " + Reason(errno));
        }
        Content.resize(Old + static_cast<std::size_t>(Got));
        if (Got == 0)
            return Content;
        if (Content.size() > Limit)
            throw std::runtime_error("Cannot read file \"" + FileName + "\": larger than " +
                                     std::to_string(Limit >> 20) + " MiB");
    }
}

void WriteFileAtomically(const std::string& FileName, std::string_view Content)
{
    static std::atomic<unsigned> Counter{0};
    const std::string Target = ResolveTarget(FileName);

    // O_EXCL with a name no one else uses; the mode 0666 leaves the rest to
    // the umask, as for any new file. An existing file keeps its permissions.
    std::string TempName;
    int Fd = -1;
    for (int Attempt = 0; Fd < 0; ++Attempt) {
        TempName = Target + ".tmp" + std::to_string(::getpid()) + "-" + std::to_string(Counter++);
        Fd = ::open(TempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Fd < 0 && (errno != EEXIST || Attempt >= 100))
            FailWrite(FileName, errno);
    }
    TFileDescriptor File(Fd);
    TTemporaryFile Temp(TempName);

    struct stat Existing;
    if (::stat(Target.c_str(), &Existing) == 0 && S_ISREG(Existing.st_mode))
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
    if (::rename(Temp.Name().c_str(), Target.c_str()) != 0)
        FailWrite(FileName, errno);
    Temp.Release();

    // Make the rename itself survive a crash; the new content is complete
    // either way, so a failure here is not worth an error.
    TFileDescriptor Dir(::open(Folder(Target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (Dir.Get() >= 0)
        ::fsync(Dir.Get());
}
