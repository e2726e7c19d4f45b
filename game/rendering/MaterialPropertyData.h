#pragma once
// One per-object override of a shader property: which property, which material
// slot (-1: every slot) and the value. `typeName` decides which value field is
// live; the others keep whatever they last held.

#include <string>

#include "engine/core/Math.h"
#include "engine/core/TypeInfo.h"
#include "game/rendering/PropertyValue.h"

namespace engine {
class Texture;
}

class MaterialPropertyData {
    ENGINE_STRUCT(MaterialPropertyData)
public:
    // How a value was taken: stored, refused for its type, or impossible because
    // the value is empty and no type was given to take instead.
    enum class StoreResult { Stored, Unsupported, NoType };

    MaterialPropertyData() = default;
    // An empty value leaves the type and every value field unset.
    MaterialPropertyData(std::string displayName, std::string internalName, std::string materialName, int materialId,
                         const PropertyValue& value);

    // Stores `value`; integers are recorded as floats. `typeOverride` names the
    // type instead of the value's own. False (and an error logged) for a type
    // that has no value field.
    template <class T>
    bool UpdateValue(const T& value, const PropertyType* typeOverride = nullptr)
    {
        return UpdateValueBoxed(PropertyValue(value), typeOverride);
    }
    bool UpdateValueBoxed(const PropertyValue& value, const PropertyType* typeOverride = nullptr);
    // As UpdateValueBoxed, telling an empty value apart; logs only the unsupported type.
    StoreResult Store(const PropertyValue& value, const PropertyType* typeOverride);

    void UpdateMaterialID(int id) { materialId = id; }
    // Switches the live colour field, carrying the colour over into it.
    void EnableHDR(bool enabled = true);

    const std::string& GetDisplayName() const { return displayName; }
    const std::string& GetMaterialName() const { return materialName; }
    const std::string& GetInternalName() const { return internalName; }
    const std::string& GetTypeName() const { return typeName; }
    int GetMaterialID() const { return materialId; }
    bool GetIsColorHDR() const { return isHdr; }
    // `displayName` when UnifiedRenderer::UseDisplayPropertyName is set, else `internalName`.
    const std::string& GetNameForDisplay() const;
    // The type `typeName` names, or null when it names none.
    const PropertyType* GetValueType() const;
    // The live value field, or an empty value for a type without one.
    PropertyValue GetValue() const;

    // Same property on the same material and slot; values and types do not count.
    bool Equals(const MaterialPropertyData& data) const;
    bool operator==(const MaterialPropertyData& data) const { return Equals(data); }

    std::string displayName;          // shown instead of the internal name when asked
    std::string internalName;         // the shader property name
    std::string materialName;         // material the entry was made for; "unknown" for run-time entries
    std::string typeName;             // see PropertyType.h
    int materialId = -1;              // material slot; -1 means every slot
    bool boolValue = false;
    float floatValue = 0;             // integers too
    engine::Color colorValue;         // when isHdr is false
    engine::Color hdrColorValue;      // when isHdr is true; channels may exceed 1
    engine::Vec4 vectorValue;
    engine::Texture* textureValue = nullptr; // a Texture or any subclass
    bool isHdr = false;

private:
    // Resolved from typeName on first use; an unresolved name is tried again next time.
    mutable const PropertyType* _valueType = nullptr;
    mutable std::string resolvedName; // the typeName _valueType was resolved from
};
