/*
 * Opens or creates a file for writing and checks the opened descriptor, not the name, so that what
 * is checked is what the caller gets; the caller must close it.
 */
#include "files/OpenRegularFile.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenRegularFile(const std::string& Path, const std::string& What, int Access)
{
    const auto Fail = [&](const std::string& Why) {
        throw std::runtime_error("cannot write the " + What + " \"" + Path + "\": " + Why);
    };
    // Not blocking: opening a pipe without a reader would wait forever.
    const int Fd = ::open(Path.c_str(), Access | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0666);
    if (Fd < 0)
        Fail(errno == ELOOP   ? "it is a symbolic link"
             : errno == ENXIO ? "it is not a regular file" // a pipe nobody reads, a socket
                              : std::strerror(errno));
    struct stat Info;
    if (::fstat(Fd, &Info) != 0 || !S_ISREG(Info.st_mode)) {
        ::close(Fd);
        Fail("it is not a regular file");
    }
    // The flag served only the open; the other status flags are put back unchanged.
    const int Flags = ::fcntl(Fd, F_GETFL);
    if (Flags < 0 || ::fcntl(Fd, F_SETFL, Flags & ~O_NONBLOCK) < 0) {
        // Saved first, because close may overwrite errno.
        const int Error = errno;
        ::close(Fd);
        Fail(std::strerror(Error));
    }
    return Fd;
}
