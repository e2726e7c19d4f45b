/*
 * Passes the frame's delta time to each listed animator, in list order.
 */
#include "engine/anim/AnimatorSystem.h"

#include "engine/anim/Animator.h"

namespace engine {

void AnimatorSystem::OnAdvance(World&)
{
    const float dt = world.time.deltaTime;
    animators.ForEach([dt](Animator& a) { a.Advance(dt); });
}

} // namespace engine
