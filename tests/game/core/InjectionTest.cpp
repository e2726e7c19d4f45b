/*
 * Exercises the registry that fills the fields of consumers with services. A service registers
 * under its exact class when it comes to life; a consumer looks its fields up when it is first
 * enabled and subscribes to later registrations. A filled field can call a hook named in the type
 * definition, and the hooks write to one shared event list, so tests compare their order as well
 * as their number. The fixture creates the registry before any service or consumer, and tests
 * interested in later events empty the list in between.
 */
#include <gtest/gtest.h>

#include <functional>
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

// An entry is the name of the hook, in some cases with a value after a colon: hook.alpha:7 means
// that the injected Alpha had id 7, and -1 would mean an empty field.
std::vector<std::string> events;

class Alpha : public ServiceDependencyBehaviour<Alpha> {
    ENGINE_OBJECT(Alpha)
public:
    // Tests set this only after AddComponent has returned, so a hook that runs during the
    // registration still reads 0. That is why many expected entries are hook.alpha:0.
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
    // Asks for the same class as alpha, so each consumer subscribes to Alpha twice. Its hook name
    // matches no method, which must neither fail nor log.
    Ref<Alpha> silent;
    int reassigned = 0;

    void OnAlpha() { events.push_back("hook.alpha:" + std::to_string(alpha ? alpha->id : -1)); }
    void OnBase() { events.push_back(std::string("hook.base:") + (base ? base->Type().name : "none")); }
    void OnReassignedGameManager() override { events.push_back("hook.gameManager"); }
    // Counts each injection, including the one into silent, which leaves no trace in the event
    // list.
    void OnDependencyReassigned(Korvo::IDependencyService*) override { ++reassigned; }
};

// A hook is looked up on the most-derived class, with virtual dispatch.
class SubConsumer : public Consumer {
    ENGINE_OBJECT(SubConsumer)
public:
    Ref<Alpha> own;
    void OnOwn() { events.push_back("hook.own"); }
};

// A service that notes when its destroy step has run, and a component that,
// in its own destroy step, asks the registry for it.
bool trackedDestroyStepRan = false;
class Tracked : public ServiceDependencyBehaviour<Tracked> {
    ENGINE_OBJECT(Tracked)
public:
    // Calls no base version, so keeping the service from being handed out afterwards cannot depend
    // on one.
    void OnDestroy() override { trackedDestroyStepRan = true; }
};
class Prober : public Component {
    ENGINE_OBJECT(Prober)
public:
    // Tries the three ways to reach a service: by class, by run-time type and through the full
    // list. Finding Tracked is legitimate as long as its destroy step has not run, so a hit counts
    // only together with that flag. The result is or-ed so that a later miss cannot wipe out an
    // earlier hit.
    void OnDestroy() override
    {
        Tracked* found = DependencyManager::GetDependency<Tracked>();
        handedOutAfterItsDestroy = handedOutAfterItsDestroy || (found && trackedDestroyStepRan);
        Korvo::IDependencyService* looked = nullptr;
        DependencyManager::TryGetDependencyFromType(Tracked::StaticType(), [](Korvo::IDependencyService*) {}, looked);
        handedOutAfterItsDestroy = handedOutAfterItsDestroy || (looked && trackedDestroyStepRan);
        for (Korvo::IDependencyService* s : DependencyManager::GetServices())
            handedOutAfterItsDestroy = handedOutAfterItsDestroy || (dynamic_cast<Tracked*>(s) && trackedDestroyStepRan);
        // Proves that the probe took place; without it, a prober whose destroy step never ran
        // would pass unnoticed.
        ++probes;
    }
    static inline bool handedOutAfterItsDestroy = false;
    static inline int probes = 0;
};

// A service with a creation step of its own that does not call its base.
class SelfMade : public ServiceDependencyBehaviour<SelfMade> {
    ENGINE_OBJECT(SelfMade)
public:
    // The lookup has to happen in here. Once Spawn has returned, it could no longer be told
    // whether registration came before or after this step.
    void OnCreate() override { registeredAtOwnCreate = DependencyManager::GetDependency<SelfMade>() == this; }
    bool registeredAtOwnCreate = false;
};

} // namespace

ENGINE_DEFINE_TYPE(SelfMade, ServiceDependencyBehaviour<SelfMade>) {}
ENGINE_DEFINE_TYPE(Tracked, ServiceDependencyBehaviour<Tracked>) {}
ENGINE_DEFINE_TYPE(Prober, Component) {}
ENGINE_DEFINE_TYPE(Alpha, ServiceDependencyBehaviour<Alpha>) {}
ENGINE_DEFINE_TYPE(BaseService, ServiceDependencyBehaviour<BaseService>) {}
ENGINE_DEFINE_TYPE(DerivedServiceA, BaseService) {}
ENGINE_DEFINE_TYPE(DerivedServiceB, BaseService) {}
ENGINE_DEFINE_TYPE(Consumer, DependencyBehaviour)
{
    // Dependency marks the field for injection and names its hook. The hook is found by that name,
    // so the method needs an entry of its own below, and NoSuchMethod deliberately has none.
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
    // Outside an activation batch, registration and injection happen inside AddComponent, so their
    // effects can be checked as soon as this returns. Each call makes a new object, even when the
    // name repeats.
    template <class T>
    T* Spawn(const char* name = "o")
    {
        return Make(name)->AddComponent<T>();
    }
};

// Registration belongs to the framework: a service's own creation step runs
// after it and need not remember a base call.
TEST_F(Injection, AServiceWithItsOwnCreationStepIsRegisteredBeforeIt)
{
    auto* service = Spawn<SelfMade>();
    EXPECT_TRUE(service->registeredAtOwnCreate) << "registered before its own creation step ran";
    EXPECT_EQ(DependencyManager::GetDependency<SelfMade>(), service) << "a forgotten base call dropped the service";
}

TEST_F(Injection, ConsumerBeforeServiceIsFilledWhenItRegisters)
{
    // With no Alpha registered the lookup finds nothing, and an empty field calls no hook. The
    // later registration then fills the field through the subscription.
    auto* c = Spawn<Consumer>();
    EXPECT_FALSE(c->alpha);
    EXPECT_TRUE(events.empty());
    auto* a = Spawn<Alpha>();
    EXPECT_EQ(c->alpha.Get(), a);
    EXPECT_EQ(events, (std::vector<std::string>{"hook.alpha:0"}));
}

TEST_F(Injection, ConsumerAfterServiceIsFilledDuringItsEnable)
{
    // The id is set before the consumer exists, so the hook reads 7 and not the 0 it would see
    // during registration.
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
    // A service of another class stands after the first Alpha, which makes the position check
    // below meaningful: if the new Alpha were removed and appended, it would be at index 1 and not
    // 0.
    Spawn<BaseService>();
    auto* c1 = Spawn<Consumer>();
    auto* c2 = Spawn<Consumer>();
    events.clear();

    auto* second = Spawn<Alpha>(); // registers (and notifies) inside AddComponent
    EXPECT_EQ(c1->alpha.Get(), second);
    EXPECT_EQ(c2->alpha.Get(), second);
    // One entry for each consumer, although four fields ask for Alpha, because silent has no
    // method to call.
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
    // Registers under DerivedServiceB while the consumer subscribed to BaseService, so no
    // subscription matches and the first service stays in the field.
    Spawn<DerivedServiceB>();
    EXPECT_EQ(c->base.Get(), a) << "notifications go by exact class only";
    EXPECT_TRUE(events.empty());
}

TEST_F(Injection, ReEnablingNeitherInjectsNorSubscribesAgain)
{
    auto* c = Spawn<Consumer>();
    // Taken after the first enable. A repeated subscription would raise this number and also run
    // the hook twice for the Alpha spawned at the end.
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
    // Alpha is already registered, so the hooks run while this consumer is being enabled. The
    // fields own, alpha and silent all ask for it, but just two of them name an existing method.
    Spawn<SubConsumer>();
    EXPECT_EQ(events, (std::vector<std::string>{"hook.own", "hook.alpha:0"}))
        << "the subclass's own field first, then the base's; a missing hook is silent";
    EXPECT_EQ(log.entries.size(), 0u);
}

TEST_F(Injection, GameManagerReceivesItself)
{
    // Spawned alone, so the only GameManager that can fill the inherited field is the component
    // itself.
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
    // Emptied after the consumer is gone; an entry added from here on could only come from a
    // subscription that outlived it.
    events.clear();
    auto* again = Spawn<Alpha>();
    EXPECT_TRUE(events.empty()) << "a destroyed consumer is not notified";
    EXPECT_EQ(DependencyManager::GetDependency<Alpha>(), again);
}

// Within one batch of destroys, nothing is freed until every destroy step has
// run; a service whose step has run must still not be handed out.
TEST_F(Injection, AServiceWhoseDestroyStepRanIsNotHandedOutLaterInTheBatch)
{
    // The two objects passed to destroy differ only in the two-object case. With one object both
    // are the same, and in the parent case both are the parent, whose destruction takes the child
    // along.
    struct Case {
        const char* name;
        std::function<void(World&, SceneObject*, SceneObject*)> destroy;
    };
    const Case cases[] = {
        {"one object, the service first",
         [](World& w, SceneObject* both, SceneObject*) { w.DestroyImmediate(both); }},
        {"two objects in one frame",
         [](World& w, SceneObject* service, SceneObject* prober) {
             // engine::Destroy only queues an object, so the frame that follows handles both in
             // one batch, the service first.
             engine::Destroy(service);
             engine::Destroy(prober);
             w.Frames(1);
         }},
        {"a parent and its child",
         [](World& w, SceneObject* parent, SceneObject*) { w.DestroyImmediate(parent); }},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        // These are globals and statics, so values from the previous case would carry over and
        // falsify the checks below.
        trackedDestroyStepRan = false;
        Prober::handedOutAfterItsDestroy = false;
        Prober::probes = 0;
        SceneObject* serviceObject = Make("service");
        serviceObject->AddComponent<Tracked>();
        SceneObject* proberObject = serviceObject;
        if (i == 1)
            proberObject = Make("prober");
        if (i == 2) {
            proberObject = Make("parent");
            // The service sits on the child and the prober on the parent. Destroying the parent
            // must give the same result in whatever order the two steps run.
            serviceObject->GetTransform().SetParent(&proberObject->GetTransform(), false);
        }
        proberObject->AddComponent<Prober>();
        ASSERT_NE(DependencyManager::GetDependency<Tracked>(), nullptr);
        cases[i].destroy(world, i == 2 ? proberObject : serviceObject, proberObject);
        EXPECT_EQ(Prober::probes, 1);
        EXPECT_TRUE(trackedDestroyStepRan);
        EXPECT_FALSE(Prober::handedOutAfterItsDestroy);
        EXPECT_EQ(DependencyManager::GetDependency<Tracked>(), nullptr);
    }
}

// Consumers come and go all game long (crystals, bundles): the subscriptions
// of destroyed ones are dropped, those of live ones kept and still called.
TEST_F(Injection, SubscriptionsOfDestroyedConsumersAreDropped)
{
    Spawn<Alpha>();
    std::vector<Consumer*> kept;
    for (int i = 0; i < 20; ++i)
        kept.push_back(Spawn<Consumer>("kept"));
    for (int round = 0; round < 50; ++round) {
        std::vector<SceneObject*> wave;
        for (int i = 0; i < 40; ++i)
            wave.push_back(&Spawn<Consumer>("passing")->GetObject());
        for (SceneObject* o : wave)
            engine::Destroy(o);
        // The queued destroys take effect in this step, so a wave of 40 consumers disappears
        // together before the next one is spawned.
        Step();
    }
    // Two fields of each consumer ask for Alpha: 4000 subscriptions have passed.
    EXPECT_GE(DependencyManager::ListenerCount(Alpha::StaticType()), 40u);
    // The floor is the 20 kept consumers with two subscriptions each. The ceiling leaves room for
    // dead entries that are dropped late: one wave adds 80, while a list that dropped nothing
    // would hold over 4000.
    EXPECT_LE(DependencyManager::ListenerCount(Alpha::StaticType()), 200u);

    // Replacing the service notifies the subscribers, which shows that the clean-up took no live
    // subscription along with the dead ones.
    auto* replacement = Spawn<Alpha>();
    replacement->id = 7;
    for (Consumer* c : kept)
        EXPECT_EQ(c->alpha.Get(), replacement) << "a consumer that lived through the waves missed the new service";
    // After a notification only the live ones (and the do-nothing entry) remain.
    EXPECT_EQ(DependencyManager::ListenerCount(Alpha::StaticType()), 2u * 20u + 1u);
}

TEST_F(Injection, ClearDependencyRemovesTheEntryOfThatClass)
{
    auto* registered = Spawn<Alpha>();
    auto* c = Spawn<Consumer>();
    // Another instance of the class that never registered (a template's copy).
    SceneObject* proto = world.CreateObject("proto", world.CreateTemplateStore("templates"));
    auto* stranger = proto->AddComponent<Alpha>();
    EXPECT_EQ(DependencyManager::GetDependency<Alpha>(), registered);
    // The entry is found by the class of the argument and not by its identity, so passing an Alpha
    // that never registered still removes the registered one.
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
    // The consumer is still alive, but its subscription went with the rest. The new Alpha
    // therefore reaches nobody, and the field goes on pointing at the old one, which was not
    // destroyed.
    Spawn<Alpha>();
    EXPECT_TRUE(events.empty());
    EXPECT_TRUE(c->alpha) << "fields keep what they had";
}

TEST_F(Injection, ServicesRunBeforeOrdinaryComponentsInABatch)
{
    Consumer* c = nullptr;
    Alpha* a = nullptr;
    {
        // Activation is held back until this object goes out of scope, so the inner braces must
        // close before the checks. The consumer is spawned first, yet it finds the service because
        // services are activated ahead of it.
        World::ActivationBatch batch(world);
        c = Spawn<Consumer>();
        a = Spawn<Alpha>();
    }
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
    // Written through the field's type information because SetGUID has just been shown to ignore a
    // component in a template store. Without a value here, the clearing below would prove nothing.
    t->Type().FindField("guid")->Get<std::string>(t) = "authored";
    t->OnBeforeSerialize();
    EXPECT_EQ(t->GUID(), "") << "writing a template out clears its identifier";
    EXPECT_TRUE(events.empty()) << "template components never come to life";
}
