// The reflection and routine examples that docs/engine-core.md and
// engine/core/TypeInfo.h quote, built and run here so they stay true.

#include <gtest/gtest.h>

#include "engine/core/Routine.h"
#include "engine/core/TypeInfo.h"
#include "game/core/DependencyBehaviour.h"
#include "game/economy/Stacking.h"
#include "game/mining/Mineral.h"
#include "support/WorldFixture.h"

// In a namespace of its own: the game has a Gem of its own.
namespace example {

// [reflection]
class Gem : public DependencyBehaviour {
    ENGINE_OBJECT(Gem)
public:
    Mineral* mineral = nullptr;            // data asset
    engine::Ref<Stacking> stacking;        // component reference
    float tweenTime = 0.5f;

    void GotMined();
};

ENGINE_DEFINE_TYPE(Gem, DependencyBehaviour)
{
    t.Field<&Gem::mineral>("mineral");
    t.Field<&Gem::stacking>("stacking").Dependency();
    t.Field<&Gem::tweenTime>("tweenTime");
    t.Method<&Gem::GotMined>("GotMined");
    // t.Priority(-1); t.Abstract(); t.FullName("Korvo.X"); t.Mark("SomeAttribute");
}
// [/reflection]

void Gem::GotMined() {}

class Blinker : public engine::Component {
    ENGINE_OBJECT(Blinker)
public:
    bool ready = false;
    int reached = 0;

    engine::Routine Other();
    engine::Routine Pulse();
    void Start();
};

ENGINE_DEFINE_TYPE(Blinker, engine::Component) {}

engine::Routine Blinker::Other()
{
    ++reached;
    co_return;
}

// [routine]
engine::Routine Blinker::Pulse()
{
    co_await engine::WaitSeconds{0.2f};      // scaled time
    co_await engine::WaitRealSeconds{1.0f};  // real time
    co_await engine::NextFrame{};
    co_await engine::WaitEndOfFrame{};
    co_await engine::WaitUntil{[this] { return ready; }};
    co_await Other();                        // another routine, to its end
}

void Blinker::Start()
{
    engine::RoutineId id = StartRoutine(Pulse());
    (void)id; // StopRoutine(id) ends it early
}
// [/routine]

} // namespace example

namespace {

TEST(ReflectionExample, TheQuotedTableDescribesTheClass)
{
    const engine::TypeInfo& t = example::Gem::StaticType();
    ASSERT_NE(t.FindField("mineral"), nullptr);
    EXPECT_EQ(t.FindField("mineral")->type.kind, engine::ValueKind::Asset);
    ASSERT_NE(t.FindField("stacking"), nullptr);
    EXPECT_TRUE(t.FindField("stacking")->Is(engine::FIELD_DEPENDENCY));
    EXPECT_EQ(t.FindField("tweenTime")->type.kind, engine::ValueKind::Float);
}

class RoutineExample : public WorldTest {};

TEST_F(RoutineExample, TheQuotedRoutineRunsToItsEndOnceReady)
{
    auto* blinker = Make("Blinker")->AddComponent<example::Blinker>();
    blinker->Start();
    Step(90); // past both waits
    EXPECT_EQ(blinker->reached, 0) << "the routine waits for ready";
    blinker->ready = true;
    Step(2);
    EXPECT_EQ(blinker->reached, 1) << "the routine reached its last await";
}

} // namespace
