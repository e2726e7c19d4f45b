#include "engine/anim/Rig.h"

#include <algorithm>

#include "engine/anim/DampedTransform.h"
#include "engine/core/SceneObject.h"

namespace engine {

ENGINE_DEFINE_TYPE(Rig, Component)
{
    t.Field<&Rig::weight>("weight");
}

void Rig::CollectConstraints(std::vector<DampedTransform*>& out) const
{
    const auto first = static_cast<std::ptrdiff_t>(out.size());
    GetObject().GetComponentsInChildren<DampedTransform>(out);
    // Only what this call added: `out` may already hold a caller's entries.
    out.erase(std::remove_if(out.begin() + first, out.end(), [](DampedTransform* c) { return !c->Enabled(); }),
              out.end());
}

} // namespace engine
