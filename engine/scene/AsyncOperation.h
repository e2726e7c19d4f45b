#pragma once
// An asynchronous scene load or unload. Its progress goes from 0 to 0.9 while
// the work is prepared (a load's file is read and checked off the main
// thread) and stops at 0.9 while activation is not allowed; once allowed, the
// operation finishes on the main thread at the end of a frame: progress 1,
// done, then the completion event.

#include <atomic>
#include <memory>
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/SceneHandle.h"

namespace engine {

struct SceneParseJob;

class AsyncOperation {
public:
    enum class Kind { Load, Unload };
    static constexpr float READY_PROGRESS = 0.9f;

    AsyncOperation(Kind kind, SceneHandle scene) : kind(kind), scene(scene) {}
    AsyncOperation(const AsyncOperation&) = delete;

    Kind GetKind() const { return kind; }
    SceneHandle Scene() const { return scene; }

    float Progress() const;
    bool IsDone() const { return done; }
    // Activation (a load's objects coming to life, an unload's objects going)
    // waits for this flag; on by default.
    bool AllowSceneActivation() const { return allowActivation; }
    void SetAllowSceneActivation(bool allow) { allowActivation = allow; }
    // Done, and the scene was loaded or unloaded.
    bool Succeeded() const { return done && error.empty(); }
    // Why a done operation failed (it names the file, the place and what is wrong).
    const std::string& Error() const { return error; }

    // Raised once, on the main thread, when the operation is done (failed ones too).
    Event<AsyncOperation&> completed;

private:
    friend class SceneLoader;

    Kind kind;
    SceneHandle scene;
    float progress = 0.0f;
    bool done = false;
    bool allowActivation = true;
    std::string error;
    // While a load's file is being read on the worker, its progress comes from there.
    std::shared_ptr<const SceneParseJob> parsing;
};

} // namespace engine
