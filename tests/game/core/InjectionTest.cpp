#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Scene.h"
#include "game/core/DependencyBehaviour.h"
#include "game/core/Korvo/DependencyManager.h"
#include "game/core/PersistentBehaviourSetup.h"
#include "game/core/ServiceDependencyBehaviour.h"
#include "game/flow/GameManager.h"
#include "support/WorldFixture.h"

using namespace engine;
using Korvo::DependencyManager;

namespace {

std::vector<std::string> events;

class Alpha : public ServiceDependencyBehaviour<Alpha> {
    ENGINE_OBJECT(Alpha)
public:
    int id = 0;
};

class BaseService : public ServiceDependencyBehaviour<BaseService> {
    ENGINE_OBJECT(BaseService)
};

// Two services of derived classes: each registers under its own exact class.
class DerivedServiceA : public BaseService {
    ENGINE_OBJECT(DerivedServiceA)
};
class DerivedServiceB : public BaseService {
    ENGINE_OBJECT(DerivedServiceB)
};

class Consumer : public DependencyBehaviour {
    ENGINE_OBJECT(Consumer)
public:
    Ref<Alpha> alpha;
    Ref<BaseService> base;
    Ref<Alpha> silent;
    int reassigned = 0;

    void OnAlpha() { events.push_back("hook.alpha:" + std::to_string(alpha ? alpha->id : -1)); }
    void OnBase() { events.push_back(std::string("hook.base:") + (base ? base->Type().name : "none")); }
    void OnReassignedGameManager() override { events.push_back("hook.gameManager"); }
    void OnDependencyReassigned(Korvo::IDependencyService*) override { ++reassigned; }
};

// A hook is looked up on the most-derived class, with virtual dispatch.
class SubConsumer : public Consumer {
    ENGINE_OBJECT(SubConsumer)
public:
    Ref<Alpha> own;
    void OnOwn() { events.push_back("hook.own"); }
};

} // namespace

ENGINE_DEFINE_TYPE(Alpha, ServiceDependencyBehaviour<Alpha>) {}
ENGINE_DEFINE_TYPE(BaseService, ServiceDependencyBehaviour<BaseService>) {}
ENGINE_DEFINE_TYPE(DerivedServiceA, BaseService) {}
ENGINE_DEFINE_TYPE(DerivedServiceB, BaseService) {}
ENGINE_DEFINE_TYPE(Consumer, DependencyBehaviour)
{
    t.Field<&Consumer::alpha>("alpha").Dependency("OnAlpha");
    t.Field<&Consumer::base>("base").Dependency("OnBase");
    t.Field<&Consumer::silent>("silent").Dependency("NoSuchMethod");
    t.Method<&Consumer::OnAlpha>("OnAlpha");
    t.Method<&Consumer::OnBase>("OnBase");
}
ENGINE_DEFINE_TYPE(SubConsumer, Consumer)
{
    t.Field<&SubConsumer::own>("own").Dependency("OnOwn");
    t.Method<&SubConsumer::OnOwn>("OnOwn");
}

class Injection : public WorldTest {
protected:
    void SetUp() override
    {
        events.clear();
        world.CreateScene("Gameplay");
        // The registry exists before any scene component, as at start-up.
        PersistentBehaviourSetup::CreatePersistentInstance(DependencyManager::StaticType());
    }
    template <class T>
    T* Spawn(const char* name = "o")
    {
        return Make(name)->AddComponent<T>();
    }
};

TEST_F(Injection, ConsumerBeforeServiceIsFilledWhenItRegisters)
{
    auto* c = Spawn<Consumer>();
    EXPECT_FALSE(c->alpha);
    EXPECT_TRUE(events.empty());
    auto* a = Spawn<Alpha>();
    EXPECT_EQ(c->alpha.Get(), a);
    EXPECT_EQ(events, (std::vector<std::string>{"hook.alpha:0"}));
}

TEST_F(Injection, ConsumerAfterServiceIsFilledDuringItsEnable)
{
    Spawn<Alpha>()->id = 7;
    auto* gm = Spawn<GameManager>();
    auto* c = Spawn<Consumer>();
    EXPECT_EQ(c->alpha->id, 7);
    EXPECT_EQ(c->gameManager.Get(), gm);
    // Own fields first, each hook before the next lookup, then the inherited gameManager.
    EXPECT_EQ(events, (std::vector<std::string>{"hook.alpha:7", "hook.gameManager"}));
    // alpha, silent (also an Alpha, its hook names no method) and gameManager.
    EXPECT_EQ(c->reassigned, 3);
}

TEST_F(Injection, SecondServiceOfAClassReplacesTheFirstInPlaceAndRefills)
{
    auto* first = Spawn<Alpha>();
    first->id = 1;
    Spawn<BaseService>();
    auto* c1 = Spawn<Consumer>();
    auto* c2 = Spawn<Consumer>();
    events.clear();

    auto* second = Spawn<Alpha>(); // registers (and notifies) inside AddComponent
    EXPECT_EQ(c1->alpha.Get(), second);
    EXPECT_EQ(c2->alpha.Get(), second);
    EXPECT_EQ(events, (std::vector<std::string>{"hook.alpha:0", "hook.alpha:0"})) << "in subscription order";
    const auto services = DependencyManager::GetServices();
    ASSERT_EQ(services.size(), 2u);
    EXPECT_EQ(dynamic_cast<Alpha*>(services[0]), second) << "the position is kept";
}

TEST_F(Injection, DerivedServiceFillsABaseFieldOnlyAtInjection)
{
    auto* a = Spawn<DerivedServiceA>();
    auto* c = Spawn<Consumer>();
    EXPECT_EQ(c->base.Get(), a) << "lookup matches by is-a";
    events.clear();
    Spawn<DerivedServiceB>();
    EXPECT_EQ(c->base.Get(), a) << "notifications go by exact class only";
    EXPECT_TRUE(events.empty());
}

TEST_F(Injection, ReEnablingNeitherInjectsNorSubscribesAgain)
{
    auto* c = Spawn<Consumer>();
    const size_t listeners = DependencyManager::ListenerCount(Alpha::StaticType());
    c->SetEnabled(false);
    c->SetEnabled(true);
    c->GetObject().SetActive(false);
    c->GetObject().SetActive(true);
    EXPECT_EQ(DependencyManager::ListenerCount(Alpha::StaticType()), listeners);
    Spawn<Alpha>();
    EXPECT_EQ(std::count(events.begin(), events.end(), "hook.alpha:0"), 1);
}

TEST_F(Injection, HooksAreLookedUpOnTheMostDerivedClass)
{
    Spawn<Alpha>();
    events.clear();
    Spawn<SubConsumer>();
    EXPECT_EQ(events, (std::vector<std::string>{"hook.own", "hook.alpha:0"}))
        << "the subclass's own field first, then the base's; a missing hook is silent";
    EXPECT_EQ(log.entries.size(), 0u);
}

TEST_F(Injection, GameManagerReceivesItself)
{
    auto* gm = Spawn<GameManager>();
    EXPECT_EQ(gm->gameManager.Get(), gm);
}

TEST_F(Injection, DestroyedServicesAndConsumersAreNeverReached)
{
    auto* a = Spawn<Alpha>();
    auto* c = Spawn<Consumer>();
    Ref<Consumer> cref(c);
    world.DestroyImmediate(&a->GetObject());
    EXPECT_EQ(DependencyManager::GetDependency<Alpha>(), nullptr);
    EXPECT_FALSE(c->alpha) << "the field reads empty";

    world.DestroyImmediate(&c->GetObject());
    events.clear();
    auto* again = Spawn<Alpha>();
    EXPECT_TRUE(events.empty()) << "a destroyed consumer is not notified";
    EXPECT_EQ(DependencyManager::GetDependency<Alpha>(), again);
}

TEST_F(Injection, ClearDependencyRemovesTheEntryOfThatClass)
{
    auto* registered = Spawn<Alpha>();
    auto* c = Spawn<Consumer>();
    // Another instance of the class that never registered (a template's copy).
    SceneObject* proto = world.CreateObject("proto", world.CreateTemplateStore("templates"));
    auto* stranger = proto->AddComponent<Alpha>();
    EXPECT_EQ(DependencyManager::GetDependency<Alpha>(), registered);
    DependencyManager::ClearDependency(stranger);
    EXPECT_EQ(DependencyManager::GetDependency<Alpha>(), nullptr);
    EXPECT_EQ(c->alpha.Get(), registered) << "injected fields keep their values";
}

TEST_F(Injection, ClearAllForgetsServicesAndSubscriptions)
{
    Spawn<Alpha>();
    auto* c = Spawn<Consumer>();
    DependencyManager::ClearAllDependenciesAndCallers();
    EXPECT_TRUE(DependencyManager::GetServices().empty());
    events.clear();
    Spawn<Alpha>();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(c->alpha) << "fields keep what they had";
}

TEST_F(Injection, ServicesRunBeforeOrdinaryComponentsInABatch)
{
    world.BeginActivationBatch();
    auto* c = Spawn<Consumer>();
    auto* a = Spawn<Alpha>();
    world.EndActivationBatch();
    EXPECT_EQ(c->alpha.Get(), a);
    EXPECT_EQ(events, (std::vector<std::string>{"hook.alpha:0"})) << "filled during the consumer's own enable";
}

TEST_F(Injection, GuidIsOnlySetInAValidScene)
{
    auto* c = Spawn<Consumer>();
    c->SetGUID("abc");
    EXPECT_EQ(c->GUID(), "abc");
    c->OnBeforeSerialize();
    EXPECT_EQ(c->GUID(), "abc") << "a placed instance keeps its identifier";

    SceneObject* proto = world.CreateObject("proto", world.CreateTemplateStore("templates"));
    auto* t = proto->AddComponent<Consumer>();
    t->SetGUID("ignored");
    EXPECT_EQ(t->GUID(), "");
    t->Type().FindField("guid")->Get<std::string>(t) = "authored";
    t->OnBeforeSerialize();
    EXPECT_EQ(t->GUID(), "") << "writing a template out clears its identifier";
    EXPECT_TRUE(events.empty()) << "template components never come to life";
}
