// The world's bookkeeping: the step order through heavy churn, destroys by
// every way in, activation batches, and worlds whose components never run.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Random.h"
#include "engine/core/Scene.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

// Recorder entries collect here in call order. The log outlives each test, so the fixture's SetUp
// clears it, and the plain TEST cases clear it themselves before the part they compare.
std::vector<std::string> calls;
// Holds raw pointers, which is sound because the churner changes the lists before any stepper has
// logged itself, and OrderProbe compares and empties this list at the end of the same walk.
std::vector<const Component*> frameCalls;

class Stepper : public Component {
    ENGINE_OBJECT(Stepper)
public:
    // Both subclasses inherit this, so steppers of all three priorities log into one list and
    // their relative order can be compared.
    void OnFrame() override { frameCalls.push_back(this); }
    void OnLateFrame() override {}
};
class EarlyStepper : public Stepper {
    ENGINE_OBJECT(EarlyStepper)
};
class LateStepper : public Stepper {
    ENGINE_OBJECT(LateStepper)
};

// Runs first in the frame walk and changes the lists under it.
class Churner : public Component {
    ENGINE_OBJECT(Churner)
public:
    // Empty until a test sets it; calling an empty std::function would throw, hence the check in
    // OnFrame.
    std::function<void()> churn;
    void OnFrame() override
    {
        if (churn)
            churn();
    }
};

// Runs last in the frame walk: every step before it this frame must have
// gone to the started, living steppers, in priority then creation order.
class OrderProbe : public Component {
    ENGINE_OBJECT(OrderProbe)
public:
    int frames = 0;
    void OnFrame() override
    {
        std::vector<Stepper*> all;
        // The expectation is built from a lookup in the world and not from the walk itself, so the
        // two can disagree if the walk skips or repeats a stepper.
        GetObject().GetWorld().FindComponents(all);
        std::vector<const Component*> expected;
        for (Stepper* s : all)
            if (s->HasStarted())
                expected.push_back(s);
        // Priority decides first and creation index breaks ties. An EarlyStepper with index 9
        // sorts ahead of a LateStepper with index 2 because -1 < 3, while two LateSteppers with
        // indices 2 and 9 keep that order.
        std::sort(expected.begin(), expected.end(), [](const Component* a, const Component* b) {
            if (a->ExecutionPriority() != b->ExecutionPriority())
                return a->ExecutionPriority() < b->ExecutionPriority();
            return a->CreationIndex() < b->CreationIndex();
        });
        // A failed ASSERT leaves only this OnFrame, so frames is not raised. The test body has to
        // look for the failure itself after each step.
        ASSERT_EQ(frameCalls, expected) << "frame " << frames;
        frameCalls.clear();
        ++frames;
    }
};

class Recorder : public Component {
    ENGINE_OBJECT(Recorder)
public:
    // Entries carry a name, not an identity, so two Recorders on one object write equal lines.
    void OnCreate() override { calls.push_back(Name() + ".create"); }
    void OnEnable() override { calls.push_back(Name() + ".enable"); }
    void OnDisable() override { calls.push_back(Name() + ".disable"); }
    void OnDestroy() override { calls.push_back(Name() + ".destroy"); }
    void OnFrame() override { calls.push_back(Name() + ".frame"); }
};

// On its creation, wakes another object.
class Waker : public Component {
    ENGINE_OBJECT(Waker)
public:
    // Read during the creation step, so it has to be set before that step runs. The test does so
    // by adding the waker inside an activation batch.
    Ref<SceneObject> target;
    void OnCreate() override
    {
        if (SceneObject* t = target.Get())
            t->SetActive(true);
    }
};

// Notes what its creation step saw of its authored field.
class Gem : public Component {
    ENGINE_OBJECT(Gem)
public:
    float tweenTime = 0.5f;
    // Starts at a value unlike both 0.5 and 0.25, so a creation step that never ran, ran too early
    // or ran in time leaves 0, 0.5 or 0.25.
    float seenAtCreation = 0;
    void OnCreate() override { seenAtCreation = tweenTime; }
};

} // namespace

ENGINE_DEFINE_TYPE(Gem, Component) {}
ENGINE_DEFINE_TYPE(Stepper, Component) {}
// Lower priorities step earlier: Churner at -5, EarlyStepper at -1, LateStepper at 3, OrderProbe
// at 10. A stepper type with a priority outside the churner and the probe would break the
// per-frame comparison.
ENGINE_DEFINE_TYPE(EarlyStepper, Stepper) { t.Priority(-1); }
ENGINE_DEFINE_TYPE(LateStepper, Stepper) { t.Priority(3); }
ENGINE_DEFINE_TYPE(Churner, Component) { t.Priority(-5); }
ENGINE_DEFINE_TYPE(OrderProbe, Component) { t.Priority(10); }
ENGINE_DEFINE_TYPE(Recorder, Component) {}
ENGINE_DEFINE_TYPE(Waker, Component) {}

class WorldBookkeeping : public WorldTest {
protected:
    void SetUp() override
    {
        calls.clear();
        frameCalls.clear();
        // A fixed seed gives the random edits the same sequence on every run, so a failing frame
        // can be reproduced.
        Random::InitState(17);
    }
    Stepper* AddStepper(SceneObject* o)
    {
        // The upper bound of Range is exclusive, so this draws 0, 1 or 2, and the default branch
        // stands for 2.
        switch (Random::Range(0, 3)) {
        case 0: return o->AddComponent<EarlyStepper>();
        case 1: return o->AddComponent<Stepper>();
        default: return o->AddComponent<LateStepper>();
        }
    }
    SceneObject* NewObject()
    {
        // The counter only goes up, so the number in the name records creation order. The long
        // churn test reads it back from the fifth character on.
        SceneObject* o = Make(("Item " + std::to_string(made++)).c_str());
        // One to three steppers per object.
        for (int i = Random::Range(1, 4); i > 0; --i)
            AddStepper(o);
        return o;
    }
    // A stepper or a whole object, picked at random among the living.
    Object* Pick()
    {
        // Objects are reached only through their steppers. The object named Fixed has none, so the
        // probe and the churner can never be picked for destruction.
        std::vector<Stepper*> all;
        world.FindComponents(all, true);
        if (all.empty())
            return nullptr;
        Stepper* s = all[static_cast<size_t>(Random::Range(0, static_cast<int>(all.size())))];
        // Draws 0 or 1: 1 returns the stepper, 0 the object that owns it. The cast gives both
        // branches the common type Object*.
        return Random::Range(0, 2) ? static_cast<Object*>(s) : &s->GetObject();
    }
    int made = 0;
};

TEST_F(WorldBookkeeping, StepOrderHoldsThroughDestroysAndAddsInsideAndOutsideTheWalk)
{
    // Hundreds of holes and inserts among them, inside the walk and between
    // frames, one at a time and in frame-end batches: the walk still calls
    // every started component once, by priority then creation.
    SceneObject* fixed = Make("Fixed");
    auto* probe = fixed->AddComponent<OrderProbe>();
    auto* churner = fixed->AddComponent<Churner>();
    // Runs inside the walk, ahead of the steppers: up to three destroys, then a new object about
    // half of the time. A stepper destroyed here must not be called later in the same frame.
    churner->churn = [this] {
        for (int i = Random::Range(0, 4); i > 0; --i)
            if (Object* o = Pick())
                world.DestroyImmediate(o);
        if (Random::Range(0, 2))
            NewObject();
    };
    for (int i = 0; i < 60; ++i)
        NewObject();
    for (int frame = 0; frame < 150; ++frame) {
        // Zero to five edits between frames, mixing immediate destroys, destroys left for the
        // frame's end, new objects and steppers added to old objects.
        for (int i = Random::Range(0, 6); i > 0; --i) {
            switch (Random::Range(0, 4)) {
            case 0: NewObject(); break;
            case 1: world.DestroyImmediate(Pick()); break;
            case 2: world.Destroy(Pick()); break;
            default:
                // Pick may return an object or a component, so the cast finds out which, and the
                // stepper lands on the object either way. Old objects thereby gain components with
                // late creation indices, so component order does not simply follow object order.
                if (Object* o = Pick())
                    AddStepper(dynamic_cast<SceneObject*>(o) ? static_cast<SceneObject*>(o)
                                                              : &static_cast<Component*>(o)->GetObject());
            }
        }
        Step();
        ASSERT_FALSE(HasFatalFailure());
    }
    // The probe counts a frame only after its comparison held, so 150 means that it ran, and
    // passed, in every frame.
    EXPECT_EQ(probe->frames, 150);

    // The object table keeps creation order and skips what was freed.
    int last = -1;
    // Counted by iterating, to be compared with size() below: both must agree on which slots are
    // freed.
    size_t listed = 0;
    for (const auto& o : world.Objects()) {
        ++listed;
        // "Fixed" has exactly five characters, so substr(5) would be empty and stoi would throw.
        if (o.get() == fixed)
            continue;
        const int n = std::stoi(o->Name().substr(5));
        EXPECT_GT(n, last) << "objects out of creation order";
        last = n;
    }
    EXPECT_EQ(listed, world.Objects().size());
}

// The same small world, taken down each way in: the destroy steps run in the
// same order, and everything is gone once the call returns.
TEST(WorldDestroy, EveryWayInRunsTheSameDestroySteps)
{
    struct Case {
        const char* way;
        // Receives only the roots A, B and C; the children A1 and A2 must go down with A.
        std::function<void(World&, std::vector<SceneObject*>&)> destroy;
    };
    const Case cases[] = {
        {"one DestroyImmediate each",
         [](World& w, std::vector<SceneObject*>& roots) {
             for (SceneObject* r : roots)
                 w.DestroyImmediate(r);
         }},
        {"Destroy each, due at the frame's end",
         [](World& w, std::vector<SceneObject*>& roots) {
             for (SceneObject* r : roots)
                 w.Destroy(r);
             // Destroy leaves the objects in place until a frame ends, so one frame is run to
             // carry it out.
             w.Frame();
         }},
        {"unloading their scene", [](World& w, std::vector<SceneObject*>&) { w.UnloadSceneImmediate(w.ActiveScene()); }},
    };
    // Children go before their parent and in sibling order, and each component finishes disable
    // and destroy before the next begins. C holds two Recorders, so its pair appears twice.
    const std::vector<std::string> expected = {
        "A1.disable", "A1.destroy", "A2.disable", "A2.destroy", "A.disable", "A.destroy", "B.disable", "B.destroy",
        "C.disable",  "C.destroy",  "C.disable",  "C.destroy"};
    std::vector<std::vector<std::string>> teardown;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.way);
        // The clock is declared before the world so that it outlives it. Both end with each pass,
        // which matters because only one world may exist at a time.
        SteppedClock clock;
        World world(clock);
        std::vector<SceneObject*> roots;
        for (const char* name : {"A", "B", "C"}) {
            roots.push_back(world.CreateObject(name));
            roots.back()->AddComponent<Recorder>();
        }
        roots[2]->AddComponent<Recorder>();
        // The children are created after B and C, yet expected before A, so the order checked is
        // that of the hierarchy and not of creation.
        for (const char* name : {"A1", "A2"}) {
            SceneObject* child = world.CreateObject(name);
            child->GetTransform().SetParent(&roots[0]->GetTransform());
            child->AddComponent<Recorder>();
        }
        world.Frame();
        // Handles are kept because they can still be resolved once the objects are freed, when
        // plain pointers would dangle.
        std::vector<ObjectHandle> handles;
        for (const auto& o : world.Objects()) {
            handles.push_back(o->Handle());
            for (const auto& comp : o->Components())
                handles.push_back(comp->Handle());
        }
        calls.clear();
        c.destroy(world, roots);
        // The frame-end case steps the recorders once more before it destroys them. Dropping the
        // frame entries lets all three ways share one expected list.
        std::erase_if(calls, [](const std::string& call) { return call.ends_with(".frame"); });
        EXPECT_EQ(calls, expected);
        for (ObjectHandle h : handles)
            EXPECT_EQ(Object::Resolve(h), nullptr);
        EXPECT_TRUE(world.Objects().empty());
    }
    {
        SCOPED_TRACE("the world's teardown");
        calls.clear();
        {
            // The inner scope ends the world before the log is read. No frame runs here, so the
            // create and enable entries show that components added outside a batch come to life at
            // once.
            SteppedClock clock;
            World world(clock);
            for (const char* name : {"A", "B"})
                world.CreateObject(name)->AddComponent<Recorder>();
        }
        EXPECT_EQ(calls, (std::vector<std::string>{"A.create", "A.enable", "B.create", "B.enable", "A.disable",
                                                   "A.destroy", "B.disable", "B.destroy"}));
    }
}

TEST_F(WorldBookkeeping, DestroyingOneObjectAtATimeLeavesTheRestStepping)
{
    std::vector<SceneObject*> objects;
    for (const char* name : {"a", "b", "c", "d", "e"}) {
        objects.push_back(Make(name));
        objects.back()->AddComponent<Recorder>();
    }
    Step();
    // Takes out a, c and e: the first, a middle and the last entry.
    for (size_t i = 0; i < objects.size(); i += 2) {
        const ObjectHandle h = objects[i]->Handle();
        world.DestroyImmediate(objects[i]);
        EXPECT_EQ(Object::Resolve(h), nullptr) << "freed when the call returns";
    }
    calls.clear();
    Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"b.frame", "d.frame"}));
    EXPECT_EQ(world.Objects().size(), 2u);
}

TEST_F(WorldBookkeeping, ABatchedComponentWakesOnlyAtItsTurn)
{
    // The waker's creation step activates the sleeper's object while the
    // batch is being worked through: the sleeper still comes to life once,
    // at its own turn.
    SceneObject* sleeper = Make("sleeper");
    // Inactive before the batch opens, so that the waker is what activates it.
    sleeper->SetActive(false);
    {
        World::ActivationBatch batch(world);
        // The target can be assigned after AddComponent because the open batch holds back the
        // waker's creation step.
        Make("waker")->AddComponent<Waker>()->target = sleeper;
        sleeper->AddComponent<Recorder>();
        {
            World::ActivationBatch inner(world);
            Make("inner")->AddComponent<Recorder>();
        }
        EXPECT_TRUE(calls.empty()) << "an inner batch closing brings nothing to life";
        EXPECT_TRUE(world.InActivationBatch());
    }
    EXPECT_FALSE(world.InActivationBatch());
    // Components come to life in the order they were added: waker, which logs nothing, then
    // sleeper, then inner. Waking the sleeper from within SetActive and again at its turn would
    // double its lines.
    EXPECT_EQ(calls, (std::vector<std::string>{"sleeper.create", "sleeper.enable", "inner.create", "inner.enable"}));
}

TEST_F(WorldBookkeeping, FieldsSetInsideABatchAreInPlaceForTheCreationStep)
{
    SceneObject* object = Make("Gem");
// [activation-batch]
{
    engine::World::ActivationBatch batch(world);
    // Without the open batch the creation step would run inside AddComponent and see the default
    // 0.5.
    auto* gem = object->AddComponent<Gem>();
    gem->tweenTime = 0.25f;
} // Gem::OnCreate runs here
// [/activation-batch]
    const Gem* probe = object->GetComponent<Gem>();
    ASSERT_NE(probe, nullptr);
    EXPECT_TRUE(probe->IsCreated());
    EXPECT_EQ(probe->seenAtCreation, 0.25f);
}

TEST(WorldSteps, AWorldThatNeverRunsStepsHoldsEveryComponent)
{
    SteppedClock clock;
    World world(clock, World::ComponentSteps::Never);
    calls.clear();
    SceneObject* o = world.CreateObject("held");
    auto* r = o->AddComponent<Recorder>();
    // In a stepping world these toggles would log enable and disable calls.
    o->SetActive(false);
    o->SetActive(true);
    r->SetEnabled(false);
    r->SetEnabled(true);
    world.Frames(3);
    EXPECT_FALSE(r->IsCreated());
    world.DestroyImmediate(o);
    EXPECT_TRUE(calls.empty()) << "nothing was created, so nothing is destroyed either";
    EXPECT_TRUE(world.Objects().empty());
}

TEST_F(WorldTest, Builds) { Step(); }

// The world's contracts stop the program in every build, naming what was
// broken: one world at a time, and none asked for before it exists.
TEST(WorldDeathTest, ASecondWorldAtOnceStops)
{
    // This style starts the death statement in a freshly run copy of the test program, which
    // avoids forking a process that already has threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SteppedClock clock;
    World first{clock};
    EXPECT_DEATH({ World second{clock}; }, "Contract broken: only one world at a time");
    EXPECT_EQ(&World::Current(), &first) << "the refused world must leave the first one current";
}

TEST(WorldDeathTest, AskingForTheWorldBeforeOneExistsStops)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // A world left over from another test would let Current() succeed and the death check fail for
    // an unrelated reason.
    ASSERT_EQ(World::TryCurrent(), nullptr) << "an earlier test left its world behind";
    EXPECT_DEATH((void)World::Current(), "Contract broken: no world exists");
}
