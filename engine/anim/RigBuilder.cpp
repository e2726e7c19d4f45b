/*
 * Runs the constraints of each active layer in list order and puts them back at rest when their
 * layer goes off. `wasActive` records which layers ran last, so the reset happens once, on the
 * change. While enabled, the builder is registered with the world's RigSystem, which drives
 * Evaluate.
 */
#include "engine/anim/RigBuilder.h"

#include <string>

#include "engine/anim/DampedTransform.h"
#include "engine/anim/Rig.h"
#include "engine/anim/RigSystem.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

namespace engine {

ENGINE_DEFINE_TYPE(RigLayer, void)
{
    t.Field<&RigLayer::rig>("rig");
    t.Field<&RigLayer::active>("active");
}

ENGINE_DEFINE_TYPE(RigBuilder, Component)
{
    t.Field<&RigBuilder::layers>("layers");
}

void RigBuilder::SetLayerActive(int layer, bool active)
{
    if (layer < 0 || layer >= LayerCount()) {
        Log::Warning(this, "has no layer {} (it has {})", layer, LayerCount());
        return;
    }
    layers[static_cast<size_t>(layer)].active = active;
}

bool RigBuilder::IsLayerActive(int layer) const
{
    return layer >= 0 && layer < LayerCount() && layers[static_cast<size_t>(layer)].active;
}

void RigBuilder::SwitchOff(size_t layer)
{
    if (layer < wasActive.size())
        wasActive[layer] = false;
    Rig* rig = layers[layer].rig.Get();
    if (!rig)
        return;
    // CollectConstraints appends, so the shared list must be emptied before each use.
    scratch.clear();
    rig->CollectConstraints(scratch);
    for (DampedTransform* c : scratch)
        c->RestoreRest();
}

void RigBuilder::Evaluate(float deltaTime)
{
    // `layers` can change length at run time; a new entry starts as not active, so it is not reset
    // before it has run.
    wasActive.resize(layers.size(), false);
    for (size_t i = 0; i < layers.size(); ++i) {
        Rig* rig = layers[i].rig.Get();
        const bool on = layers[i].active && rig && rig->IsActiveAndEnabled();
        if (!on) {
            // This catches every way of going off: the flag, a disabled rig or a missing one.
            if (wasActive[i])
                SwitchOff(i);
            continue;
        }
        wasActive[i] = true;
        scratch.clear();
        rig->CollectConstraints(scratch);
        for (DampedTransform* c : scratch)
            c->Evaluate(deltaTime, rig->weight);
    }
}

void RigBuilder::OnEnable() { GetObject().GetWorld().System<RigSystem>().Add(*this); }

void RigBuilder::OnDisable()
{
    if (RigSystem* s = GetObject().GetWorld().FindSystem<RigSystem>())
        s->Remove(*this);
    // `layers` may have grown since the last evaluation, hence the bounds check on `wasActive`.
    for (size_t i = 0; i < layers.size(); ++i)
        if (i < wasActive.size() && wasActive[i])
            SwitchOff(i);
}

} // namespace engine
