/*
 * Registers a graphic's fields and computes its drawn colour channel by channel; the group alpha
 * scales only alpha, never the colour channels.
 */
#include "engine/ui/Graphic.h"

namespace engine {

ENGINE_DEFINE_TYPE(Graphic, Component)
{
    t.Field<&Graphic::color>("color");
    t.Field<&Graphic::raycastTarget>("raycastTarget");
    t.Field<&Graphic::stateTint>("stateTint").RunTime().Hidden();
}

Color Graphic::DrawnColor(float groupAlpha) const
{
    return {color.r * stateTint.r, color.g * stateTint.g, color.b * stateTint.b,
            color.a * stateTint.a * groupAlpha};
}

} // namespace engine
