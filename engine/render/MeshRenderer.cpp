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

bool MeshRenderer::LoadModel(std::string& error) const
{
    const size_t hash = mesh.find('#');
    if (hash == std::string::npos || MeshLibrary::Find(mesh))
        return true;
    return Model::Load(std::string_view(mesh).substr(0, hash), error) != nullptr;
}

void MeshRenderer::OnAfterDeserialize()
{
    std::string error;
    if (!LoadModel(error))
        Log::Error(this, "{}", error);
}

// A file that cannot be read is told of by the copies, which try again.
void MeshRenderer::OnPreload()
{
    std::string error;
    LoadModel(error);
}

} // namespace engine
