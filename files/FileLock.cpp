#include "files/FileLock.h"

#include "files/FileError.h"

#include <cerrno>
#include <cstdint>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

std::string TFileLock::LockPath(const std::string& FileName)
{
    const std::size_t Slash = FileName.rfind('/');
    const std::string Folder = Slash == std::string::npos ? std::string() : FileName.substr(0, Slash + 1);
    const std::string Base = Slash == std::string::npos ? FileName : FileName.substr(Slash + 1);
    // The same length for every target, so that it fits wherever the target does.
    std::uint64_t Hash = 0xcbf29ce484222325u; // FNV-1a
    for (const char C : Base)
        Hash = (Hash ^ static_cast<unsigned char>(C)) * 0x100000001b3u;
    static constexpr char Hex[] = "0123456789abcdef";
    std::string Name = ".kelvara-";
    for (int Shift = 60; Shift >= 0; Shift -= 4)
        Name += Hex[(Hash >> Shift) & 0xFu];
    return Folder + Name + ".lock";
}

TFileLock::TFileLock(const std::string& FileName) : Path(LockPath(FileName))
{
    // A holder that ends removes the file after others may have opened it:
    // whoever locks a file that is no longer the one at the path starts again.
    for (int Attempt = 0; Attempt < 100; ++Attempt) {
        Fd = ::open(Path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (Fd < 0)
            throw TFileError(TFileProblem::CannotWrite, FileName,
                             "its lock " + Path + " cannot be made: " + std::generic_category().message(errno));
        if (::flock(Fd, LOCK_EX | LOCK_NB) != 0) {
            const int Error = errno;
            ::close(Fd);
            Fd = -1;
            if (Error == EWOULDBLOCK)
                throw TFileError(TFileProblem::CannotWrite, FileName,
                                 "another run is writing it (it holds the lock " + Path + ")");
            throw TFileError(TFileProblem::CannotWrite, FileName,
                             "its lock " + Path + " cannot be taken: " + std::generic_category().message(Error));
        }
        struct stat Held, AtPath;
        if (::fstat(Fd, &Held) == 0 && ::lstat(Path.c_str(), &AtPath) == 0 && Held.st_dev == AtPath.st_dev &&
            Held.st_ino == AtPath.st_ino)
            return;
        ::close(Fd);
        Fd = -1;
    }
    throw TFileError(TFileProblem::CannotWrite, FileName, "its lock " + Path + " keeps changing");
}

TFileLock::~TFileLock()
{
    if (Fd < 0)
        return;
    // Removed while still held, so that nobody locks a file about to go.
    ::unlink(Path.c_str());
    ::close(Fd);
}
