/*
 * Holds one value tagged by typeName, with separate fields for the kinds of value.
 * UpdateValueBoxed passes a value to Store, which sets typeName and fills the matching field;
 * GetValue goes the other way, resolving typeName through GetValueType and returning the field
 * that the resolved kind selects. isHdr picks between the two colour fields both when storing and
 * when reading.
 */
#include "game/rendering/MaterialPropertyData.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"
#include "game/rendering/UnifiedRenderer.h"

ENGINE_DEFINE_TYPE(MaterialPropertyData, void)
{
    t.FullName("Trelle.UnifiedRenderer.MaterialPropertyData");
    t.Field<&MaterialPropertyData::displayName>("displayName");
    t.Field<&MaterialPropertyData::internalName>("internalName");
    t.Field<&MaterialPropertyData::materialName>("materialName");
    t.Field<&MaterialPropertyData::typeName>("typeName");
    t.Field<&MaterialPropertyData::materialId>("materialId");
    t.Field<&MaterialPropertyData::boolValue>("boolValue");
    t.Field<&MaterialPropertyData::floatValue>("floatValue");
    t.Field<&MaterialPropertyData::colorValue>("colorValue");
    t.Field<&MaterialPropertyData::hdrColorValue>("hdrColorValue");
    t.Field<&MaterialPropertyData::vectorValue>("vectorValue");
    t.Field<&MaterialPropertyData::textureValue>("textureValue");
    t.Field<&MaterialPropertyData::isHdr>("isHdr");
}

MaterialPropertyData::MaterialPropertyData(std::string displayName, std::string internalName, std::string materialName,
                                           int materialId, const PropertyValue& value)
    : displayName(std::move(displayName)), internalName(std::move(internalName)),
      materialName(std::move(materialName)), materialId(materialId)
{
    // An empty value has no type to record, and passing it on without an override would log an
    // error. Skipping it leaves typeName empty.
    if (value.HasValue())
        UpdateValueBoxed(value);
}

bool MaterialPropertyData::UpdateValueBoxed(const PropertyValue& value, const PropertyType* typeOverride)
{
    const StoreResult result = Store(value, typeOverride);
    // Store has already logged an unsupported type, so only the missing type is logged here and
    // each failure gives one message.
    if (result == StoreResult::NoType)
        engine::Log::Error("Unified Renderer: An empty value for '{}' names no type; nothing was stored", internalName);
    return result == StoreResult::Stored;
}

MaterialPropertyData::StoreResult MaterialPropertyData::Store(const PropertyValue& value,
                                                              const PropertyType* typeOverride)
{
    const PropertyType* own = value.Type();
    // Integers are recorded under float's type, which replaces even an override given by the
    // caller. The int 3 is stored as 3.0f with float's name in typeName, so GetValue later takes
    // it from floatValue.
    if (own && own->Kind() == PropertyKind::Int)
        typeOverride = &PropertyType::Of<float>();
    if (!typeOverride)
        typeOverride = own;
    if (!typeOverride)
        return StoreResult::NoType;
    typeName = typeOverride->Name();

    // The switch goes by the value's own kind, not the override's. An empty value has no kind, so
    // it is treated as Unsupported and falls through to the texture test below, where the override
    // decides.
    switch (own ? own->Kind() : PropertyKind::Unsupported) {
    case PropertyKind::Int:
        floatValue = static_cast<float>(value.As<int>());
        return StoreResult::Stored;
    case PropertyKind::Float:
        floatValue = value.As<float>();
        return StoreResult::Stored;
    case PropertyKind::Color:
        (isHdr ? hdrColorValue : colorValue) = value.As<engine::Color>();
        return StoreResult::Stored;
    case PropertyKind::Vector:
        vectorValue = value.As<engine::Vec4>();
        return StoreResult::Stored;
    case PropertyKind::Bool:
        boolValue = value.As<bool>();
        return StoreResult::Stored;
    case PropertyKind::Texture:
    case PropertyKind::Unsupported:
        break;
    }
    // Textures are recognised by the type being recorded rather than by the value, so an empty
    // value with a texture type as override is stored here instead of being refused.
    if (typeOverride->IsTexture()) {
        textureValue = value.AsTexture();
        return StoreResult::Stored;
    }
    engine::Log::Error("Unified Renderer: Unsupported type detected!");
    return StoreResult::Unsupported;
}

void MaterialPropertyData::EnableHDR(bool enabled)
{
    // The colour is copied from the field that the new mode does not use into the one it does, so
    // GetValue goes on returning the same colour after a switch.
    isHdr = enabled;
    if (enabled)
        hdrColorValue = colorValue;
    else
        colorValue = hdrColorValue;
}

const std::string& MaterialPropertyData::GetNameForDisplay() const
{
    return UnifiedRenderer::UseDisplayPropertyName ? displayName : internalName;
}

// typeName is a public, reflected field and can change without going through Store, so the cache
// is checked by comparing names on each call. The cache members are mutable to let this const
// method refresh them.
const PropertyType* MaterialPropertyData::GetValueType() const
{
    // A new typeName means a new type: a cache that outlived it would go on
    // applying and reading the entry as the type it had before.
    if (_valueType && resolvedName != typeName)
        _valueType = nullptr;
    if (!_valueType) {
        _valueType = PropertyType::Resolve(typeName);
        resolvedName = typeName;
    }
    return _valueType;
}

PropertyValue MaterialPropertyData::GetValue() const
{
    const PropertyType* type = GetValueType();
    if (!type)
        return {};
    switch (type->Kind()) {
    case PropertyKind::Float: return floatValue;
    case PropertyKind::Color: return isHdr ? hdrColorValue : colorValue;
    case PropertyKind::Vector: return vectorValue;
    case PropertyKind::Texture: return textureValue;
    case PropertyKind::Bool: return boolValue;
    // Store records integers as floats, so there is no integer field to return; a typeName that
    // resolves to Int yields an empty value.
    case PropertyKind::Int:
    case PropertyKind::Unsupported: break;
    }
    return {};
}

bool MaterialPropertyData::Equals(const MaterialPropertyData& data) const
{
    // The slot is compared literally: an entry for -1, meaning every slot, does not equal one for
    // slot 0.
    return internalName == data.internalName && materialName == data.materialName && materialId == data.materialId;
}
