// Holds the driver's step lock for one scope, so that an exception thrown
// while it is held cannot leave the driver waiting for it forever.
#pragma once

#include "driver/GSystemThread.h"

class TStepLockGuard {
public:
    explicit TStepLockGuard(TGSystemThread* SystemThread) : Thread(SystemThread) { Thread->LockSystem(); }
    ~TStepLockGuard() { Release(); }
    TStepLockGuard(const TStepLockGuard&) = delete;
    TStepLockGuard& operator=(const TStepLockGuard&) = delete;

    // Ends the hold early, before the scope ends.
    void Release()
    {
        if (Thread) {
            Thread->UnlockSystem();
            Thread = nullptr;
        }
    }

private:
    TGSystemThread* Thread;
};
