#include "engine/render/MeshRenderer.h"

namespace engine {

ENGINE_DEFINE_TYPE(MeshRenderer, Renderer)
{
    t.Field<&MeshRenderer::mesh>("mesh");
}

} // namespace engine
