// A claim on a file that only one process at a time may write, such as a
// run's checkpoint: two runs given the same checkpoint would otherwise take
// turns replacing each other's state. The claim is an exclusive lock
// (flock) on a hidden file beside the target, ".kelvara-<letters>.lock"; the
// system releases it with the process, however that ends, so no lock is
// ever left standing.
#pragma once

#include <string>

class TFileLock {
public:
    // Takes the claim on FileName. Throws TFileError (CannotWrite) naming the
    // file when another process holds it, or when the lock file cannot be made.
    explicit TFileLock(const std::string& FileName);
    // Removes the lock file and releases the claim.
    ~TFileLock();
    TFileLock(const TFileLock&) = delete;
    TFileLock& operator=(const TFileLock&) = delete;

    // The lock file's path, for tests.
    static std::string LockPath(const std::string& FileName);

private:
    std::string Path;
    int Fd = -1;
};
