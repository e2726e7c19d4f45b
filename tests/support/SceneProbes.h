#pragma once
// Small components and a fixture for the scene file and loader tests. Each
// probe writes its steps into one journal, so a test can check the order in
// which a file's components come to life.

#include <filesystem>
#include <string>
#include <vector>

#include "support/WorldFixture.h"
#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/scene/SceneLoader.h"

std::vector<std::string>& Journal();

class ProbeAsset;

class SceneProbe : public engine::Component {
    ENGINE_OBJECT(SceneProbe)
public:
    std::string guid;
    int count = 0;
    std::string label;
    engine::Ref<engine::SceneObject> target;
    engine::Ref<SceneProbe> peer;
    std::vector<engine::Ref<engine::Component>> peers;
    engine::TemplateOf<SceneProbe> spawn;
    ProbeAsset* asset = nullptr;

    void OnCreate() override { Journal().push_back("create " + label); }
    void OnEnable() override { Journal().push_back("enable " + label); }
    void OnAfterDeserialize() override { Journal().push_back("read " + label); }
};

// Runs before ordinary components.
class EarlyProbe : public engine::Component {
    ENGINE_OBJECT(EarlyProbe)
public:
    void OnCreate() override { Journal().push_back("create early"); }
};

class AbstractProbe : public engine::Component {
    ENGINE_OBJECT(AbstractProbe)
public:
    virtual void Must() = 0;
};

class ProbeAsset : public engine::DataAsset {
    ENGINE_OBJECT(ProbeAsset)
public:
    engine::TemplateOf<SceneProbe> gem;
};

std::filesystem::path SceneDataDir();

class SceneFileTest : public WorldTest {
protected:
    void SetUp() override;
    void TearDown() override;
    engine::SceneLoader& Loader() { return world.System<engine::SceneLoader>(); }
    // Steps frames until `op` is done, at most `limit` of them; the number stepped.
    int StepUntilDone(const engine::AsyncOperation& op, int limit = 10);
};
