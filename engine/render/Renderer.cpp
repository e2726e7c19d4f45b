/*
 * Keeps the property blocks of a renderer in step with its material slots: the material list
 * decides which slots exist, and the block list grows when a slot is given a block and is cut when
 * slots go.
 */
#include "engine/render/Renderer.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Material.h"

namespace engine {

ENGINE_DEFINE_TYPE(Renderer, Component)
{
    t.Abstract();
    t.Field<&Renderer::sharedMaterials>("sharedMaterials").Private();
}

Material* Renderer::GetSharedMaterial(int slot) const
{
    if (slot < 0 || slot >= MaterialCount())
        return nullptr;
    return sharedMaterials[static_cast<size_t>(slot)];
}

void Renderer::SetSharedMaterials(std::vector<Material*> materials)
{
    sharedMaterials = std::move(materials);
    // Going from three materials to two drops the block of slot 2; a longer material list needs no
    // new blocks, as a missing one reads as no overrides.
    if (propertyBlocks.size() > sharedMaterials.size())
        propertyBlocks.resize(sharedMaterials.size());
}

void Renderer::SetPropertyBlock(const MaterialPropertyBlock& block, int slot)
{
    if (slot < 0 || slot >= MaterialCount()) {
        Log::Error(this, "no material slot {} (it has {}); the property block is ignored", slot, MaterialCount());
        return;
    }
    const auto index = static_cast<size_t>(slot);
    if (propertyBlocks.size() <= index)
        propertyBlocks.resize(index + 1);
    propertyBlocks[index] = block;
}

void Renderer::GetPropertyBlock(MaterialPropertyBlock& out, int slot) const
{
    if (const MaterialPropertyBlock* block = PropertyBlock(slot))
        out = *block;
    else
        out.Clear();
}

const MaterialPropertyBlock* Renderer::PropertyBlock(int slot) const
{
    if (slot < 0 || slot >= MaterialCount() || static_cast<size_t>(slot) >= propertyBlocks.size())
        return nullptr;
    const MaterialPropertyBlock& block = propertyBlocks[static_cast<size_t>(slot)];
    // An empty block reads as none, which is how setting one clears a slot.
    return block.IsEmpty() ? nullptr : &block;
}

} // namespace engine
