// Opening a file to write into it in place (a series that grows, a video),
// where the name may lie in a folder others can write to: never through a
// symbolic link, and only a regular file, so that a planted link or a device
// or pipe of that name is refused instead of written to.
#pragma once

#include <string>

// A descriptor of Path (created when missing, with mode 0666 less the umask)
// opened with Access (O_WRONLY or O_RDWR) and close-on-exec, its content as
// it was. Throws std::runtime_error "cannot write the What "Path": reason".
int OpenRegularFile(const std::string& Path, const std::string& What, int Access);
