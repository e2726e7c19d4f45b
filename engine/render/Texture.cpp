/*
 * Registers the base texture type, which adds no fields of its own.
 */
#include "engine/render/Texture.h"

namespace engine {

ENGINE_DEFINE_TYPE(Texture, DataAsset) {}

} // namespace engine
