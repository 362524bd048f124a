// Whole files in and out, with errors that name the file.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The content of FileName, at most Limit bytes. Throws TFileError naming the
// file when it cannot be opened or read, is not a regular file (a device, a
// pipe or a folder: they may never end or never answer), or holds more than
// Limit bytes; no more than Limit + 1 bytes are ever read.
std::string ReadFileLimited(const std::string& FileName, std::size_t Limit);

// Replaces the content of FileName by Content, or leaves the file as it was:
// the bytes go to a new file with a short name of its own in the same folder,
// which is flushed to the disk and then renamed over FileName, so any name
// that fits the folder can be saved. Only a regular file is ever replaced: a
// symbolic link is refused, not followed (a program run as root in a shared
// folder would otherwise replace whatever the link points to), and so is
// anything else that is not a regular file (a device, a pipe, a folder). A
// temporary file that an earlier write of the same target left behind (the
// process was killed during it) is removed. Throws TFileError (CannotWrite)
// on failure, naming the file and the reason.
void WriteFileAtomically(const std::string& FileName, std::string_view Content);

// Whether WriteFileAtomically(FileName, ...) could write now, as far as can
// be known without writing: the folder exists and takes a new file, and
// FileName is missing or a regular file. Throws the TFileError that the write
// would throw. A run checks its result files with it before its first step.
void CheckWritable(const std::string& FileName);
