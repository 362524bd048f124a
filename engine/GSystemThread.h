// The driver: a background thread that steps one TGSystem back to back.
//
// PUBLIC INTERFACE FIXED FOR THE WINDOWS; the implementation (and this
// comment's locking contract) comes with the driver work.
#pragma once

#include "GSystem.h"

#include <cstdint>
#include <memory>
#include <string>

class TGSystemThread {
public:
    // Reads "solsys.xgs" from the current directory, saves the backup and
    // starts the thread (running, or waiting for the first Run). Throws the
    // reader's error and leaves no thread behind when the file cannot be read.
    TGSystemThread(bool CreateSuspended, std::int32_t ThreadCount);
    // Starts from a system built by the caller instead of the default file
    // (command-line tools and tests); takes the backup of it.
    TGSystemThread(bool CreateSuspended, std::int32_t ThreadCount, std::unique_ptr<TGSystem> StartSystem);

    TGSystemThread(const TGSystemThread&) = delete;
    TGSystemThread& operator=(const TGSystemThread&) = delete;

    void Run();
    void Pause(bool Restore, bool ResetTime);
    void SetThreadCount(std::int32_t Value);
    std::int32_t GetThreadCount() const;
    void SetTimeStep(double Value);
    double GetTimeStep() const;
    double GetElapsedTime() const;
    TGSystem* System() const;
    void LockSystem();
    void UnlockSystem();
    // Requests the end of the loop; the driver then releases itself. The
    // caller must not use the pointer afterwards.
    void Terminate();
    // The message of the error that stopped stepping, or empty.
    std::string LastError() const;

private:
    ~TGSystemThread();
};
