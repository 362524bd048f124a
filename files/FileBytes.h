// Whole files in and out, with errors that name the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The content of FileName, at most Limit bytes. Throws std::runtime_error
// naming the file when it cannot be opened or read, or holds more than Limit
// bytes (a device such as /dev/zero included).
std::string ReadFileLimited(const std::string& FileName, std::size_t Limit);

// Replaces the content of FileName by Content, or leaves the file as it was:
// the bytes go to a new file with a short name of its own in the same folder,
// which is flushed to the disk and then renamed over FileName, so any name
// that fits the folder can be saved. A symbolic link is followed, so the file
// it points to is replaced. Throws TFileError (CannotWrite) on failure,
// naming the file and the reason. Reading throws TFileError too.
void WriteFileAtomically(const std::string& FileName, std::string_view Content);
