#pragma once
// Per-object material overrides that leave the shared materials alone. The
// component keeps a list of MaterialPropertyData entries and, whenever the list
// or a value changes, rebuilds one property block per material slot of the
// renderer on its object from the whole list and hands the blocks over.
//
// Pointers to entries returned here point into the list: they are valid until
// an entry is next added or removed.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Material.h"
#include "engine/render/MaterialPropertyBlock.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "game/rendering/MaterialPropertyData.h"

class UnifiedRenderer : public engine::Component {
    ENGINE_OBJECT(UnifiedRenderer)
public:
    // Which name MaterialPropertyData::GetNameForDisplay shows.
    static inline bool UseDisplayPropertyName = false;

    // An entry for `identifier` on `materialIndex` holding the material's
    // current value, or null when there already is one. Blocks are not reapplied.
    template <class T>
    MaterialPropertyData* AddProperty(std::string_view identifier, int materialIndex = -1)
    {
        if (GetPropertyData(identifier, materialIndex))
            return nullptr;
        return AppendEntry(identifier, materialIndex, PropertyValue(ReadBaseValue<T>(identifier, materialIndex)));
    }
    // The same, holding `value`.
    MaterialPropertyData* AddProperty(std::string_view identifier, const PropertyValue& value, int materialIndex = -1);

    void RemoveProperty(std::string_view identifier, int materialIndex = -1);
    // Removes that very entry of the list, then rebuilds the blocks.
    void RemoveProperty(const MaterialPropertyData& dataToRemove);
    // Empties the list; the renderer is left with empty blocks.
    void DiscardAllProperties();
    // An entry with this name and exactly this slot (-1 matches only -1).
    bool HasProperty(std::string_view identifier, int materialIndex = -1) const;

    // Sets the entry's value and reapplies the blocks. Without an entry, adds
    // one first (holding the material's value) when `autoGenerate` is set.
    template <class T>
    bool TrySetPropertyValue(std::string_view identifier, const T& value, int materialIndex = -1,
                             bool autoGenerate = true)
    {
        MaterialPropertyData* entry = GetPropertyData(identifier, materialIndex);
        if (!entry && autoGenerate) {
            WarnAddingAutomatically(identifier);
            entry = AddProperty<T>(identifier, materialIndex);
        }
        return SetEntryValue(entry, identifier, materialIndex, PropertyValue(value));
    }

    // The entry's value when its type is exactly T; otherwise a warning, T's
    // default (an all-zero colour) and false. Without an entry, adds one
    // holding the material's value when `autoGenerate` is set.
    template <class T>
    bool TryGetPropertyValue(std::string_view identifier, T& value, int matIndex = -1, bool autoGenerate = true)
    {
        MaterialPropertyData* entry = GetPropertyData(identifier, matIndex);
        if (!entry && autoGenerate)
            entry = AddProperty<T>(identifier, matIndex);
        if (entry && entry->GetValueType() == &PropertyType::Of<T>()) {
            value = entry->GetValue().template As<T>();
            return true;
        }
        WarnNoPropertyOfType(identifier, PropertyType::Of<T>());
        value = DefaultOf<T>();
        return false;
    }

    // TryGetPropertyValue with automatic adding; T's default when it fails.
    template <class T>
    T GetPropertyValue(std::string_view identifier, int matIndex = -1)
    {
        T value{};
        TryGetPropertyValue(identifier, value, matIndex, true);
        return value;
    }

    // Switches the live colour field of the matching entry, carrying the colour
    // over. Blocks are not reapplied.
    void EnableColorHDR(std::string_view identifier, int matIndex = -1, bool isEnabled = true);
    // More than one entry of the list equals `newData`.
    bool ContainsIdenticalData(const MaterialPropertyData& newData) const;
    // Rebuilds every block from the list and hands them to the renderer.
    void ApplyPropertiesToBlock();
    // Makes room, now, for `entries` more entries and for a first float,
    // colour and vector value in every slot's block, here and on the
    // renderer, so that a first override set in play allocates nothing.
    // Nothing drawn changes: the blocks handed over stay as they were.
    void Reserve(int entries);
    void UpdatePropertyMaterialIndex(MaterialPropertyData& data, int index);
    // Editor command "Clear Unused Data".
    void ClearUnusedData() { ClearPropertyBlocks(); }

    engine::Renderer* GetRenderer();
    // The component that holds the object's mesh. This engine keeps the mesh
    // on the mesh renderer, which therefore serves as the mesh filter; none on
    // an object drawn otherwise (a sprite, say). Looked up again while absent.
    engine::MeshRenderer* GetMeshFilter();
    const std::vector<MaterialPropertyData>& GetMaterialProperties() const { return materialProperties; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;

    std::vector<MaterialPropertyData> materialProperties; // the overrides, in the order they apply

private:
    template <class T>
    static T DefaultOf()
    {
        if constexpr (std::is_same_v<T, engine::Color>)
            return engine::Color::Clear();
        else
            return T{};
    }

    // The shared material's value of `identifier` on `matIndex` (clamped to an
    // existing slot, so -1 reads slot 0); T's default without a material.
    template <class T>
    T ReadBaseValue(std::string_view identifier, int matIndex)
    {
        const engine::Material* material = MaterialForReading(matIndex);
        if (!material)
            return DefaultOf<T>();
        const int id = engine::ShaderProperty::Hash(identifier);
        if constexpr (std::is_same_v<T, int>)
            return material->GetInt(id);
        else if constexpr (std::is_same_v<T, bool>)
            return material->GetInt(id) != 0;
        else if constexpr (std::is_same_v<T, float>)
            return material->GetFloat(id);
        else if constexpr (std::is_same_v<T, engine::Color>)
            return material->GetColor(id);
        else if constexpr (std::is_same_v<T, engine::Vec4>)
            return material->GetVector(id);
        else if constexpr (IS_TEXTURE_POINTER<T>)
            return dynamic_cast<T>(material->GetTexture(id));
        else
            return DefaultOf<T>();
    }

    MaterialPropertyData* GetPropertyData(std::string_view identifier, int matIndex);
    const MaterialPropertyData* GetPropertyData(std::string_view identifier, int matIndex) const;
    MaterialPropertyData* AppendEntry(std::string_view identifier, int materialIndex, const PropertyValue& value);
    const engine::Material* MaterialForReading(int matIndex);
    bool SetEntryValue(MaterialPropertyData* entry, std::string_view identifier, int materialIndex,
                       const PropertyValue& value);
    void WarnAddingAutomatically(std::string_view identifier);
    void WarnNoPropertyOfType(std::string_view identifier, const PropertyType& type);

    int GetMaterialCount();
    void UpdateListMembers();
    void ApplyBlock(bool getBlocksFirst = false);
    void SetBlockValue(const std::string& internalName, const PropertyType& valueType, int matIndex,
                       const MaterialPropertyData& propertyData);
    void SetAllBlocks();
    void ClearPropertyBlocks();

    engine::Ref<engine::Renderer> _renderer;
    engine::Ref<engine::MeshRenderer> _meshFilter;
    std::vector<engine::MaterialPropertyBlock> propertyBlocks;
    // Set on a second component of this class on one object: it stays out of
    // the way so that it cannot overwrite or wipe the first one's blocks.
    bool refused = false;
    bool reportedNoRenderer = false;
};
