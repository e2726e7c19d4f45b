/*
 * Checks how an activator colours its border and title: the disabled colour is set at once on
 * creation, and later shifts fade over the tween time.
 */
#include <gtest/gtest.h>

#include "engine/core/SceneObject.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/TextLabel.h"
#include "game/mining/Activator.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {

TEST(ActivatorColours, StartDisabledAndFadeBothWays)
{
    SteppedClock clock;
    World world(clock);
    SceneObject* o = world.CreateObject("Indicator");
    auto* border = o->AddComponent<SpriteRenderer>();
    auto* title = o->AddComponent<TextLabel>();
    Activator* a = nullptr;
    {
        // Holds back the activator's start until the block closes, so that it starts with the
        // references and colours assigned here.
        World::ActivationBatch batch(world);
        a = o->AddComponent<Activator>();
        a->border = border;
        a->title = title;
        a->disabledColor = {0.2f, 0.2f, 0.2f, 1};
        a->enabledColor = {1, 1, 0, 1};
        a->tweenTime = 0.5f;
    }
    EXPECT_EQ(border->color, a->disabledColor); // at once, no fade
    EXPECT_EQ(title->color, a->disabledColor);

    a->ShiftColors(true);
    // The fade lasts 0.5 s: unfinished after 15 frames, finished after 35.
    world.Frames(15);
    EXPECT_FALSE(Near(title->color, a->enabledColor));
    world.Frames(20);
    EXPECT_TRUE(Near(title->color, a->enabledColor));
    EXPECT_TRUE(Near(border->color, a->enabledColor));

    // A quick on and off leaves both fades running on each target.
    a->ShiftColors(true);
    a->ShiftColors(false);
    world.Frame();
    EXPECT_TRUE(Tweens::IsTweening(title));
    // One fade from each call: the second does not replace the first.
    EXPECT_EQ(Tweens::Kill(title), 2);
}

} // namespace
