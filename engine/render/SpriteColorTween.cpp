// Colour tweens of sprites: the tween engine's colour kind that writes a
// SpriteRenderer's colour, registered on first use.

#include "engine/render/SpriteRenderer.h"
#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"

namespace engine {

Tween Tweens::ColorTo(SpriteRenderer& sprite, Color end, float duration)
{
    static const bool registered = [] {
        RegisterColorKind(TweenKind::SpriteColor,
                          {[](const Object& target) { return static_cast<const SpriteRenderer&>(target).color; },
                           [](Object& target, Color value) { static_cast<SpriteRenderer&>(target).color = value; }});
        return true;
    }();
    (void)registered;
    return System().CreateColor(TweenKind::SpriteColor, sprite.Handle(), end, duration);
}

} // namespace engine
