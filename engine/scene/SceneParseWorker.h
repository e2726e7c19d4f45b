#pragma once
// The loader's worker thread: reads and checks scene files off the main
// thread and hands each result back through the MainThreadQueue.

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/scene/SceneDocument.h"

namespace engine {

struct SceneParseJob {
    // Set before the job is submitted; the worker only reads them.
    std::string absolutePath;
    std::string file; // as errors name it
    SceneDocument::Kind kind = SceneDocument::Kind::Scene;

    std::atomic<float> progress{0.0f};
    // Written by the worker before `finished` is set.
    std::shared_ptr<const SceneDocument> document;
    SceneFileError error;
    std::atomic<bool> finished{false};

    // Main thread only: run with the result when it is handed back. The
    // requester clears it when it goes away before that.
    std::function<void(SceneParseJob&)> onParsed;
};

class SceneParseWorker {
public:
    // Progress a job reports once its file is read, and once it is checked.
    static constexpr float READ_PROGRESS = 0.3f;
    static constexpr float CHECKED_PROGRESS = 0.6f;

    SceneParseWorker() = default;
    SceneParseWorker(const SceneParseWorker&) = delete;
    // Waits for the job in hand; jobs not started are dropped.
    ~SceneParseWorker();

    void Submit(std::shared_ptr<SceneParseJob> job);
    // Blocks until `job` is finished and its result has been posted.
    void WaitFor(const SceneParseJob& job);

private:
    void Run();
    // Reads and checks one job's file and posts the result to the main thread.
    static void Process(const std::shared_ptr<SceneParseJob>& job);

    std::mutex mutex;
    std::condition_variable wake;     // new job or stop
    std::condition_variable finished; // a job finished
    std::deque<std::shared_ptr<SceneParseJob>> queue;
    bool stopping = false;
    std::thread thread;
};

} // namespace engine
