// Colour tweens of UI images and text labels: the two colour kinds of the
// tween engine that write a Graphic's colour, registered on first use.

#include "engine/tween/TweenSystem.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"

namespace engine {

namespace {

void RegisterGraphicColorKinds()
{
    static const bool registered = [] {
        const TweenColorAccess access{
            [](const Object& target) { return static_cast<const Graphic&>(target).color; },
            [](Object& target, Color value) { static_cast<Graphic&>(target).color = value; }};
        RegisterColorKind(TweenKind::ImageColor, access);
        RegisterColorKind(TweenKind::TextColor, access);
        return true;
    }();
    (void)registered;
}

} // namespace

Tween Tweens::ColorTo(Image& image, Color end, float duration)
{
    RegisterGraphicColorKinds();
    return System().CreateColor(TweenKind::ImageColor, image.Handle(), end, duration);
}

Tween Tweens::ColorTo(TextLabel& label, Color end, float duration)
{
    RegisterGraphicColorKinds();
    return System().CreateColor(TweenKind::TextColor, label.Handle(), end, duration);
}

} // namespace engine
