#pragma once
// A world with the scene handler (and, when asked, the service registry) as
// persistent singletons, the scenes of tests/game/scenes/data, and the
// handler's two events recorded.

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/scene/SceneLoader.h"
#include "game/core/DependencyBehaviour.h"
#include "game/scenes/SceneHandler.h"
#include "support/WorldFixture.h"

// A consumer in the UI scene that follows the gameplay scene's GameManager.
class GameManagerWatcher : public DependencyBehaviour {
    ENGINE_OBJECT(GameManagerWatcher)
};

class SceneHandlerTest : public WorldTest {
protected:
    enum class Content { NoConfiguration, WithDefinition, GameContent };

    void SetUp() override { Prepare(Content::NoConfiguration, false); }
    void TearDown() override;
    // Points the content at the test data and creates the singletons.
    void Prepare(Content content, bool withRegistry);

    engine::SceneLoader& Loader() { return world.System<engine::SceneLoader>(); }
    engine::SceneHandle LoadNow(const char* name) { return Loader().LoadScene(name); }
    // Steps until `done()` holds, at most `limit` frames; the number stepped.
    int StepUntil(const std::function<bool()>& done, int limit = 20);
    int CountScenes(const std::string& name) const;

    SceneHandler* handler = nullptr;
    std::vector<std::string> started;
    std::vector<std::string> finished;
};
