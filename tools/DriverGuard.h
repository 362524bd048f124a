// Owns a driver for the length of a command: on every way out it is told to
// terminate, and the command waits until it has released itself, however long
// its last step takes, so that no thread outlives the command.
#pragma once

#include "GSystemThread.h"

#include <chrono>

class TDriverGuard {
public:
    explicit TDriverGuard(TGSystemThread* Driver) : Driver(Driver) {}
    ~TDriverGuard()
    {
        Driver->Terminate();
        while (!TGSystemThread::WaitAllReleased(std::chrono::hours(1))) {
        }
    }
    TDriverGuard(const TDriverGuard&) = delete;
    TDriverGuard& operator=(const TDriverGuard&) = delete;
    TGSystemThread* operator->() const { return Driver; }
    TGSystemThread& operator*() const { return *Driver; }

private:
    TGSystemThread* Driver;
};
