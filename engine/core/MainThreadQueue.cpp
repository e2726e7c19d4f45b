/*
 * Callbacks collect in one shared list under the mutex, then run outside it.
 */
#include "engine/core/MainThreadQueue.h"

namespace engine {

MainThreadQueue& MainThreadQueue::Get()
{
    static MainThreadQueue queue;
    return queue;
}

void MainThreadQueue::Post(std::function<void()> work)
{
    std::lock_guard lock(mutex);
    pending.push_back(std::move(work));
}

size_t MainThreadQueue::RunPending()
{
    {
        std::lock_guard lock(mutex);
        if (pending.empty())
            return 0;
        // Running after the lock is released lets a callback call Post itself; that new work waits
        // for the next RunPending.
        running.swap(pending);
    }
    const size_t n = running.size();
    for (auto& work : running)
        work();
    running.clear();
    return n;
}

size_t MainThreadQueue::PendingCount() const
{
    std::lock_guard lock(mutex);
    return pending.size();
}

} // namespace engine
