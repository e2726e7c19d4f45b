/*
 * Registers the image path as the only field; in-memory pixels stay out.
 */
#include "engine/render/Texture2D.h"

namespace engine {

ENGINE_DEFINE_TYPE(Texture2D, Texture)
{
    t.Field<&Texture2D::image>("image");
}

} // namespace engine
