// Tells whoever holds it that one driver has released itself. The driver
// deletes itself when its loop has returned, so a caller cannot ask the
// driver; it keeps this latch instead, which the driver shares and opens as
// its very last act.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

class TReleaseLatch {
public:
    void Open()
    {
        std::lock_guard Lock(Mutex);
        Opened = true;
        Changed.notify_all();
    }
    // Returns whether the latch opened within Timeout.
    bool Wait(std::chrono::milliseconds Timeout) const
    {
        std::unique_lock Lock(Mutex);
        return Changed.wait_for(Lock, Timeout, [this] { return Opened; });
    }

private:
    mutable std::mutex Mutex;
    mutable std::condition_variable Changed;
    bool Opened = false;
};
