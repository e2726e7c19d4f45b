#include "game/tutorial/Arrow.h"

#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/tween/Tweens.h"
#include "game/mining/Activator.h"
#include "game/rendering/UnifiedRenderer.h"

using namespace engine;

ENGINE_DEFINE_TYPE(Arrow, engine::Component)
{
    t.Field<&Arrow::motionTime>("motionTime");
    t.Field<&Arrow::unifiedRenderer>("unifiedRenderer");
    t.Field<&Arrow::cam>("cam").RunTime();
    t.Field<&Arrow::myColor>("myColor");
    t.Field<&Arrow::activator>("activator").RunTime();
    t.Field<&Arrow::activatorColor>("activatorColor");
}

void Arrow::OnFirstFrame() { StartRoutine(Appear()); }

Routine Arrow::Appear()
{
    // The tutorial places the copy and sets `cam` and `activator` in the
    // frame it is made; start from where it ends up.
    co_await WaitEndOfFrame{};
    LookAtCam();
    Move();
    SetColor();
}

// Put away for a later stage, it stops as one destroyed does.
void Arrow::OnDisable() { OnDestroy(); }

void Arrow::OnDestroy()
{
    // The border keeps the colour it has at this moment.
    Tweens::Kill(GetTransform());
    activatorColor.Kill();
}

void Arrow::LookAtCam()
{
    SceneObject* camera = cam.Get();
    if (!camera)
        return;
    Transform& self = GetTransform();
    const Vec3 here = self.Position();
    const Vec3 eye = camera->GetTransform().Position();
    // Turns about the vertical axis only, so the arrow stays upright while it
    // faces the camera; a camera straight above leaves it as it is.
    const Vec3 level{eye.x, here.y, eye.z};
    if (level.x == here.x && level.z == here.z)
        return;
    self.LookAt(level);
}

void Arrow::Move()
{
    Transform& self = GetTransform();
    Tweens::Move(self, self.Position() - self.Up(), motionTime)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Yoyo)
        .SetOwner(this);
    activatorColor.Kill();
    activatorColor = {};
    if (Activator* zone = activator.Get())
        if (SpriteRenderer* border = zone->border.Get())
            activatorColor = Tweens::ColorTo(*border, myColor, motionTime)
                                 .SetEase(Ease::Linear)
                                 .SetLoops(-1, LoopType::Yoyo)
                                 .SetOwner(this);
}

void Arrow::SetColor()
{
    if (UnifiedRenderer* renderer = unifiedRenderer.Get())
        renderer->TrySetPropertyValue(COLOR_PROPERTY, myColor, -1, true);
}
