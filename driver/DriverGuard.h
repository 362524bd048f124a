// Owns a driver for the length of a command: on every way out it is told to
// terminate, and the command waits until it has released itself, however long
// its last step takes, so that no thread outlives the command. It waits for
// its own driver only: a command may start others that live on.
#pragma once

#include "driver/GSystemThread.h"

#include <chrono>
#include <memory>

class TDriverGuard {
public:
    explicit TDriverGuard(TGSystemThread* Driver) : Driver(Driver) { }
    ~TDriverGuard()
    {
        const std::shared_ptr<const TReleaseLatch> Released = Driver->ReleasedLatch();
        Driver->Terminate();
        while (!Released->Wait(std::chrono::hours(1))) { }
    }
    TDriverGuard(const TDriverGuard&) = delete;
    TDriverGuard& operator=(const TDriverGuard&) = delete;
    TGSystemThread* operator->() const { return Driver; }
    TGSystemThread& operator*() const { return *Driver; }

private:
    TGSystemThread* Driver;
};
