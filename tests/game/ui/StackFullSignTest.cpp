// The sign of a full stack: the "MAX" badge and the crystal counter's colour
// follow the stack's fill, as the mine zone counts it (entries, a large
// crystal twice, against the limit).

#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "game/core/Korvo/DependencyManager.h"
#include "game/core/PersistentBehaviourSetup.h"
#include "game/economy/Stacking.h"
#include "game/ui/StackFullSign.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

class StackFullSignTest : public WorldTest {
protected:
    void SetUp() override
    {
        PersistentBehaviourSetup::CreatePersistentInstance(Korvo::DependencyManager::StaticType());
        stack = Make("Miner")->AddComponent<Stacking>();
        stack->gemLimit = 4;
        badge->SetActive(true); // as authored by mistake: the sign hides it itself
        label->color = Color{0.2f, 0.1f, 0.1f, 1.0f};
        World::ActivationBatch batch(world);
        sign = Make("Counter")->AddComponent<StackFullSign>();
        sign->sign = badge;
        sign->counter = label;
        sign->fullColor = Color{1, 0, 0, 1};
    }

    void Fill(size_t entries)
    {
        stack->gemList.resize(entries);
        Step();
    }

    Stacking* stack = nullptr;
    SceneObject* badge = Make("Badge");
    TextLabel* label = Make("Crystals")->AddComponent<TextLabel>();
    StackFullSign* sign = nullptr;
};

} // namespace

TEST_F(StackFullSignTest, TheBadgeAndTheCounterColourFollowTheFill)
{
    const Color own{0.2f, 0.1f, 0.1f, 1.0f};
    Step();
    ASSERT_EQ(sign->stacking.Get(), stack) << "the stack is the sign's dependency";
    const struct {
        size_t entries;
        bool full;
    } steps[] = {
        {0, false}, {3, false}, {4, true}, {5, true}, {3, false}, {4, true}, {0, false},
    };
    for (const auto& s : steps) {
        Fill(s.entries);
        SCOPED_TRACE(testing::Message() << s.entries << " entries of 4");
        EXPECT_EQ(badge->ActiveSelf(), s.full);
        EXPECT_EQ(sign->ShowsFull(), s.full);
        EXPECT_TRUE(Near(label->color, s.full ? sign->fullColor : own));
    }

    // No stack (the gameplay scene going away): nothing is full.
    Fill(4);
    ASSERT_TRUE(badge->ActiveSelf());
    world.DestroyImmediate(&stack->GetObject());
    Step();
    EXPECT_FALSE(badge->ActiveSelf());
    EXPECT_TRUE(Near(label->color, own));
}
