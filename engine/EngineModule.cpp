#include "engine/EngineModule.h"

#include "engine/core/Component.h"
#include "engine/core/DataAsset.h"
#include "engine/core/TypeRegistry.h"

namespace engine {

void RegisterEngineTypes()
{
    TypeModule m;
    m.name = "Engine";
    // Every reflected engine class that content may name, in declaration order.
    m.types = {
        &Object::StaticType(),
        &SceneObject::StaticType(),
        &Component::StaticType(),
        &DataAsset::StaticType(),
    };
    TypeRegistry::Get().AddModule(std::move(m));
}

} // namespace engine
