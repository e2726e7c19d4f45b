/*
 * Registers the light's colour, intensity and shadow settings as named fields of its type.
 */
#include "engine/render/Light.h"

namespace engine {

ENGINE_DEFINE_TYPE(Light, Component)
{
    t.Field<&Light::color>("color");
    t.Field<&Light::intensity>("intensity");
    t.Field<&Light::shadows>("shadows");
    t.Field<&Light::shadowStrength>("shadowStrength");
}

} // namespace engine
