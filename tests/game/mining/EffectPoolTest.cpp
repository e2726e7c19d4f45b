// The pool of effect copies: an ended copy is reused, and a reused copy
// starts as a new copy of the template would.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/AssetPaths.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/tween/Tweens.h"
#include "game/mining/EffectPool.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

class EffectPoolTest : public WorldTest {
protected:
    void SetUp() override
    {
        AssetPaths::SetRoot(std::filesystem::path(MINER_TEST_DATA_DIR) / "game/mining/data");
        std::string error;
        spark = SceneTemplate::Load("templates/Spark.json", error);
        ASSERT_TRUE(spark) << error;
    }
    void TearDown() override { AssetPaths::SetRoot(MINER_ASSETS_DIR); }

    static SceneObject* Part(SceneObject* root, const char* name)
    {
        Transform& t = root->GetTransform();
        for (int i = 0; i < t.ChildCount(); ++i)
            if (t.Child(i).GetObject().Name() == name)
                return &t.Child(i).GetObject();
        return nullptr;
    }
    static ParticleSystem* Effect(SceneObject* o) { return o ? o->GetComponent<ParticleSystem>() : nullptr; }

    // Everything a look at the copy shows, against a new copy's.
    static void ExpectLikeNew(SceneObject* reused, SceneObject* fresh, const char* when)
    {
        SCOPED_TRACE(when);
        EXPECT_EQ(reused->GetTransform().Parent(), fresh->GetTransform().Parent());
        EXPECT_TRUE(reused->ActiveInHierarchy());
        for (const char* name : {"Trail", "Glow"}) {
            SceneObject* a = Part(reused, name);
            SceneObject* b = Part(fresh, name);
            ASSERT_TRUE(a && b) << name;
            EXPECT_EQ(a->ActiveSelf(), b->ActiveSelf()) << name;
            EXPECT_EQ(a->GetTransform().Position(), b->GetTransform().Position()) << name;
            EXPECT_EQ(a->GetTransform().LocalScale(), b->GetTransform().LocalScale()) << name;
            ASSERT_EQ(a->Components().size(), b->Components().size()) << name;
            for (size_t c = 0; c < a->Components().size(); ++c)
                EXPECT_EQ(a->Components()[c]->Enabled(), b->Components()[c]->Enabled()) << name << ", component " << c;
        }
        // The burst has a fixed seed: the same particles, one for one.
        const ParticleSystem* a = Effect(reused);
        const ParticleSystem* b = Effect(fresh);
        EXPECT_TRUE(a->IsPlaying());
        ASSERT_EQ(a->ParticleCount(), b->ParticleCount());
        for (int i = 0; i < a->ParticleCount(); ++i) {
            const Particle& p = a->Particles()[static_cast<size_t>(i)];
            const Particle& q = b->Particles()[static_cast<size_t>(i)];
            EXPECT_EQ(p.position, q.position) << "particle " << i;
            EXPECT_EQ(p.velocity, q.velocity) << "particle " << i;
            EXPECT_EQ(p.age, q.age) << "particle " << i;
        }
        // The trail draws from its own identity; its run starts over.
        EXPECT_EQ(Effect(Part(reused, "Trail"))->ParticleCount(), Effect(Part(fresh, "Trail"))->ParticleCount());
        EXPECT_EQ(Effect(Part(reused, "Trail"))->Time(), Effect(Part(fresh, "Trail"))->Time());
    }

    const SceneTemplate* spark = nullptr;
    EffectPool pool;
};

TEST_F(EffectPoolTest, AnEndedCopyIsReusedAndStartsAsANewCopyWould)
{
    const Vec3 first{1, 0, 2};
    SceneObject* copy = pool.Take(*spark, first, Quat::Identity()).Get();
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->GetTransform().Position(), first);
    EXPECT_GT(Effect(copy)->ParticleCount(), 0) << "the burst shows in the frame it is taken";

    // While it runs, a second effect needs a copy of its own.
    Step(3);
    SceneObject* second = pool.Take(*spark, first, Quat::Identity()).Get();
    EXPECT_NE(second, copy);
    EXPECT_EQ(pool.Size(), 2);

    // What a run and its users can leave behind on a copy: a parent, moved
    // and switched parts, a tween still going.
    SceneObject* cart = Make("Cart");
    cart->GetTransform().SetPosition({0, 5, 0});
    copy->GetTransform().SetParent(&cart->GetTransform(), true);
    SceneObject* trail = Part(copy, "Trail");
    trail->GetTransform().SetLocalPosition({3, 3, 3});
    trail->GetTransform().SetLocalScale({2, 2, 2});
    Part(copy, "Glow")->SetActive(true);
    Effect(trail)->SetEnabled(false);
    Tweens::LocalMove(trail->GetTransform(), {9, 9, 9}, 10.0f);
    Step(40); // both runs end
    ASSERT_FALSE(Effect(copy)->IsAlive());

    const Vec3 there{-4, 0.5f, 7};
    const Quat turned = Quat::Euler({0, 90, 0});
    const EffectPool::Run run = pool.Take(*spark, there, turned);
    SceneObject* reused = run.Get();
    SceneObject* fresh = spark->Instantiate(there, turned, nullptr);
    ASSERT_TRUE(reused == copy || reused == second) << "an ended copy is taken, not a new one";
    EXPECT_EQ(pool.Size(), 2);
    ExpectLikeNew(reused, fresh, "when taken");
    EXPECT_TRUE(pool.IsLatest(run));
    Step(5);
    ExpectLikeNew(reused, fresh, "five frames on (the old tween does not move it)");
}

TEST_F(EffectPoolTest, ACopyDestroyedElsewhereLeavesThePool)
{
    SceneObject* copy = pool.Take(*spark, {}, Quat::Identity()).Get();
    Step(40);
    world.Destroy(Part(copy, "Trail"));
    Step();
    SceneObject* next = pool.Take(*spark, {}, Quat::Identity()).Get();
    EXPECT_NE(next, copy) << "a copy missing a part is not handed out";
    EXPECT_EQ(pool.Size(), 1);
    EXPECT_TRUE(Part(next, "Trail"));
}

TEST_F(EffectPoolTest, ASwitchedOffCopyIsFreeAndItsEarlierRunIsNoLongerTheLatest)
{
    const EffectPool::Run first = pool.Take(*spark, {}, Quat::Identity());
    SceneObject* copy = first.Get();
    copy->SetActive(false); // its effects stop where they are
    const EffectPool::Run again = pool.Take(*spark, {1, 1, 1}, Quat::Identity());
    EXPECT_EQ(again.Get(), copy);
    EXPECT_TRUE(copy->ActiveInHierarchy());
    EXPECT_TRUE(Effect(copy)->IsPlaying());
    // Whoever held the first run must not reach the second through it.
    EXPECT_FALSE(pool.IsLatest(first));
    EXPECT_TRUE(pool.IsLatest(again));
}

// Filled at load: the copies wait switched off, play takes them without
// building any, and only an effect beyond them builds a new copy.
TEST_F(EffectPoolTest, FilledCopiesWaitOffAndAreTakenBeforeAnyIsBuilt)
{
    pool.Fill(*spark, 2);
    ASSERT_EQ(pool.Size(*spark), 2);
    std::vector<ParticleSystem*> effects;
    world.FindComponents(effects, true);
    for (const ParticleSystem* e : effects)
        EXPECT_FALSE(e->GetObject().ActiveInHierarchy()) << "a filled copy is switched off";
    pool.Fill(*spark, 2); // filled already: nothing more
    EXPECT_EQ(pool.Size(), 2);

    const Vec3 there{3, 0, -2};
    SceneObject* a = pool.Take(*spark, there, Quat::Identity()).Get();
    SceneObject* b = pool.Take(*spark, there, Quat::Identity()).Get();
    ASSERT_TRUE(a && b);
    EXPECT_NE(a, b);
    EXPECT_EQ(pool.Size(), 2) << "both taken from the filled copies";
    SceneObject* fresh = spark->Instantiate(there, Quat::Identity(), nullptr);
    ExpectLikeNew(a, fresh, "a filled copy's first run");
    Step(5);
    ExpectLikeNew(b, fresh, "five frames on");

    // Both still running: a third effect builds a copy of its own.
    SceneObject* c = pool.Take(*spark, there, Quat::Identity()).Get();
    EXPECT_TRUE(c && c != a && c != b);
    EXPECT_EQ(pool.Size(), 3);
}

} // namespace
