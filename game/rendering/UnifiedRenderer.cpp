/*
 * Turns a list of named overrides into one property block per material slot and hands the blocks
 * to the object's renderer. Edits change the list first; a rebuild then sizes and empties the
 * blocks, writes the entries in list order and passes the result on, so a later entry wins over an
 * earlier one of the same name and slot. Emptying has to come before writing, or values of removed
 * entries would stay in the blocks. A second component on one object marks itself refused in
 * OnCreate, and from then on hands nothing over.
 */
#include "game/rendering/UnifiedRenderer.h"

#include <algorithm>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

using namespace engine;

ENGINE_DEFINE_TYPE(UnifiedRenderer, Component)
{
    t.FullName("Trelle.UnifiedRenderer.UnifiedRenderer");
    t.Mark("RequireComponent(Renderer)");
    t.Mark("DisallowMultipleComponent");
    t.Mark("ExecuteAlways");
    t.Field<&UnifiedRenderer::materialProperties>("materialProperties");
    t.Method<&UnifiedRenderer::ClearUnusedData>("ClearUnusedData");
}

// [SECTION] Entries

MaterialPropertyData* UnifiedRenderer::AddProperty(std::string_view identifier, const PropertyValue& value,
                                                   int materialIndex)
{
    if (GetPropertyData(identifier, materialIndex))
        return nullptr;
    return AppendEntry(identifier, materialIndex, value);
}

MaterialPropertyData* UnifiedRenderer::AppendEntry(std::string_view identifier, int materialIndex,
                                                   const PropertyValue& value)
{
    const std::string name(identifier);
    materialProperties.emplace_back(name, name, "unknown", materialIndex, value);
    return &materialProperties.back();
}

void UnifiedRenderer::RemoveProperty(std::string_view identifier, int materialIndex)
{
    if (const MaterialPropertyData* entry = GetPropertyData(identifier, materialIndex))
        RemoveProperty(*entry);
}

void UnifiedRenderer::RemoveProperty(const MaterialPropertyData& dataToRemove)
{
    // By address: an equal entry for another purpose must not go in its place.
    auto it = std::find_if(materialProperties.begin(), materialProperties.end(),
                           [&](const MaterialPropertyData& e) { return &e == &dataToRemove; });
    // An entry from outside the list, such as a copy, removes nothing, though the blocks are still
    // rebuilt. After the erase `dataToRemove` no longer refers to the removed entry, so it must
    // not be read below.
    if (it != materialProperties.end())
        materialProperties.erase(it);
    ClearPropertyBlocks();
    UpdateListMembers();
    ApplyBlock(false);
}

void UnifiedRenderer::DiscardAllProperties()
{
    materialProperties.clear();
    ClearPropertyBlocks();
    UpdateListMembers();
    ApplyBlock(false);
}

bool UnifiedRenderer::HasProperty(std::string_view identifier, int materialIndex) const
{
    return GetPropertyData(identifier, materialIndex) != nullptr;
}

void UnifiedRenderer::EnableColorHDR(std::string_view identifier, int matIndex, bool isEnabled)
{
    if (MaterialPropertyData* entry = GetPropertyData(identifier, matIndex))
        entry->EnableHDR(isEnabled);
}

bool UnifiedRenderer::ContainsIdenticalData(const MaterialPropertyData& newData) const
{
    // An entry of the list counts itself once: alone it gives 1 and false, with one equal twin it
    // gives 2 and true.
    return std::count(materialProperties.begin(), materialProperties.end(), newData) > 1;
}

void UnifiedRenderer::UpdatePropertyMaterialIndex(MaterialPropertyData& data, int index)
{
    // Changes `data` in place, so it must be an entry of the list for the rebuild to show it.
    // Every slot is emptied first, which takes the value off the old slot. The index is not
    // checked here: 5 on a renderer with two materials is stored, then reported and skipped by
    // ApplyBlock.
    data.UpdateMaterialID(index);
    ClearPropertyBlocks();
    UpdateListMembers();
    ApplyBlock(false);
}

MaterialPropertyData* UnifiedRenderer::GetPropertyData(std::string_view identifier, int matIndex)
{
    // Shares the search with the const overload; casting const away is allowed because this object
    // is not const here.
    return const_cast<MaterialPropertyData*>(std::as_const(*this).GetPropertyData(identifier, matIndex));
}

const MaterialPropertyData* UnifiedRenderer::GetPropertyData(std::string_view identifier, int matIndex) const
{
    // Both name and slot must match, so asking for slot 0 does not find an entry stored for -1,
    // although that entry is drawn on slot 0 too. Of several matches the first is returned.
    for (const MaterialPropertyData& e : materialProperties)
        if (e.internalName == identifier && e.materialId == matIndex)
            return &e;
    return nullptr;
}

// [SECTION] Values

const Material* UnifiedRenderer::MaterialForReading(int matIndex)
{
    const int count = GetMaterialCount();
    // Has to come before the clamp, whose upper bound would be -1, below its lower one.
    if (count == 0)
        return nullptr;
    // With three materials, -1 reads slot 0 and 7 reads slot 2.
    return GetRenderer()->GetSharedMaterial(std::clamp(matIndex, 0, count - 1));
}

bool UnifiedRenderer::SetEntryValue(MaterialPropertyData* entry, std::string_view identifier, int materialIndex,
                                    const PropertyValue& value)
{
    auto fail = [&](const std::string& why) {
        Log::Error(&GetObject(), "Unified Renderer: Cannot set property '{}': {}", identifier, why);
        return false;
    };
    // TrySetPropertyValue passes null when there is no entry and it may not add one.
    if (!entry)
        return fail("it has no entry for material slot " + std::to_string(materialIndex));
    const MaterialPropertyData::StoreResult result = entry->Store(value, nullptr);
    // This return skips the rebuild. An entry that TrySetPropertyValue has just added stays in the
    // list, but reaches the blocks only with the next rebuild.
    if (result == MaterialPropertyData::StoreResult::NoType)
        return fail("the value is empty and names no type");
    // Applied even when the value was refused, so the blocks always show the list.
    ApplyPropertiesToBlock();
    return result == MaterialPropertyData::StoreResult::Stored;
}

void UnifiedRenderer::WarnAddingAutomatically(std::string_view identifier)
{
    Log::Warning(this,
                 "Unified Renderer: Property with name '{}' was not found on object '{}'. <b>Adding it "
                 "automatically</b>",
                 identifier, GetObject().Name());
}

void UnifiedRenderer::WarnNoPropertyOfType(std::string_view identifier, const PropertyType& type)
{
    Log::Warning(this, "Unified Renderer: Property with name '{} and type {}", identifier, type.Name());
}

// [SECTION] Blocks

Renderer* UnifiedRenderer::GetRenderer()
{
    // Looked up on first use and again on each call while absent, so a renderer added later is
    // still found.
    if (!_renderer)
        _renderer = GetObject().GetComponent<Renderer>();
    return _renderer.Get();
}

MeshRenderer* UnifiedRenderer::GetMeshFilter()
{
    if (!_meshFilter)
        _meshFilter = GetObject().GetComponent<MeshRenderer>();
    return _meshFilter.Get();
}

int UnifiedRenderer::GetMaterialCount()
{
    Renderer* renderer = GetRenderer();
    // Zero without a renderer, which leaves UpdateListMembers with no blocks and
    // MaterialForReading with no material.
    return renderer ? renderer->MaterialCount() : 0;
}

void UnifiedRenderer::ApplyPropertiesToBlock()
{
    UpdateListMembers();
    ApplyBlock(false);
}

void UnifiedRenderer::Reserve(int entries)
{
    if (refused)
        return;
    // A negative count reserves nothing extra. Growing the list can move its entries, so pointers
    // to them must be fetched again after this call.
    materialProperties.reserve(materialProperties.size() + static_cast<size_t>(std::max(entries, 0)));
    Renderer* renderer = GetRenderer();
    if (!renderer)
        return;
    // A block keeps its storage when it is emptied, and so does a copy that
    // an emptied block is copied over: fill each once, hand it over, then
    // hand over what the list holds now.
    UpdateListMembers();
    for (MaterialPropertyBlock& block : propertyBlocks) {
        block.SetFloat(0, 0.0f);
        block.SetColor(0, Color::Clear());
        block.SetVector(0, Vec4{});
    }
    // The values just written reach the renderer here. The rebuild below takes them off again
    // within the same call, so nothing may return in between.
    SetAllBlocks();
    UpdateListMembers();
    ApplyBlock(false);
}

void UnifiedRenderer::UpdateListMembers()
{
    // Emptied blocks keep their storage, so a rebuild after the first one does
    // not allocate.
    propertyBlocks.resize(static_cast<size_t>(GetMaterialCount()));
    for (MaterialPropertyBlock& block : propertyBlocks)
        block.Clear();
}

void UnifiedRenderer::ApplyBlock(bool getBlocksFirst)
{
    // Without a renderer there is nothing to hand blocks to; that was reported
    // once when the component was enabled.
    if (refused || !GetRenderer())
        return;
    const int count = static_cast<int>(propertyBlocks.size());
    if (getBlocksFirst)
        for (int i = 0; i < count; ++i)
            GetRenderer()->GetPropertyBlock(propertyBlocks[static_cast<size_t>(i)], i);

    for (const MaterialPropertyData& entry : materialProperties) {
        // One entry content cannot apply must not take the others down with it.
        const PropertyType* type = entry.GetValueType();
        // Without a type there is no telling which value field to write. The error is repeated on
        // each rebuild until the entry is changed or removed.
        if (!type) {
            Log::Error(this,
                       "Unified Renderer: The type '{}' of property '{}' cannot be resolved; the entry is skipped",
                       entry.typeName, entry.internalName);
            continue;
        }
        // An index of -1 stands for every slot: with three materials the value goes to blocks 0, 1
        // and 2. A later entry for slot 1 overrides it there, while an earlier one is overwritten
        // by it.
        if (entry.materialId == -1) {
            for (int i = 0; i < count; ++i)
                SetBlockValue(entry.internalName, *type, i, entry);
        } else if (entry.materialId >= 0 && entry.materialId < count) {
            SetBlockValue(entry.internalName, *type, entry.materialId, entry);
        } else {
            Log::Error(this,
                       "Unified Renderer: Property '{}' is for material slot {}, but the renderer has {}; the entry is "
                       "skipped",
                       entry.internalName, entry.materialId, count);
        }
    }
    // Runs for an empty list too; that is how removed overrides disappear from the renderer.
    SetAllBlocks();
}

void UnifiedRenderer::SetBlockValue(const std::string& internalName, const PropertyType& valueType, int matIndex,
                                    const MaterialPropertyData& propertyData)
{
    // The index is not checked here: ApplyBlock passes only slots from 0 to the block count less
    // one.
    MaterialPropertyBlock& block = propertyBlocks[static_cast<size_t>(matIndex)];
    switch (valueType.Kind()) {
    case PropertyKind::Float:
        block.SetFloat(internalName, propertyData.floatValue);
        break;
    case PropertyKind::Color:
        block.SetColor(internalName, propertyData.isHdr ? propertyData.hdrColorValue : propertyData.colorValue);
        break;
    case PropertyKind::Vector:
        block.SetVector(internalName, propertyData.vectorValue);
        break;
    case PropertyKind::Texture:
        // An empty texture has no block value to stand for it: the slot's whole
        // block starts over, so earlier entries lose their effect on it.
        if (propertyData.textureValue)
            block.SetTexture(internalName, propertyData.textureValue);
        else
            block.Clear();
        break;
    case PropertyKind::Bool:
        // A bool travels as a float, 1 for true and 0 for false.
        block.SetFloat(internalName, propertyData.boolValue ? 1.0f : 0.0f);
        break;
    case PropertyKind::Int:
    case PropertyKind::Unsupported:
        break;
    }
}

void UnifiedRenderer::SetAllBlocks()
{
    Renderer* renderer = GetRenderer();
    // Block i belongs to slot i, so the counts must agree. If the materials changed after the
    // blocks were sized, nothing is handed over until UpdateListMembers resizes them.
    if (!renderer || static_cast<int>(propertyBlocks.size()) != renderer->MaterialCount())
        return;
    for (size_t i = 0; i < propertyBlocks.size(); ++i)
        renderer->SetPropertyBlock(propertyBlocks[i], static_cast<int>(i));
}

void UnifiedRenderer::ClearPropertyBlocks()
{
    // Sizes the blocks to the current slots first. Nothing is handed over here, so the renderer
    // learns of it only through a later ApplyBlock.
    UpdateListMembers();
    for (MaterialPropertyBlock& block : propertyBlocks)
        block.Clear();
}

// [SECTION] Steps

void UnifiedRenderer::OnCreate()
{
    // Looks only at components before this one, so of two the earlier stays and the later gives
    // way. One that is already being destroyed does not count, which lets a new one take its
    // place.
    for (const auto& c : GetObject().Components()) {
        if (c.get() == this)
            break;
        if (dynamic_cast<UnifiedRenderer*>(c.get()) && !c->IsDestroying()) {
            Log::Error(this, "Unified Renderer: the object already has a Unified Renderer; this second one is removed");
            // Set before Destroy, so that an OnEnable or OnDestroy that follows returns at once
            // and leaves the first component's blocks alone.
            refused = true;
            GetObject().GetWorld().Destroy(this);
            return;
        }
    }
}

void UnifiedRenderer::OnEnable()
{
    if (refused)
        return;
    if (!GetRenderer() && !reportedNoRenderer) {
        reportedNoRenderer = true;
        Log::Error(this, "Unified Renderer: the object has no renderer; its overrides are kept but reach nothing");
    }
    // Entries already in the list take effect here. Without a renderer this leaves no blocks and
    // ApplyBlock returns early.
    UpdateListMembers();
    ApplyBlock(false);
}

void UnifiedRenderer::OnDestroy()
{
    if (refused)
        return;
    // The renderer can outlive this component, so its blocks are emptied rather than left with the
    // last overrides.
    DiscardAllProperties();
}
