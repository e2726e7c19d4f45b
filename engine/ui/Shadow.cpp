/*
 * Registers the shadow's offset, colour and alpha settings as named fields of its type.
 */
#include "engine/ui/Shadow.h"

namespace engine {

ENGINE_DEFINE_TYPE(Shadow, Component)
{
    t.Field<&Shadow::effectColor>("effectColor");
    t.Field<&Shadow::effectDistance>("effectDistance");
    t.Field<&Shadow::useGraphicAlpha>("useGraphicAlpha");
}

} // namespace engine
