/*
 * Registers the sprite's colour, sprite name and flat flag as fields under text keys.
 */
#include "engine/render/SpriteRenderer.h"

namespace engine {

ENGINE_DEFINE_TYPE(SpriteRenderer, Component)
{
    t.Field<&SpriteRenderer::color>("color");
    t.Field<&SpriteRenderer::sprite>("sprite");
    t.Field<&SpriteRenderer::flat>("flat");
}

} // namespace engine
