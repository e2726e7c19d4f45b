#pragma once
// The rig layers of an animated object, evaluated every frame after the
// after-update steps, layer after layer in list order.
//
// A layer can be switched off (`SetLayerActive`, or its `active` flag
// written directly); so can its rig component. A layer that goes off puts
// its constrained objects back in their rest poses, so they move rigidly
// with their parents, and when it comes back on the damping starts again
// from rest, without a jump. Disabling the builder switches every layer off
// the same way.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class DampedTransform;
class Rig;

struct RigLayer {
    ENGINE_STRUCT(RigLayer)
    Ref<Rig> rig;
    bool active = true;
};

class RigBuilder : public Component {
    ENGINE_OBJECT(RigBuilder)
public:
    int LayerCount() const { return static_cast<int>(layers.size()); }
    // Out-of-range layers are ignored with a warning.
    void SetLayerActive(int layer, bool active);
    bool IsLayerActive(int layer) const;
    // One frame of every layer (the frame calls this).
    void Evaluate(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

    std::vector<RigLayer> layers;

private:
    void SwitchOff(size_t layer);

    std::vector<bool> wasActive; // per layer, as of the last evaluation
    std::vector<DampedTransform*> scratch;
};

} // namespace engine
