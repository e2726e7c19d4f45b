// A scene or template file: read and checked, then built into a world and
// taken down again. Whatever the bytes, the result is a document or a located
// error, and a built file leaves nothing behind when destroyed.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzTypes.h"
#include "engine/core/Clock.h"
#include "engine/core/World.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneDocument.h"

using namespace engine;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SetUpFuzzContent();
    static SteppedClock clock;
    static World world(clock);

    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const auto kind : {SceneDocument::Kind::Scene, SceneDocument::Kind::Template}) {
        SceneFileError error;
        auto doc = SceneDocument::Parse(text, "scenes/Fuzz.json", kind, error);
        if (!doc) {
            if (error.what.empty() || error.file != "scenes/Fuzz.json")
                std::abort(); // a refusal always says what is wrong, and in which file
            continue;
        }
        SceneBuildOptions options;
        options.dropGuids = kind == SceneDocument::Kind::Template;
        const bool checked = SceneBuilder::Check(*doc, options, error);
        std::vector<SceneObject*> roots;
        bool built = false;
        {
            World::ActivationBatch batch(world);
            built = SceneBuilder::Build(*doc, world, options, roots, error);
        }
        if (checked != built)
            std::abort(); // checking a file predicts whether it builds
        for (SceneObject* root : roots)
            world.DestroyImmediate(root);
        if (!world.Objects().empty())
            std::abort();
    }
    return 0;
}
