#include "engine/render/MeshRenderer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Mesh.h"
#include "engine/render/Model.h"

namespace engine {

ENGINE_DEFINE_TYPE(MeshRenderer, Renderer)
{
    t.Field<&MeshRenderer::mesh>("mesh");
}

void MeshRenderer::OnAfterDeserialize()
{
    const size_t hash = mesh.find('#');
    if (hash == std::string::npos || MeshLibrary::Find(mesh))
        return;
    std::string error;
    if (!Model::Load(std::string_view(mesh).substr(0, hash), error))
        Log::Error(this, "{}", error);
}

} // namespace engine
