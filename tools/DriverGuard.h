// Owns a driver for the length of a command: on every way out it is told to
// terminate, and the command waits until it has released itself, so that no
// thread outlives the command.
#pragma once

#include "GSystemThread.h"

#include <chrono>

class TDriverGuard {
public:
    explicit TDriverGuard(TGSystemThread* Driver) : Driver(Driver) {}
    ~TDriverGuard()
    {
        Driver->Terminate();
        TGSystemThread::WaitAllReleased(std::chrono::seconds(30));
    }
    TDriverGuard(const TDriverGuard&) = delete;
    TDriverGuard& operator=(const TDriverGuard&) = delete;
    TGSystemThread* operator->() const { return Driver; }

private:
    TGSystemThread* Driver;
};
