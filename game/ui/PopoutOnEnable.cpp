/*
 * Restarts a scale tween from zero whenever the object is enabled.
 */
#include "game/ui/PopoutOnEnable.h"

#include "engine/tween/Tweens.h"

using namespace engine;

ENGINE_DEFINE_TYPE(PopoutOnEnable, Component)
{
    t.Field<&PopoutOnEnable::popoutSpeed>("popoutSpeed");
}

void PopoutOnEnable::OnEnable()
{
    Transform& t = GetTransform();
    Tweens::Complete(t, false);
    // Read after the old tween is completed and before the scale is zeroed; otherwise a partial or
    // zero scale would become the new target.
    const Vec3 full = t.LocalScale();
    t.SetLocalScale(Vec3::Zero());
    Tweens::Scale(t, full, popoutSpeed).SetEase(Ease::OutBack, 1.5f).SetRealTime();
}
