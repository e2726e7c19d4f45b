/*
 * Publishes the engine's reflected classes to the type registry as one module and teaches the
 * scene templates to accept model files. A single function does both: it fills a local module with
 * pointers to the static types, hands it over, then installs the template resolver and a loader
 * for two file extensions. A model file reaches the template code as text, which the loader gets
 * from the loaded model.
 */
#include "engine/EngineModule.h"

#include <filesystem>

#include "engine/anim/Animator.h"
#include "engine/anim/DampedTransform.h"
#include "engine/anim/ParticleSystem.h"
#include "engine/anim/Rig.h"
#include "engine/anim/RigBuilder.h"
#include "engine/anim/TrackFollower.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/camera/Camera.h"
#include "engine/camera/CameraBrain.h"
#include "engine/camera/VirtualCamera.h"
#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/TypeRegistry.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Model.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/TextLabel.h"

namespace engine {

void RegisterEngineTypes()
{
    // Nothing here discovers classes: a new reflected class takes part only once its own line is
    // added to the list below.
    TypeModule m;
    m.name = "Engine";
    // Every reflected engine class that content may name, in declaration order.
    m.types = {
        &Object::StaticType(),
        &SceneObject::StaticType(),
        &Component::StaticType(),
        &DataAsset::StaticType(),
        &Renderer::StaticType(),
        &MeshRenderer::StaticType(),
        &Texture::StaticType(),
        &Texture2D::StaticType(),
        &Material::StaticType(),
        &AudioClip::StaticType(),
        &AudioSource::StaticType(),
        &BoxCollider::StaticType(),
        &TrackFollower::StaticType(),
        &Animator::StaticType(),
        &DampedTransform::StaticType(),
        &Rig::StaticType(),
        &RigBuilder::StaticType(),
        &ParticleSystem::StaticType(),
        &Camera::StaticType(),
        &VirtualCamera::StaticType(),
        &CameraBrain::StaticType(),
        &SpriteRenderer::StaticType(),
        &Light::StaticType(),
        &Graphic::StaticType(),
        &Image::StaticType(),
        &TextLabel::StaticType(),
        &RectTransform::StaticType(),
        &Canvas::StaticType(),
        &CanvasGroup::StaticType(),
        &Shadow::StaticType(),
        &Button::StaticType(),

    };
    // The module is moved into the registry, so m must not be read after this line.
    TypeRegistry::Get().AddModule(std::move(m));
    // Data assets and scene files may name templates ({"template": ...}),
    // model files among them.
    SceneTemplate::InstallResolver();
    // Both extensions share one loader, which captures nothing and treats them alike.
    for (const char* ext : {".gltf", ".glb"})
        SceneTemplate::AddFileKind(ext, [](std::string_view path, std::string& error) {
            // error is handed on to Load, and a null model becomes an empty string, so the caller
            // gets no template text for a file that did not load.
            const Model* model = Model::Load(path, error);
            // The file name without folder and extension is passed as the name: "props/crate.glb"
            // gives "crate".
            return model ? model->TemplateText(std::filesystem::path(path).stem().string()) : std::string();
        });
}

} // namespace engine
