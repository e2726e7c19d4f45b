/*
 * Hands the same frame time to Evaluate on each registered rig builder.
 */
#include "engine/anim/RigSystem.h"

#include "engine/anim/RigBuilder.h"

namespace engine {

void RigSystem::OnAfterLateFrame(World&)
{
    const float dt = world.time.deltaTime;
    builders.ForEach([dt](RigBuilder& b) { b.Evaluate(dt); });
}

} // namespace engine
