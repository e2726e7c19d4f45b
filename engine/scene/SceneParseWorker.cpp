/*
 * Works through parse jobs in the order they were submitted, on one thread that the first Submit
 * starts outside the browser build. Process fills in the job and posts its callback, then Run
 * marks the job finished and wakes WaitFor. The mutex guards the queue and the stop flag; the
 * job's results become visible to a waiter through its atomic flag.
 */
#include "engine/scene/SceneParseWorker.h"

#include <exception>

#include "engine/core/JsonText.h"
#include "engine/core/MainThreadQueue.h"

namespace engine {

SceneParseWorker::~SceneParseWorker()
{
    {
        std::lock_guard lock(mutex);
        stopping = true;
        queue.clear();
    }
    wake.notify_all();
    // The lock is released before the join, because Run needs the mutex to see the stop flag.
    // Without any submitted job there is no thread to join.
    if (thread.joinable())
        thread.join();
}

void SceneParseWorker::Submit(std::shared_ptr<SceneParseJob> job)
{
#ifdef __EMSCRIPTEN__
    // The browser build has no threads: the job is done here, and its result
    // still reaches the main thread queue, so callers see the same order.
    Process(job);
    job->finished.store(true, std::memory_order_release);
    return;
#endif
    {
        std::lock_guard lock(mutex);
        queue.push_back(std::move(job));
        // Tested under the lock, so two callers cannot both start a thread.
        if (!thread.joinable())
            thread = std::thread([this] { Run(); });
    }
    wake.notify_one();
}

void SceneParseWorker::WaitFor(const SceneParseJob& job)
{
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return job.finished.load(std::memory_order_acquire) || stopping; });
}

void SceneParseWorker::Run()
{
    for (;;) {
        std::shared_ptr<SceneParseJob> job;
        {
            std::unique_lock lock(mutex);
            wake.wait(lock, [&] { return stopping || !queue.empty(); });
            if (stopping)
                return;
            job = std::move(queue.front());
            queue.pop_front();
        }

        Process(job);
        {
            // Holding the mutex keeps the flag from changing between WaitFor's test and its sleep,
            // where the notification would be lost.
            std::lock_guard lock(mutex);
            job->finished.store(true, std::memory_order_release);
        }
        finished.notify_all();
    }
}

void SceneParseWorker::Process(const std::shared_ptr<SceneParseJob>& job)
{
    // Nothing may escape the worker thread: that would end the program.
    try {
        std::string text;
        if (ReadTextFile(job->absolutePath, text)) {
            job->progress.store(READ_PROGRESS, std::memory_order_relaxed);
            job->document = SceneDocument::Parse(text, job->file, job->kind, job->error);
            job->progress.store(CHECKED_PROGRESS, std::memory_order_relaxed);
        } else {
            job->error = SceneFileError{job->file, {}, "the file cannot be read"};
        }
    } catch (const std::exception& e) {
        job->document = nullptr;
        job->error = SceneFileError{job->file, {}, std::string("the file cannot be read: ") + e.what()};
    }
    MainThreadQueue::Get().Post([job] {
        if (!job->onParsed)
            return;
        // Moved out and cleared before the call, so the callback runs at most once.
        auto handOver = std::move(job->onParsed);
        job->onParsed = nullptr;
        handOver(*job);
    });
}

} // namespace engine
