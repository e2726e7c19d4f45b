/*
 * Checks that a camera rig keeps its starting offset from a target and catches up smoothly when
 * the target moves.
 */
#include <gtest/gtest.h>

#include "engine/core/Clock.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "game/mining/CameraController.h"

using namespace engine;

namespace {

TEST(CameraControllerFollow, KeepsItsOffsetFromTheTarget)
{
    SteppedClock clock;
    World world(clock);
    SceneObject* target = world.CreateObject("Miner");
    SceneObject* rig = world.CreateObject("Rig");
    rig->GetTransform().SetPosition({0, 5, -8});
    auto* follow = rig->AddComponent<CameraController>();
    follow->targetTransform = target;
    world.Frame();
    // Rig position minus target position, with the target still at the origin.
    EXPECT_TRUE(Near(follow->GetOffset(), {0, 5, -8}));
    target->GetTransform().SetPosition({10, 0, 0});
    world.Frame();
    const float firstStep = rig->GetTransform().Position().x;
    EXPECT_GT(firstStep, 0.0f); // smoothed: part of the way
    EXPECT_LT(firstStep, 10.0f);
    // Enough frames to settle at target plus offset: 10 + 0 along X, with height and depth
    // unchanged.
    world.Frames(240);
    EXPECT_TRUE(Near(rig->GetTransform().Position(), {10, 5, -8}, 1e-2f));
}

} // namespace
