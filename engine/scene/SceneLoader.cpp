/*
 * Runs scene loads and unloads for one world through two queues of pending operations. A load
 * creates its scene at once, has its file parsed on the worker, is checked by OnParsed on the main
 * thread, and is built by OnEndOfFrame once activation is allowed. Unloads wait in their own queue
 * for the same end-of-frame step. Finish closes each operation and calls its listeners, which may
 * call back into the loader, so an entry leaves its queue before Finish runs.
 */
#include "engine/scene/SceneLoader.h"

#include <algorithm>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/BuildSceneList.h"
#include "engine/scene/SceneBuilder.h"

namespace engine {

namespace {
std::string Quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }
} // namespace

SceneLoader::SceneLoader(World& world) : world(world)
{
    // Decided once, from the clock the world has at construction; SetWaitForWorkers can change it
    // later.
    waitForWorkers = dynamic_cast<SteppedClock*>(&world.GetClock()) != nullptr;
}

// The callbacks capture this, and an operation still held by a caller keeps its job alive after
// the loader is gone.
SceneLoader::~SceneLoader()
{
    // Results still on their way to the main thread must find nobody waiting.
    for (PendingLoad& l : loads)
        if (l.job)
            l.job->onParsed = nullptr;
}

SceneLoader& SceneLoader::Get() { return World::Current().System<SceneLoader>(); }

// ---------------------------------------------------------------- requests

const BuildSceneEntry* SceneLoader::FindInBuild(std::string_view name, const char* what) const
{
    const BuildSceneEntry* entry = BuildSceneList::Current().Find(name);
    if (!entry)
        Log::Error("Scene {} cannot be {}: the build's scene list does not contain it", Quoted(name), what);
    return entry;
}

Scene* SceneLoader::CreateLoadingScene(const BuildSceneEntry& entry, int buildIndex)
{
    Scene* scene = world.CreateScene(entry.name, false);
    scene->SetPath(entry.path);
    scene->SetBuildIndex(buildIndex);
    return scene;
}

// The file is read before the scene is created, so an unreadable or malformed file leaves no trace
// in the world. Wrong field values show up only while Activate builds the objects, and then the
// new scene has to be removed again.
SceneHandle SceneLoader::LoadScene(std::string_view name)
{
    const BuildSceneEntry* entry = FindInBuild(name, "loaded");
    if (!entry)
        return {};
    SceneFileError error;
    auto document = SceneDocument::ReadFile(entry->path, SceneDocument::Kind::Scene, error);
    if (!document) {
        Log::Error("Scene {} was not loaded: {}", Quoted(name), error.Message());
        return {};
    }
    Scene* scene = CreateLoadingScene(*entry, BuildSceneList::Current().IndexOf(name));
    if (!Activate(scene, *document, LoadSceneMode::Additive, error)) {
        world.UnloadSceneImmediate(scene);
        Log::Error("Scene {} was not loaded: {}", Quoted(name), error.Message());
        return {};
    }
    return SceneHandle(scene);
}

// The path is resolved here, so the worker receives an absolute path and never resolves one
// itself. A path that cannot be resolved also gives null.
std::shared_ptr<AsyncOperation> SceneLoader::LoadSceneAsync(std::string_view name, LoadSceneMode mode)
{
    const BuildSceneEntry* entry = FindInBuild(name, "loaded");
    if (!entry)
        return nullptr;
    std::string why;
    const std::filesystem::path file = AssetPaths::Resolve(entry->path, why);
    if (file.empty()) {
        Log::Error("Scene {} cannot be loaded: {}", Quoted(name), why);
        return nullptr;
    }
    // Created before the file has been read, so the operation can hand out a handle straight away.
    // If the load fails later, this scene is unloaded again.
    Scene* scene = CreateLoadingScene(*entry, BuildSceneList::Current().IndexOf(name));
    auto op = std::make_shared<AsyncOperation>(AsyncOperation::Kind::Load, SceneHandle(scene));
    auto job = std::make_shared<SceneParseJob>();
    job->absolutePath = file.string();
    job->file = entry->path;
    job->kind = SceneDocument::Kind::Scene;
    // The operation owns the job through op->parsing and the job owns this callback. A strong
    // pointer in it would close the circle, and none of them would be freed while the job is
    // attached.
    std::weak_ptr<AsyncOperation> weak = op;
    job->onParsed = [this, weak](SceneParseJob& parsed) {
        if (auto o = weak.lock())
            OnParsed(o, parsed);
    };
    op->parsing = job;
    // The frame number lets OnPlatformEvents leave out loads requested in the current frame.
    loads.push_back({op, scene, mode, job, nullptr, world.time.frameCount});
    worker.Submit(job);
    return op;
}

std::shared_ptr<AsyncOperation> SceneLoader::UnloadSceneAsync(SceneHandle handle)
{
    Scene* scene = handle.Get();
    if (!scene || !scene->IsValid()) {
        Log::Warning("A scene that is not loaded cannot be unloaded");
        return nullptr;
    }
    const std::string name = Quoted(scene->Name());
    if (scene->IsPersistent()) {
        Log::Warning("The scene of the objects that survive loads cannot be unloaded");
        return nullptr;
    }
    if (!scene->IsLoaded()) {
        Log::Warning("Scene {} is still loading and cannot be unloaded yet", name);
        return nullptr;
    }
    if (IsUnloading(scene)) {
        Log::Warning("Scene {} is already being unloaded", name);
        return nullptr;
    }
    // At least one loaded scene must remain after all queued unloads. With A and B loaded and A
    // already queued, unloading B is refused, because A no longer counts; a scene that is still
    // loading does not count either.
    const auto& order = world.LoadedScenes();
    const bool another = std::any_of(order.begin(), order.end(), [&](const Scene* s) {
        return s != scene && s->IsLoaded() && !IsUnloading(s);
    });
    if (!another) {
        Log::Warning("Scene {} is the only loaded scene and cannot be unloaded", name);
        return nullptr;
    }
    auto op = std::make_shared<AsyncOperation>(AsyncOperation::Kind::Unload, handle);
    // Only queued here. OnEndOfFrame unloads the scene once the operation allows activation.
    unloads.push_back({op, scene});
    return op;
}

// Works only while the unload is still queued. The operation then ends as done with an error text,
// which tells it apart from a completed unload.
bool SceneLoader::CancelUnload(const std::shared_ptr<AsyncOperation>& op)
{
    auto it = std::find_if(unloads.begin(), unloads.end(), [&](const PendingUnload& u) { return u.op == op; });
    if (it == unloads.end())
        return false;
    // Copied now, because erasing the entry invalidates the iterator.
    const std::string name = Quoted(it->scene->Name());
    unloads.erase(it);
    Finish(op, "The unload of scene " + name + " was called off");
    return true;
}

// ---------------------------------------------------------------- scenes

SceneHandle SceneLoader::GetActiveScene() const { return SceneHandle(world.ActiveScene()); }

bool SceneLoader::SetActiveScene(SceneHandle scene) { return world.SetActiveScene(scene.Get()); }

int SceneLoader::SceneCount() const { return static_cast<int>(world.LoadedScenes().size()); }

// An index outside the list, negative ones included, gives an empty handle.
SceneHandle SceneLoader::GetSceneAt(int index) const
{
    const auto& order = world.LoadedScenes();
    if (index < 0 || static_cast<size_t>(index) >= order.size())
        return {};
    return SceneHandle(order[static_cast<size_t>(index)]);
}

std::vector<SceneHandle> SceneLoader::LoadedScenes() const
{
    std::vector<SceneHandle> out;
    for (const Scene* s : world.LoadedScenes())
        out.emplace_back(s);
    return out;
}

SceneHandle SceneLoader::GetSceneByName(std::string_view name) const
{
    for (const Scene* s : world.LoadedScenes())
        if (s->Name() == name)
            return SceneHandle(s);
    return {};
}

bool SceneLoader::IsUnloading(const Scene* scene) const
{
    return std::any_of(unloads.begin(), unloads.end(), [&](const PendingUnload& u) { return u.scene == scene; });
}

// ---------------------------------------------------------------- the frame

void SceneLoader::OnPlatformEvents(World&)
{
    if (!waitForWorkers)
        return;
    // A load requested in frame 10 is waited for from frame 11 on. Entries whose result has
    // already been taken have no job and are passed over.
    std::vector<std::shared_ptr<SceneParseJob>> due;
    for (const PendingLoad& l : loads)
        if (l.job && l.requestFrame < world.time.frameCount)
            due.push_back(l.job);
    if (due.empty())
        return;
    for (const auto& job : due)
        worker.WaitFor(*job);
    // The results were posted after the frame ran its queue; take them now.
    MainThreadQueue::Get().RunPending();
}

// Finds the load by its operation, since positions in the queue shift as other loads end. An
// operation no longer in the queue is ignored.
void SceneLoader::OnParsed(const std::shared_ptr<AsyncOperation>& op, SceneParseJob& job)
{
    auto it = std::find_if(loads.begin(), loads.end(), [&](const PendingLoad& l) { return l.op == op; });
    if (it == loads.end())
        return;
    const size_t index = static_cast<size_t>(it - loads.begin());
    // Both of the loader's links to the job are dropped, yet job is read below, so the caller must
    // hold its own reference during this call.
    it->job.reset();
    op->parsing.reset();
    if (!job.document) {
        FailLoad(index, "Scene " + Quoted(it->scene->Name()) + " was not loaded: " + job.error.Message());
        return;
    }
    // Field values name assets and templates, which only the main thread may
    // load; checking them here means a load that reaches 0.9 will come to
    // life, so a caller holding it (a scene replacement) can still back out.
    SceneFileError error;
    // Reads the field values into scratch instances only; the scene stays empty until Activate.
    if (!SceneBuilder::Check(*job.document, SceneBuildOptions{}, error)) {
        FailLoad(index, "Scene " + Quoted(it->scene->Name()) + " was not loaded: " + error.Message());
        return;
    }
    // A non-null document marks the load as ready for OnEndOfFrame.
    it->document = job.document;
    op->progress = AsyncOperation::READY_PROGRESS;
}

void SceneLoader::OnEndOfFrame(World&)
{
    // Unloads first: when a scene is replaced, the old copy goes before the
    // new one comes to life. Completion callbacks may ask for more work, so
    // each pass looks for the next entry afresh.
    for (PendingUnload& u : unloads)
        u.op->progress = std::max(u.op->progress, AsyncOperation::READY_PROGRESS);
    // An operation with allowActivation off stays queued and does not hold up those behind it.
    // UnloadNow removes all entries of its scene, so each round shortens the queue.
    for (;;) {
        auto it = std::find_if(unloads.begin(), unloads.end(), [](const PendingUnload& u) {
            return u.op->progress >= AsyncOperation::READY_PROGRESS && u.op->allowActivation;
        });
        if (it == unloads.end())
            break;
        Scene* scene = it->scene;
        UnloadNow(scene);
    }

    // Oldest ready load first. One that is still parsing or held back is skipped, so a later
    // request can come to life before it.
    for (;;) {
        auto it = std::find_if(loads.begin(), loads.end(),
                               [](const PendingLoad& l) { return l.document && l.op->allowActivation; });
        if (it == loads.end())
            break;
        // Taken out of the queue before activation, because a single-mode load finishes unload
        // operations on the way and their listeners may start new loads, which would invalidate
        // the iterator.
        PendingLoad load = std::move(*it);
        loads.erase(it);
        SceneFileError error;
        if (!load.scene->IsValid()) {
            Finish(load.op, "Scene " + Quoted(load.scene->Name()) + " was unloaded before it came to life");
            continue;
        }
        if (!Activate(load.scene, *load.document, load.mode, error)) {
            // Composed before the scene is unloaded, since it needs the scene's name. Listeners
            // are told last, when the scene is already gone.
            const std::string message = "Scene " + Quoted(load.scene->Name()) + " was not loaded: " + error.Message();
            Log::Error("{}", message);
            world.UnloadSceneImmediate(load.scene);
            Finish(load.op, message);
            continue;
        }
        Finish(load.op, {});
    }
}

// ---------------------------------------------------------------- work

bool SceneLoader::Activate(Scene* scene, const SceneDocument& document, LoadSceneMode mode, SceneFileError& error)
{
    // The new scene's components come to life together when this returns.
    World::ActivationBatch batch(world);
    std::vector<SceneObject*> roots;
    SceneBuildOptions options;
    options.scene = scene;
    // A failed build has destroyed its own objects, but the empty scene remains, and removing it
    // is left to the caller.
    if (!SceneBuilder::Build(document, world, options, roots, error))
        return false;
    // The old scenes go only once the new one has been read in whole, so a
    // refused file leaves them as they were.
    if (mode == LoadSceneMode::Single) {
        // Gathered first, because unloading changes the list being walked. Scenes still loading
        // are left alone: with A loaded and B loading, a single-mode load of C removes A and keeps
        // B.
        std::vector<Scene*> others;
        for (Scene* s : world.LoadedScenes())
            if (s != scene && s->IsLoaded())
                others.push_back(s);
        // Goes through UnloadNow so that an unload already queued for such a scene ends as
        // successful, even one whose activation was held.
        for (Scene* s : others)
            UnloadNow(s);
    }
    scene->SetLoaded(true);
    // Objects that the new components create without naming a scene belong to
    // the active one; make it the new scene first when it is to be active.
    const Scene* active = world.ActiveScene();
    // An additive load takes over as active scene only when there is no valid, loaded one. In
    // single mode the new scene always does.
    if (mode == LoadSceneMode::Single || !active || !active->IsValid() || !active->IsLoaded())
        world.SetActiveScene(scene);
    return true;
}

// The index must be current. The entry is moved out first, because listeners called by Finish may
// add or remove loads.
void SceneLoader::FailLoad(size_t index, const std::string& message)
{
    PendingLoad load = std::move(loads[index]);
    loads.erase(loads.begin() + static_cast<std::ptrdiff_t>(index));
    Log::Error("{}", message);
    world.UnloadSceneImmediate(load.scene);
    Finish(load.op, message);
}

// Progress becomes 1 and done is set on failure as well; a non-empty error is what marks the
// failure. Listeners are called last, so they see the final state.
void SceneLoader::Finish(const std::shared_ptr<AsyncOperation>& op, std::string error)
{
    op->parsing.reset();
    op->progress = 1.0f;
    op->done = true;
    op->error = std::move(error);
    op->completed.Invoke(*op);
}

// The waiting operations are collected and removed from the queue before the scene goes, and
// finished only afterwards, so their listeners find the scene unloaded and may safely change the
// queue.
void SceneLoader::UnloadNow(Scene* scene)
{
    std::vector<std::shared_ptr<AsyncOperation>> waiting;
    for (auto it = unloads.begin(); it != unloads.end();) {
        if (it->scene == scene) {
            waiting.push_back(it->op);
            it = unloads.erase(it);
        } else {
            ++it;
        }
    }
    world.UnloadSceneImmediate(scene);
    for (const auto& op : waiting)
        Finish(op, {});
}

} // namespace engine
