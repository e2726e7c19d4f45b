#pragma once
// Per-object values for shader properties, handed to a renderer for one
// material slot. A value in a block wins over the material's own value of the
// same name and kind; what a block does not hold comes from the material.
//
// Each kind (float, colour, vector, texture) has its own set of names, as in a
// shader, where one name has one declared kind. Values are kept in the order
// they were first set, so drawing can walk the four lists directly.

#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/render/ShaderProperty.h"

namespace engine {

class Texture;

template <class V>
struct BlockValue {
    int id = 0; // ShaderProperty::PropertyToId of the name
    V value{};
};

class MaterialPropertyBlock {
public:
    void SetFloat(int id, float value) { Set(floats, id, value); }
    void SetColor(int id, Color value) { Set(colors, id, value); }
    void SetVector(int id, Vec4 value) { Set(vectors, id, value); }
    // A texture must be present; clearing one is done with Clear.
    void SetTexture(int id, Texture* value);

    // The value, or zero (a null texture) when the block holds none.
    float GetFloat(int id) const { return Get(floats, id); }
    Color GetColor(int id) const { return Get(colors, id, Color::Clear()); }
    Vec4 GetVector(int id) const { return Get(vectors, id); }
    Texture* GetTexture(int id) const { return Get<Texture*>(textures, id, nullptr); }

    bool HasFloat(int id) const { return Find(floats, id) != nullptr; }
    bool HasColor(int id) const { return Find(colors, id) != nullptr; }
    bool HasVector(int id) const { return Find(vectors, id) != nullptr; }
    bool HasTexture(int id) const { return Find(textures, id) != nullptr; }
    // Of any kind.
    bool HasProperty(int id) const { return HasFloat(id) || HasColor(id) || HasVector(id) || HasTexture(id); }

    // The same by name.
    void SetFloat(std::string_view name, float value) { SetFloat(ShaderProperty::PropertyToId(name), value); }
    void SetColor(std::string_view name, Color value) { SetColor(ShaderProperty::PropertyToId(name), value); }
    void SetVector(std::string_view name, Vec4 value) { SetVector(ShaderProperty::PropertyToId(name), value); }
    void SetTexture(std::string_view name, Texture* value) { SetTexture(ShaderProperty::PropertyToId(name), value); }
    float GetFloat(std::string_view name) const { return GetFloat(ShaderProperty::Hash(name)); }
    Color GetColor(std::string_view name) const { return GetColor(ShaderProperty::Hash(name)); }
    Vec4 GetVector(std::string_view name) const { return GetVector(ShaderProperty::Hash(name)); }
    Texture* GetTexture(std::string_view name) const { return GetTexture(ShaderProperty::Hash(name)); }
    bool HasFloat(std::string_view name) const { return HasFloat(ShaderProperty::Hash(name)); }
    bool HasColor(std::string_view name) const { return HasColor(ShaderProperty::Hash(name)); }
    bool HasVector(std::string_view name) const { return HasVector(ShaderProperty::Hash(name)); }
    bool HasTexture(std::string_view name) const { return HasTexture(ShaderProperty::Hash(name)); }
    bool HasProperty(std::string_view name) const { return HasProperty(ShaderProperty::Hash(name)); }

    // Forgets every value; the storage is kept for the next fill.
    void Clear();
    bool IsEmpty() const { return floats.empty() && colors.empty() && vectors.empty() && textures.empty(); }

    const std::vector<BlockValue<float>>& Floats() const { return floats; }
    const std::vector<BlockValue<Color>>& Colors() const { return colors; }
    const std::vector<BlockValue<Vec4>>& Vectors() const { return vectors; }
    const std::vector<BlockValue<Texture*>>& Textures() const { return textures; }

    // Same values under the same names; the order in which they were set does not count.
    bool operator==(const MaterialPropertyBlock& other) const;

private:
    template <class V>
    static void Set(std::vector<BlockValue<V>>& list, int id, V value)
    {
        if (BlockValue<V>* v = Find(list, id))
            v->value = value;
        else
            list.push_back({id, value});
    }
    template <class V>
    static V Get(const std::vector<BlockValue<V>>& list, int id, V fallback = V{})
    {
        const BlockValue<V>* v = Find(list, id);
        return v ? v->value : fallback;
    }
    template <class List>
    static auto Find(List& list, int id) -> decltype(&list[0])
    {
        for (auto& v : list)
            if (v.id == id)
                return &v;
        return nullptr;
    }

    std::vector<BlockValue<float>> floats;
    std::vector<BlockValue<Color>> colors;
    std::vector<BlockValue<Vec4>> vectors;
    std::vector<BlockValue<Texture*>> textures;
};

} // namespace engine
