/*
 * Checks start-up creation of the persistent singletons, the type queries that find such classes,
 * the loading of configuration assets and the typed local cache. The start-up fixture registers a
 * copy of the game's type module with one extra class that is marked to be skipped, and puts the
 * plain module back afterwards. The configuration fixture points the resource root at an empty
 * temporary folder and clears the configuration cache before and after each test, since both
 * outlive a single test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "engine/core/Paths.h"
#include "engine/core/Resources.h"
#include "engine/core/Scene.h"
#include "engine/core/TypeRegistry.h"
#include "game/audio/SoundManager.h"
#include "game/audio/SoundManagerConfig.h"
#include "game/core/AnalyticsClient.h"
#include "game/core/AnalyticsManager.h"
#include "game/core/ConfigHandler.h"
#include "game/core/EditorSettingsConfig.h"
#include "game/core/Korvo/DependencyManager.h"
#include "game/core/LocalCache.h"
#include "game/core/PersistentBehaviourSetup.h"
#include "game/core/ServiceDependencyBehaviour.h"
#include "game/core/TypeExtensions.h"
#include "game/flow/GameManager.h"
#include "game/mining/UserInput.h"
#include "game/persistence/SaveGameConfig.h"
#include "game/persistence/SaveHandler.h"
#include "game/scenes/SceneHandler.h"
#include "game/scenes/SceneHandlerConfig.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// A persistent class that start-up must leave alone.
class IgnoredSingleton : public PersistentBehaviour<IgnoredSingleton> {
    ENGINE_OBJECT(IgnoredSingleton)
};

// The process id in the path keeps test processes that run at the same time apart. The folder is
// emptied on each call, so files of an earlier test cannot leak in, but a second call with the
// same name also wipes what the first caller wrote.
std::filesystem::path TempDir(const char* name)
{
    auto dir = std::filesystem::temp_directory_path() / ("miner-test-" + std::to_string(::getpid())) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// An ofstream does not create missing folders, so they are made first. The stream is a temporary
// that closes at the end of its statement, which leaves the text on disk before the caller goes
// on.
void WriteFile(const std::filesystem::path& p, const std::string& text)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}

} // namespace

// The creation test relies on this mark: it expects no instance of the class, although the class
// is listed in the game's module.
ENGINE_DEFINE_TYPE(IgnoredSingleton, PersistentBehaviour<IgnoredSingleton>) { t.Mark(IGNORE_PERSISTENCE_ATTRIBUTE); }

class Startup : public WorldTest {
protected:
    void SetUp() override
    {
        // Append the ignored class to the game's module for these tests.
        const TypeModule* game = TypeRegistry::Get().FindModule("Game");
        // Copied by value before the module is registered again, because the pointer leads into
        // the registry and TearDown needs the list without the extra class.
        saved = *game;
        TypeModule with = *game;
        with.types.push_back(&IgnoredSingleton::StaticType());
        TypeRegistry::Get().AddModule(with);
        // A fresh data folder and a reset client let each test start up with nothing left over;
        // the later check for exactly one initialisation depends on that.
        Paths::SetDataDir(TempDir("data"));
        AnalyticsClient::ResetForTests();
    }
    void TearDown() override { TypeRegistry::Get().AddModule(saved); }
    TypeModule saved;
};

TEST_F(Startup, CreatesEverySingletonOnItsOwnObjectInOrder)
{
    PersistentBehaviourSetup::CreatePersistentScripts();
    std::vector<std::string> names;
    for (const auto* o : world.PersistentScene()->RootObjects())
        names.push_back(o->Name());
    // Compared by position, so a class that is added, dropped or moved in the start-up order has
    // to change here too. A skipped class that was created after all would show up as an eighth
    // name.
    EXPECT_EQ(names, (std::vector<std::string>{"-LocalCache", "-SaveHandler", "-SceneHandler", "-SoundManager",
                                               "-UserInput", "-DependencyManager", "-AnalyticsManager"}));
    const auto roots = world.PersistentScene()->RootObjects();
    EXPECT_EQ(LocalCache::Instance(), roots[0]->GetComponent<LocalCache>());
    EXPECT_EQ(&SaveHandler::Instance()->GetObject(), roots[1]);
    EXPECT_NE(SceneHandler::Instance(), nullptr);
    EXPECT_NE(SoundManager::Instance(), nullptr);
    EXPECT_NE(UserInput::Instance(), nullptr);
    EXPECT_NE(Korvo::DependencyManager::Instance(), nullptr);
    // Walks all objects of the world and not just the persistent roots, so an object that start-up
    // placed in an ordinary scene would fail here.
    for (const auto& o : world.Objects())
        EXPECT_TRUE(o->GetScene()->IsPersistent()) << o->Name();
    EXPECT_EQ(IgnoredSingleton::Instance(), nullptr);
    // The registry's own creation step saw no instance: nothing logged, nothing destroyed.
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(AnalyticsClient::InitializeCount(), 1);
    EXPECT_TRUE(std::filesystem::exists(AnalyticsClient::FilePath()));
}

TEST_F(Startup, SingletonsSurviveSceneUnloads)
{
    Scene* first = world.CreateScene("Boot");
    PersistentBehaviourSetup::CreatePersistentScripts();
    // This scene was there while the singletons were made. They must not have been put into it, or
    // unloading it would take some of the seven roots along.
    world.UnloadSceneImmediate(first);
    EXPECT_NE(LocalCache::Instance(), nullptr);
    EXPECT_EQ(world.PersistentScene()->RootObjects().size(), 7u);
}

TEST_F(Startup, MissingCreationOperationCreatesNothing)
{
    // This local hides the fixture member of the same name, which holds the type module. The
    // operation is static, so it is put back right after the call, before the expectations, and
    // later tests find it in place.
    auto saved = PersistentBehaviourSetup::createPersistentInstance;
    PersistentBehaviourSetup::createPersistentInstance = nullptr;
    PersistentBehaviourSetup::CreatePersistentScripts();
    PersistentBehaviourSetup::createPersistentInstance = saved;
    EXPECT_TRUE(world.Objects().empty());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "CreatePersistentInstance - method not found!"));
}

TEST_F(Startup, SecondRegistryDestroysItselfAndTheFirstStays)
{
    PersistentBehaviourSetup::CreatePersistentScripts();
    auto* first = Korvo::DependencyManager::Instance();
    SceneObject* extra = world.CreateObject("extra registry");
    extra->AddComponent<Korvo::DependencyManager>();
    EXPECT_TRUE(log.Contains(LogLevel::Info, "More than one instance of Korvo.DependencyManager has been detected!"));
    // The surplus registry is reported inside AddComponent, but its object is only expected to be
    // gone after a step. The Ref is taken beforehand because it reads false once the object is
    // destroyed, whereas the raw pointer could not be asked.
    Ref<SceneObject> extraRef(extra);
    Step();
    EXPECT_FALSE(extraRef);
    EXPECT_EQ(Korvo::DependencyManager::Instance(), first);

    // Another persistent class placed twice is not checked, and its copy is not the instance.
    SceneObject* dup = world.CreateObject("extra cache");
    dup->AddComponent<LocalCache>();
    // Destroying the copy must not clear the instance that start-up made, so the lookup below
    // still has to find one.
    world.DestroyImmediate(dup);
    EXPECT_NE(LocalCache::Instance(), nullptr);
}

TEST_F(Startup, PersistentClassQueryLeavesOutTheTemplateItself)
{
    const auto found = TypeExtensions::GetSubclassTypesFromAllAssemblies(PersistentBehaviourDefinition(), false);
    // A lower bound: the seven classes that start-up creates must be found, and the fixture's
    // extra class derives from the same template.
    ASSERT_GE(found.size(), 7u);
    EXPECT_EQ(found.front(), &LocalCache::StaticType());
    for (const TypeInfo* t : found)
        EXPECT_NE(t, &PersistentBehaviourDefinition()) << "the query without the class itself lists it";
    const auto withSelf = TypeExtensions::GetSubclassTypesFromAllAssemblies(PersistentBehaviourDefinition(), true);
    // Asking for the class itself as well puts it in front and adds just one entry, so n results
    // become n + 1.
    EXPECT_EQ(withSelf.front(), &PersistentBehaviourDefinition());
    EXPECT_EQ(withSelf.size(), found.size() + 1);
}

TEST(TypeQueries, SimilarTypesFollowInterfaces)
{
    const auto services = TypeExtensions::GetSimilarTypesFromAllAssemblies(Korvo::IDependencyService::StaticType());
    ASSERT_FALSE(services.empty());
    EXPECT_EQ(services.front(), &Korvo::IDependencyService::StaticType());
    EXPECT_NE(std::find(services.begin(), services.end(), &GameManager::StaticType()), services.end());
    // Both checks compare with the definition of a template and not with one instantiation of it,
    // so GameManager matches the service template whatever argument it was given there.
    EXPECT_TRUE(TypeExtensions::IsSubclassOfRawGeneric(GameManager::StaticType(), GameServiceDependencyBehaviourDefinition()));
    EXPECT_FALSE(TypeExtensions::IsSubclassOfRawGeneric(GameManager::StaticType(), PersistentBehaviourDefinition()));
}

// The walk in place must list what CollectFields lists, in its order: the
// class's own fields of any access, then the bases' public and protected ones.
TEST(TypeQueries, FieldsWalkedInPlaceAreTheCollectedOnes)
{
    // Builds field records by hand, which gives the test a known chain of classes without
    // registering any type.
    const auto field = [](const char* name, Access access, uint32_t flags) {
        FieldInfo f;
        f.name = name;
        f.access = access;
        f.flags = flags;
        return f;
    };
    TypeInfo root, middle, leaf;
    root.fields = {field("rootPublic", Access::Public, FIELD_DEPENDENCY),
                   field("rootPrivate", Access::Private, FIELD_DEPENDENCY),
                   field("rootOther", Access::Public, FIELD_AUTHORED)};
    // The chain runs from leaf over middle to root. Each level has a private dependency field,
    // which may be listed only when the walk starts at that very level.
    middle.base = &root;
    middle.fields = {field("middleProtected", Access::Protected, FIELD_DEPENDENCY | FIELD_AUTHORED),
                     field("middlePrivate", Access::Private, FIELD_DEPENDENCY)};
    leaf.base = &middle;
    leaf.fields = {field("leafPrivate", Access::Private, FIELD_DEPENDENCY), field("leafPublic", Access::Public, 0)};

    // Three starting classes times three masks. The combined mask checks that both functions agree
    // on how several flags are matched, whatever that rule is. The vectors hold addresses, so both
    // must hand out the same records and not equal copies.
    for (const TypeInfo* type : {&leaf, &middle, &root})
        for (const uint32_t flags : {uint32_t{FIELD_DEPENDENCY}, uint32_t{FIELD_AUTHORED},
                                     uint32_t{FIELD_DEPENDENCY | FIELD_AUTHORED}}) {
            std::vector<const FieldInfo*> walked;
            TypeExtensions::ForEachCollectedField(*type, flags, [&](const FieldInfo& f) { walked.push_back(&f); });
            EXPECT_EQ(walked, type->CollectFields(flags)) << "flags " << flags;
        }
    std::vector<std::string> names;
    TypeExtensions::ForEachCollectedField(leaf, FIELD_DEPENDENCY, [&](const FieldInfo& f) { names.push_back(f.name); });
    // From leaf, leafPrivate counts as the class's own and leafPublic lacks the flag. Of the
    // bases, middleProtected and rootPublic pass, middlePrivate and rootPrivate fail on access,
    // and rootOther fails on its flag.
    EXPECT_EQ(names, (std::vector<std::string>{"leafPrivate", "middleProtected", "rootPublic"}));
}

class Configs : public WorldTest {
protected:
    void SetUp() override
    {
        root = TempDir("resources");
        Resources::SetRoot(root);
        ConfigHandler::ClearCache();
    }
    void TearDown() override
    {
        // Puts the root back on the shipped assets. The cache has to go as well, or later tests
        // would be handed configurations that came from the temporary folder.
        Resources::SetRoot(std::filesystem::path(MINER_ASSETS_DIR) / "resources");
        ConfigHandler::ClearCache();
    }
    std::filesystem::path root;
};

TEST_F(Configs, FetchLoadsOnceAndCaches)
{
    WriteFile(root / "Configurations/Editor.json",
              R"({"class": "EditorSettingsConfig", "fields": {"enableQuickDeployBtn": false}})");
    EditorSettingsConfig* a = EditorSettingsConfig::FetchMe();
    ASSERT_NE(a, nullptr);
    EXPECT_FALSE(a->enableQuickDeployBtn);
    // The JSON above does not mention this field, so the value is the default of the class.
    EXPECT_TRUE(a->enableOpenConfigBrowserBtn);
    // The three ways of asking share one cache: FetchMe filled it, and the template and run-time
    // type forms must return the same pointer even with the file gone.
    std::filesystem::remove(root / "Configurations/Editor.json");
    EXPECT_EQ(ConfigHandler::FetchConfig<EditorSettingsConfig>(), a) << "the second fetch does not read the folder";
    EXPECT_EQ(ConfigHandler::FetchConfigWithType(EditorSettingsConfig::StaticType()), a);
}

TEST_F(Configs, MissingConfigurationIsLoggedEveryTime)
{
    EXPECT_EQ(ConfigHandler::FetchConfig<EditorSettingsConfig>(), nullptr);
    EXPECT_EQ(ConfigHandler::FetchConfig<EditorSettingsConfig>(), nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, "Could not load configuration of type `EditorSettingsConfig`"), 2);
    // A failed fetch must leave no entry behind. A cached null would make the second call silent,
    // and the error count above would be 1 instead of 2.
    EXPECT_EQ(ConfigHandler::CachedCount(), 0u);
    EXPECT_EQ(ConfigHandler::FetchConfigWithType(GameManager::StaticType()), nullptr) << "not a configuration class";
}

TEST_F(Configs, SeveralAssetsOfAClassUseTheFirst)
{
    WriteFile(root / "Configurations/A.json", R"({"class": "EditorSettingsConfig", "fields": {"enableQuickDeployBtn": false}})");
    WriteFile(root / "Configurations/B.json", R"({"class": "EditorSettingsConfig"})");
    EditorSettingsConfig* c = ConfigHandler::FetchConfig<EditorSettingsConfig>();
    ASSERT_NE(c, nullptr);
    // An asset is named after its file, so the name tells which of the two was taken.
    EXPECT_EQ(c->Name(), "A");
    EXPECT_TRUE(log.Contains(LogLevel::Info, "Multiple configuration files found of type `EditorSettingsConfig`. To "
                                             "avoid potential problems, please all instances other than just one."));
}

// The game ships exactly one asset of every configuration class.
TEST_F(WorldTest, TheGameShipsOneAssetOfEveryConfiguration)
{
    Resources::SetRoot(std::filesystem::path(MINER_ASSETS_DIR) / "resources");
    // Without this, a configuration cached by an earlier test would be returned with no lookup,
    // and a missing or doubled asset would not be logged.
    Resources::UnloadAll();
    ConfigHandler::ClearCache();
    const TypeInfo* classes[] = {&SaveGameConfig::StaticType(), &SceneHandlerConfig::StaticType(),
                                 &SoundManagerConfig::StaticType(), &EditorSettingsConfig::StaticType()};
    for (const TypeInfo* type : classes) {
        SCOPED_TRACE(type->name);
        EXPECT_NE(ConfigHandler::FetchConfigWithType(*type), nullptr);
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Multiple configuration files found"));
    const EditorSettingsConfig* editor = EditorSettingsConfig::FetchMe();
    ASSERT_NE(editor, nullptr);
    EXPECT_TRUE(editor->enableQuickDeployBtn && editor->enableOpenConfigBrowserBtn && editor->enableOpenBuildValidatorBtn)
        << "the shipped editor settings switch one of the three buttons off";
    ConfigHandler::ClearCache();
}

TEST_F(Startup, LocalCacheIsTyped)
{
    PersistentBehaviourSetup::CreatePersistentScripts();
    LocalCache::SetValue<std::string>("k", "text");
    // Starts at 5 to show that a failed lookup overwrites the output with 0 and does not leave it
    // as it was.
    int i = 5;
    EXPECT_FALSE(LocalCache::TryGetValue<int>("k", i));
    EXPECT_EQ(i, 0);
    std::string s;
    EXPECT_TRUE(LocalCache::TryGetValue<std::string>("k", s));
    EXPECT_EQ(s, "text");
    // A key is not tied to the type first stored under it: the int lookup that failed above
    // succeeds once an int has been set.
    LocalCache::SetValue<int>("k", 3);
    EXPECT_TRUE(LocalCache::TryGetValue<int>("k", i));
    EXPECT_EQ(i, 3);
    EXPECT_FALSE(LocalCache::TryGetValue<int>("missing", i));
}
