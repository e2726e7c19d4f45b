#pragma once
// Base of the components that draw something: the shared materials, one per
// material slot, and one property block per slot with the object's own values.
// Drawing reads SharedMaterials() and PropertyBlock(slot); it never changes them.

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/MaterialPropertyBlock.h"

namespace engine {

class Material;

class Renderer : public Component {
    ENGINE_OBJECT(Renderer)
public:
    // Number of material slots.
    int MaterialCount() const { return static_cast<int>(sharedMaterials.size()); }
    // The material of `slot`, or null for an empty slot or one out of range.
    Material* GetSharedMaterial(int slot) const;
    const std::vector<Material*>& SharedMaterials() const { return sharedMaterials; }
    // Blocks of slots that are gone are dropped with them.
    void SetSharedMaterials(std::vector<Material*> materials);

    // Copies `block` into the renderer for `slot`; an empty block removes the
    // slot's overrides. A slot out of range is refused with an error.
    void SetPropertyBlock(const MaterialPropertyBlock& block, int slot);
    // Copies the block of `slot` into `out` (empty when there is none).
    void GetPropertyBlock(MaterialPropertyBlock& out, int slot) const;
    bool HasPropertyBlock(int slot) const { return PropertyBlock(slot) != nullptr; }
    // The overrides of `slot` for drawing, or null when it has none.
    const MaterialPropertyBlock* PropertyBlock(int slot) const;

protected:
    Renderer() = default;

private:
    std::vector<Material*> sharedMaterials; // one per slot; may hold empty slots
    // Indexed by slot; may be shorter than the slot list.
    std::vector<MaterialPropertyBlock> propertyBlocks;
};

} // namespace engine
