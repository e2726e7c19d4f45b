#pragma once
// Base of every texture a material or a property block can refer to. The
// pixels themselves are the renderer's business; this is the asset content
// names with {"asset": "Textures/Name"}.

#include "engine/core/DataAsset.h"

namespace engine {

class Texture : public DataAsset {
    ENGINE_OBJECT(Texture)
public:
    Texture() = default;
};

} // namespace engine
