#pragma once
// Work finished on another thread hands its continuation to the main thread
// here; the frame runs what is queued at its start.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    static MainThreadQueue& Get();

    // Any thread.
    void Post(std::function<void()> work);
    // Main thread: runs everything posted so far, in posting order.
    // Returns how many ran.
    size_t RunPending();
    size_t PendingCount() const;

private:
    mutable std::mutex mutex;
    std::vector<std::function<void()>> pending;
    std::vector<std::function<void()>> running;
};

} // namespace engine
