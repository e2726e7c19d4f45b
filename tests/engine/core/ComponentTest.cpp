/*
 * Checks the order in which the world calls component hooks, and how activation, destruction, time
 * and scenes affect them. Recorder and the types built on it write each hook into the shared calls
 * list, while other helpers add or destroy things from inside a hook. A test changes the world,
 * steps it, and compares what Take returns, which is only what was logged since the previous Take.
 * The tests depend on frames of 1/60 s and physics steps of 0.02 s.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

std::vector<std::string> calls;

class Recorder : public Component {
    ENGINE_OBJECT(Recorder)
public:
    // Create and enable are logged under this default when they run inside AddComponent, before
    // the caller can set a tag.
    std::string tag = "r";
    void OnCreate() override { calls.push_back(tag + ".create"); }
    void OnEnable() override { calls.push_back(tag + ".enable"); }
    void OnFirstFrame() override { calls.push_back(tag + ".first"); }
    void OnPhysicsStep() override { calls.push_back(tag + ".physics"); }
    void OnFrame() override { calls.push_back(tag + ".frame"); }
    void OnLateFrame() override { calls.push_back(tag + ".late"); }
    void OnDisable() override { calls.push_back(tag + ".disable"); }
    void OnDestroy() override { calls.push_back(tag + ".destroy"); }
};

class EarlyRecorder : public Recorder {
    ENGINE_OBJECT(EarlyRecorder)
};

class Spawner : public Component {
    ENGINE_OBJECT(Spawner)
public:
    void OnFrame() override
    {
        // Without the guard a new Recorder would be added every frame.
        if (!spawned) {
            spawned = true;
            auto* r = GetObject().AddComponent<Recorder>();
            r->tag = "late";
        }
    }
    bool spawned = false;
};

// Destroys its target at once from inside the frame walk.
class Killer : public Component {
    ENGINE_OBJECT(Killer)
public:
    // A Ref reads as null once its target is destroyed, so OnFrame does nothing in the frames
    // after the kill.
    Ref<Component> target;
    void OnFrame() override
    {
        if (Component* t = target.Get())
            GetObject().GetWorld().DestroyImmediate(t);
    }
};

// On its destruction, destroys its own object at once, or looks for a
// Recorder beside it.
class Leaver : public Component {
    ENGINE_OBJECT(Leaver)
public:
    bool takeObject = false;
    // Points to a bool owned by the test, which must outlive the component; null skips the lookup.
    bool* sawRecorder = nullptr;
    void OnDestroy() override
    {
        if (takeObject)
            GetObject().GetWorld().DestroyImmediate(&GetObject());
        if (sawRecorder)
            *sawRecorder = GetObject().GetComponent<Recorder>() != nullptr;
    }
};

// Switches another object on or off when it comes to life.
class Switcher : public Recorder {
    ENGINE_OBJECT(Switcher)
public:
    Ref<SceneObject> target;
    bool on = true;
    void OnEnable() override
    {
        // Logs its own enable first, so the target's entries follow it in the list.
        Recorder::OnEnable();
        if (SceneObject* t = target.Get())
            t->SetActive(on);
    }
};

// Takes another object with it, at once, when it is destroyed.
class Taker : public Recorder {
    ENGINE_OBJECT(Taker)
public:
    Ref<SceneObject> target;
    void OnDestroy() override
    {
        // Logged before the target goes, so this component's entry precedes those of the tree it
        // takes along.
        Recorder::OnDestroy();
        if (SceneObject* t = target.Get())
            GetObject().GetWorld().DestroyImmediate(t);
    }
};

} // namespace

ENGINE_DEFINE_TYPE(Taker, Recorder) {}
ENGINE_DEFINE_TYPE(Switcher, Recorder) {}
ENGINE_DEFINE_TYPE(Leaver, Component) {}
ENGINE_DEFINE_TYPE(Killer, Component) {}
ENGINE_DEFINE_TYPE(Spawner, Component) {}
ENGINE_DEFINE_TYPE(Recorder, Component) {}
// A lower priority runs earlier, which puts these ahead of plain Recorders whatever the creation
// order.
ENGINE_DEFINE_TYPE(EarlyRecorder, Recorder) { t.Priority(-1); }

class Lifecycle : public WorldTest {
protected:
    void SetUp() override { calls.clear(); }
    Recorder* Add(SceneObject* o, const char* tag)
    {
        auto* r = o->AddComponent<Recorder>();
        r->tag = tag;
        return r;
    }
    // Returns the log and empties it, so each expectation starts from a clean list. Calling it
    // without using the result drops setup noise.
    std::vector<std::string> Take()
    {
        auto out = calls;
        calls.clear();
        return out;
    }
    // An object named `name`, under `parent` when one is given.
    SceneObject* Tree(const char* name, SceneObject* parent)
    {
        SceneObject* o = Make(name);
        if (parent)
            o->GetTransform().SetParent(&parent->GetTransform());
        return o;
    }
    using V = std::vector<std::string>;
};

TEST_F(Lifecycle, StepsRunInFrameOrder)
{
    SceneObject* o = Make();
    auto* r = o->AddComponent<Recorder>();
    // Creation and enable run inside AddComponent (the tag is set afterwards).
    EXPECT_EQ(Take(), (V{"r.create", "r.enable"}));
    r->tag = "a";
    // 1/60 s frames against a 0.02 s physics step: no step in frame 1, one in frame 2.
    Step();
    EXPECT_EQ(Take(), (V{"a.first", "a.frame", "a.late"}));
    Step();
    // The first-frame hook is gone here: it runs once in a component's life.
    EXPECT_EQ(Take(), (V{"a.physics", "a.frame", "a.late"}));
}

TEST_F(Lifecycle, PriorityThenCreationOrder)
{
    SceneObject* o = Make();
    {
        // The inner braces matter: creation runs when the batch goes out of scope, and by then the
        // tags are set.
        World::ActivationBatch batch(world);
        auto* a = o->AddComponent<Recorder>();
        auto* b = o->AddComponent<EarlyRecorder>();
        auto* c = o->AddComponent<Recorder>();
        auto* d = o->AddComponent<EarlyRecorder>();
        a->tag = "a";
        b->tag = "b";
        c->tag = "c";
        d->tag = "d";
        EXPECT_TRUE(Take().empty()) << "a batch holds creation back";
    }
    // Sorted by priority, then by creation, with each component's create and enable kept together:
    // b is enabled before d is created.
    EXPECT_EQ(Take(), (V{"b.create", "b.enable", "d.create", "d.enable", "a.create", "a.enable", "c.create", "c.enable"}));
    Step();
    // Frame hooks are grouped the other way: one step runs over all components before the next
    // step begins.
    EXPECT_EQ(Take(), (V{"b.first", "d.first", "a.first", "c.first", "b.frame", "d.frame", "a.frame", "c.frame", "b.late",
                         "d.late", "a.late", "c.late"}));
}

TEST_F(Lifecycle, InactiveObjectDefersCreationUntilActivated)
{
    SceneObject* parent = Make("parent");
    SceneObject* child = Make("child");
    child->GetTransform().SetParent(&parent->GetTransform());
    parent->SetActive(false);
    // The child itself is on, but its parent is off, and that is enough to hold creation back.
    Recorder* r = Add(child, "c");
    EXPECT_TRUE(Take().empty());
    EXPECT_FALSE(child->ActiveInHierarchy());
    Step();
    EXPECT_TRUE(Take().empty());

    parent->SetActive(true);
    EXPECT_EQ(Take(), (V{"c.create", "c.enable"}));
    parent->SetActive(false);
    // Switching the parent off disables the component without destroying it; creation is not
    // repeated later.
    EXPECT_EQ(Take(), (V{"c.disable"}));
    // The component is already out of action through its parent, so no second disable is logged.
    r->SetEnabled(false);
    parent->SetActive(true);
    EXPECT_TRUE(Take().empty()) << "a disabled component is not enabled with its object";
    r->SetEnabled(true);
    EXPECT_EQ(Take(), (V{"c.enable"}));
}

// An activation walk that a hook starts runs to its end inside the hook, and
// the walk that ran the hook then goes on with the rest of its own tree.
TEST_F(Lifecycle, AnActivationStartedByAHookFinishesBeforeTheOuterOneGoesOn)
{
    SceneObject* a = Tree("a", nullptr);
    SceneObject* a1 = Tree("a1", a);
    SceneObject* a11 = Tree("a11", a1);
    SceneObject* a2 = Tree("a2", a);
    SceneObject* x = Tree("x", nullptr);
    SceneObject* x1 = Tree("x1", x);
    SceneObject* x2 = Tree("x2", x);
    SceneObject* y = Tree("y", nullptr);
    // Both trees are switched off before their components are added, so nothing in them is created
    // until a is activated.
    a->SetActive(false);
    x->SetActive(false);
    Add(a, "a");
    auto* s = a1->AddComponent<Switcher>();
    s->tag = "a1";
    s->target = x;
    Add(a11, "a11");
    Add(a2, "a2");
    Add(x, "x");
    auto* t = x1->AddComponent<Switcher>();
    t->tag = "x1";
    t->target = y; // already on: nothing more to walk
    Add(x2, "x2");
    Add(y, "y");
    // Drops the create and enable of y, the one recorder here whose object is active.
    Take();

    a->SetActive(true);
    // Parents come before children. The hook of a1 starts the walk of x, which completes with x2
    // before a11, the child of a1, gets its turn.
    EXPECT_EQ(Take(), (V{"a.create", "a.enable", "a1.create", "a1.enable", "x.create", "x.enable", "x1.create",
                         "x1.enable", "x2.create", "x2.enable", "a11.create", "a11.enable", "a2.create", "a2.enable"}));
    // Checks the flags as well as the calls, since a nested walk could upset the outer one's
    // bookkeeping.
    for (SceneObject* o : {a, a1, a11, a2, x, x1, x2, y})
        EXPECT_TRUE(o->ActiveInHierarchy()) << o->Name();

    // The same walk switching a tree off from inside.
    s->on = false;
    // Only a goes off. The separate tree x stays on, so that the switcher has something to switch
    // off in the next walk.
    a->SetActive(false);
    Take();
    a->SetActive(true);
    // No create entries this time, because each component was created in the first walk.
    EXPECT_EQ(Take(), (V{"a.enable", "a1.enable", "x.disable", "x1.disable", "x2.disable", "a11.enable", "a2.enable"}));
    EXPECT_FALSE(x2->ActiveInHierarchy());
    EXPECT_TRUE(a2->ActiveInHierarchy());
}

// A destroy step that destroys another tree: that tree goes whole, children
// first, inside the step, and the outer walk then goes on with its own.
TEST_F(Lifecycle, ATreeDestroyedByADestroyStepGoesWholeBeforeTheOuterWalkGoesOn)
{
    SceneObject* a = Tree("a", nullptr);
    SceneObject* a1 = Tree("a1", a);
    SceneObject* a11 = Tree("a11", a1);
    SceneObject* a2 = Tree("a2", a);
    SceneObject* x = Tree("x", nullptr);
    SceneObject* x1 = Tree("x1", x);
    SceneObject* x11 = Tree("x11", x1);
    SceneObject* x2 = Tree("x2", x);
    (void)x11;
    Add(a, "a");
    auto* t = a1->AddComponent<Taker>();
    t->tag = "a1";
    t->target = x;
    Add(a11, "a11");
    Add(a2, "a2");
    Add(x, "x");
    Add(x1, "x1");
    Add(x11, "x11");
    Add(x2, "x2");
    Take();

    world.DestroyImmediate(a);
    // Keeps only the destroy entries and cuts off ".destroy", which is 8 characters: "a11.destroy"
    // becomes "a11".
    std::vector<std::string> destroyed;
    for (const std::string& call : Take())
        if (call.ends_with(".destroy"))
            destroyed.push_back(call.substr(0, call.size() - 8));
    // Children go before parents here, the reverse of activation. The destroy step of a1 takes the
    // whole of x, and then a2 and a follow.
    EXPECT_EQ(destroyed, (V{"a11", "a1", "x11", "x1", "x2", "x", "a2", "a"}));
    EXPECT_TRUE(world.Objects().empty());
}

TEST_F(Lifecycle, DeferredDestroyRunsAtEndOfFrameAndEmptiesReferences)
{
    SceneObject* o = Make();
    Recorder* r = Add(o, "a");
    Ref<Recorder> ref(r);
    Ref<SceneObject> objRef(o);
    Step();
    Take();

    world.Destroy(o);
    EXPECT_TRUE(ref) << "destroy waits for the end of the frame";
    Step();
    // The doomed object still gets its full frame; disable and destroy come after the late step.
    EXPECT_EQ(Take(), (V{"a.physics", "a.frame", "a.late", "a.disable", "a.destroy"}));
    EXPECT_FALSE(ref);
    EXPECT_FALSE(objRef);
    Step();
    EXPECT_TRUE(Take().empty()) << "a destroyed component is never called again";
}

TEST_F(Lifecycle, DelayedDestroyWaitsScaledSeconds)
{
    SceneObject* o = Make();
    Ref<Recorder> ref(Add(o, "a"));
    world.Destroy(o, 0.1f);
    // The delay falls due at 6 / 60 = 0.1 s exactly, where rounding could go either way, so the
    // checks sit one frame to each side.
    Step(5); // 0.083 s
    EXPECT_TRUE(ref);
    Step(2); // 0.117 s
    EXPECT_FALSE(ref);
}

TEST_F(Lifecycle, DestroyingAComponentLeavesTheObject)
{
    SceneObject* o = Make();
    Recorder* a = Add(o, "a");
    Add(o, "b");
    Take();
    world.DestroyImmediate(a);
    EXPECT_EQ(Take(), (V{"a.disable", "a.destroy"}));
    EXPECT_EQ(o->Components().size(), 1u);
    Step();
    // No physics entry, since this first frame ends at 0.017 s, short of the 0.02 s step.
    EXPECT_EQ(Take(), (V{"b.first", "b.frame", "b.late"}));
}

TEST_F(Lifecycle, ComponentsAddedAfterADestroyInsideTheWalkJoinTheFrame)
{
    SceneObject* o = Make();
    auto* killer = o->AddComponent<Killer>();
    // The victim sits on an object of its own and is created after the killer, so it goes while
    // the frame walk is still under way.
    killer->target = Ref<Component>(Add(Make(), "victim"));
    Step();
    Take();
    // The walk left a hole where the victim was; the next component must still
    // find its place in the step order.
    Add(Make(), "after");
    Take();
    Step();
    // The first-frame hook comes before the physics step within the same frame.
    EXPECT_EQ(Take(), (V{"after.first", "after.physics", "after.frame", "after.late"}));
}

TEST_F(Lifecycle, ManyDestroysInOneFrameAllRunAndFree)
{
    std::vector<Ref<Recorder>> doomed;
    std::vector<Ref<Recorder>> kept;
    for (int i = 0; i < 6; ++i) {
        // Even numbers are doomed and odd ones kept, which makes three of each.
        SceneObject* o = Make();
        (i % 2 ? kept : doomed).emplace_back(Add(o, i % 2 ? "k" : "d"));
    }
    Step();
    Take();
    for (auto& r : doomed)
        world.Destroy(&r->GetObject());
    world.Destroy(&doomed[0]->GetObject()); // twice: destroyed once
    world.Destroy(kept[0].Get());           // a component alone: its object stays
    Step();
    const V got = Take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "d.destroy"), 3);
    EXPECT_EQ(std::count(got.begin(), got.end(), "k.destroy"), 1);
    for (auto& r : doomed)
        EXPECT_FALSE(r) << "a component of a destroyed object is still alive after the frame";
    EXPECT_FALSE(kept[0]);
    EXPECT_TRUE(kept[1] && kept[2]) << "a component that was not destroyed is gone";
    // The object that lost its only component still counts among the three.
    EXPECT_EQ(world.Objects().size(), 3u);
    Step();
    // Two recorders are left. This third frame ends at 0.05 s and so takes in the physics step due
    // at 0.04 s.
    EXPECT_EQ(Take(), (V{"k.physics", "k.physics", "k.frame", "k.frame", "k.late", "k.late"}));
}

TEST_F(Lifecycle, AComponentWhoseDestroyStepTakesItsObjectGoesWithIt)
{
    SceneObject* o = Make();
    auto* leaver = o->AddComponent<Leaver>();
    leaver->takeObject = true;
    Ref<SceneObject> ref(o);
    // The hook destroys the object while one of its components is already being destroyed, so the
    // world is re-entered halfway through. Both must be gone afterwards.
    world.DestroyImmediate(leaver);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(world.Objects().empty());
}

TEST_F(Lifecycle, AComponentDestroyedAloneLeavesItsObjectAtOnce)
{
    // Both due at the end of one frame: the recorder goes first, and the
    // leaver's destroy step no longer finds it on the object.
    SceneObject* o = Make();
    Recorder* r = Add(o, "r");
    auto* leaver = o->AddComponent<Leaver>();
    // Starts as true, so that a false at the end proves the destroy step ran and looked.
    bool sawRecorder = true;
    leaver->sawRecorder = &sawRecorder;
    world.Destroy(r);
    world.Destroy(leaver);
    Step();
    EXPECT_FALSE(sawRecorder);
    EXPECT_TRUE(o->Components().empty());
}

TEST_F(Lifecycle, DestroyingAParentDestroysItsChildren)
{
    SceneObject* parent = Make("parent");
    SceneObject* child = Make("child");
    child->GetTransform().SetParent(&parent->GetTransform());
    Ref<SceneObject> childRef(child);
    world.DestroyImmediate(parent);
    EXPECT_FALSE(childRef);
    EXPECT_TRUE(world.Objects().empty());
}

TEST_F(Lifecycle, ComponentAddedDuringAFrameStartsNextFrame)
{
    SceneObject* o = Make();
    o->AddComponent<Spawner>();
    Step();
    // Create and enable run at once inside AddComponent, still under the default tag, but none of
    // the frame's remaining steps reach the newcomer.
    EXPECT_EQ(Take(), (V{"r.create", "r.enable"}));
    Step();
    EXPECT_EQ(Take(), (V{"late.first", "late.physics", "late.frame", "late.late"}));
}

TEST_F(Lifecycle, TimeScaleZeroStopsPhysicsButNotFrames)
{
    SceneObject* o = Make();
    Add(o, "a");
    Step();
    Take();
    // The scaled delta becomes 0, so physics time stands still while frames and unscaled time go
    // on.
    world.time.timeScale = 0.0f;
    Step(10);
    const auto got = Take();
    EXPECT_EQ(std::count(got.begin(), got.end(), "a.physics"), 0);
    EXPECT_EQ(std::count(got.begin(), got.end(), "a.frame"), 10);
    EXPECT_EQ(world.time.deltaTime, 0.0f);
    EXPECT_NEAR(world.time.unscaledDeltaTime, 1.0f / 60.0f, 1e-6f);
}

TEST_F(Lifecycle, PhysicsStepsFollowScaledTime)
{
    SceneObject* o = Make();
    Add(o, "a");
    Take();
    Step(60); // one second: 50 steps of 0.02 s
    const auto got = Take();
    // Exactly 50 is asked for: 1 s / 0.02 s, with no step lost to rounding over the 60 frames.
    EXPECT_EQ(std::count(got.begin(), got.end(), "a.physics"), 50);
    EXPECT_EQ(world.time.frameCount, 60);
    EXPECT_NEAR(world.time.time, 1.0, 1e-4);
}

TEST_F(Lifecycle, LongFramesAreCapped)
{
    // A 2 s frame. The scaled delta stops at 1/3 s, while the unscaled one reports the full 2 s.
    clock.SetStep(2.0);
    Step();
    EXPECT_NEAR(world.time.deltaTime, 1.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(world.time.unscaledDeltaTime, 2.0f, 1e-6f);
}

TEST_F(Lifecycle, ScenesUnloadTheirObjectsOnly)
{
    Scene* a = world.CreateScene("A");
    Scene* b = world.CreateScene("B");
    SceneObject* inA = world.CreateObject("inA", a);
    SceneObject* inB = world.CreateObject("inB", b);
    SceneObject* kept = world.CreateObject("kept", a);
    // Exempts the object from the unloading of scene A, in which it was created.
    world.DontDestroyOnLoad(kept);
    Ref<SceneObject> ra(inA), rb(inB), rk(kept);
    world.UnloadSceneImmediate(a);
    EXPECT_FALSE(ra);
    EXPECT_TRUE(rb);
    EXPECT_TRUE(rk);
    // The scene pointer can still be asked after unloading; it reports itself as no longer valid.
    EXPECT_FALSE(a->IsValid());
    // A, created first, was the active scene, so B has to take over when it goes.
    EXPECT_EQ(world.ActiveScene(), b);
    EXPECT_EQ(world.LoadedScenes().size(), 1u);
}

TEST_F(Lifecycle, ASceneStillLoadingIsNotActiveUntilItLoads)
{
    Scene* loading = world.CreateScene("Loading", false);
    EXPECT_EQ(world.ActiveScene(), nullptr);
    // Asking for it by name of the scene does not help while it is loading: the call is refused.
    EXPECT_FALSE(world.SetActiveScene(loading));
    // With no other scene active, finishing the load is enough to make this one active.
    loading->SetLoaded(true);
    EXPECT_EQ(world.ActiveScene(), loading);
    Scene* next = world.CreateScene("Next");
    EXPECT_EQ(world.ActiveScene(), loading) << "an active scene stays active";
    EXPECT_TRUE(world.SetActiveScene(next));
}
