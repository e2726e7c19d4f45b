#pragma once
// A scene or template file opened for authoring: built into a world of its
// own in which nothing comes to life (no creation, enable or frame steps
// run), so editor commands change only what they are meant to; then written
// back with SceneWriter, keeping the file's ids.

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Clock.h"
#include "engine/core/World.h"
#include "engine/scene/SceneDocument.h"
#include "engine/scene/SceneWriter.h"

namespace engine {
class SceneObject;
}

class SceneEdit {
public:
    ~SceneEdit();

    // `file` is relative to the content folder (engine::AssetPaths::Root()).
    // The edit holds a world of its own, and the engine has one world at a
    // time: close one edit before opening the next.
    // Null, and `error` saying what and where, for a file that is refused.
    static std::unique_ptr<SceneEdit> Open(const std::string& file, std::string& error);

    // Runs an editor command on the object at `objectPath` (names from a
    // root, "Miner/Stack Point"):
    // - "Delete Children": destroys every component of the object and its
    //   descendants, last first, leaving the objects and their transforms;
    // - "Delete Child Objects": destroys the object's descendants, objects
    //   and all, and takes the entries that pointed at them out of every
    //   list of references in the scene (the mine zone's `gems`), so a
    //   layout can be cleared and laid again;
    // - "Clear Unused Data": the object's renderer overrides lose the
    //   property blocks nothing uses;
    // - any other name: the reflected method of that name on the first
    //   component of the object that has one (SpawnHolders, RemoveHolders,
    //   SpawnRigElements, SetDampSettings, SpawnGems, ...).
    bool Run(const std::string& objectPath, const std::string& command, std::string& error);

    // Gives every placed component with an empty "guid" a new one, and every
    // component whose guid an earlier one already has a new one; each new
    // guid follows from the file, the object's path, the class and its place,
    // so running the tool twice gives the same file. One line per change.
    std::vector<std::string> AssignGuids();

    // The scene as file text; references that cannot be written are in `problems`.
    std::string Write(std::vector<engine::SceneFileError>& problems) const;

    const std::string& File() const { return file; }
    bool IsTemplate() const { return isTemplate; }
    engine::World& GetWorld() { return *world; }
    engine::Scene& GetScene() { return *scene; }
    engine::SceneObject* Find(const std::string& objectPath) const;

private:
    SceneEdit() = default;

    std::string file;
    bool isTemplate = false;
    std::unique_ptr<engine::SteppedClock> clock;
    std::unique_ptr<engine::World> world;
    engine::Scene* scene = nullptr;
    engine::SceneIds ids;
};

// "scenes/Gameplay.json: /objects/3: what"
std::string ObjectPath(const engine::SceneObject& object);
