#pragma once
// A material: the shader an object is drawn with and the values of that
// shader's named properties. Materials are shared data assets; per-object
// values go into a MaterialPropertyBlock on the renderer instead.
//
//   { "class": "Material", "fields": {
//       "shader": "Lit",
//       "floats":   [ {"name": "_Smoothness", "value": 0.4} ],
//       "colors":   [ {"name": "_BaseColor", "value": [0.2, 0.6, 1, 1]} ],
//       "vectors":  [ {"name": "_Tiling", "value": [1, 1, 0, 0]} ],
//       "textures": [ {"name": "_BaseMap", "value": {"asset": "Textures/Rock"}} ] } }
//
// As in a shader, each kind has its own set of names. Integer properties are
// float properties read as whole numbers, which is how shaders hold them.

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/DataAsset.h"
#include "engine/core/Math.h"
#include "engine/render/ShaderProperty.h"

namespace engine {

class Texture;

struct MaterialFloat {
    ENGINE_STRUCT(MaterialFloat)
    std::string name;
    float value = 0;
    int id = 0; // of `name`; kept by the material
};

struct MaterialColor {
    ENGINE_STRUCT(MaterialColor)
    std::string name;
    Color value;
    int id = 0;
};

struct MaterialVector {
    ENGINE_STRUCT(MaterialVector)
    std::string name;
    Vec4 value;
    int id = 0;
};

struct MaterialTexture {
    ENGINE_STRUCT(MaterialTexture)
    std::string name;
    Texture* value = nullptr;
    int id = 0;
};

class Material : public DataAsset {
    ENGINE_OBJECT(Material)
public:
    Material() = default;

    const std::string& Shader() const { return shader; }
    void SetShader(std::string name) { shader = std::move(name); }

    // Values by id; zero (a null texture) for a property the material does not have.
    float GetFloat(int id) const;
    int GetInt(int id) const;
    Color GetColor(int id) const;
    Vec4 GetVector(int id) const;
    Texture* GetTexture(int id) const;
    bool HasFloat(int id) const;
    bool HasColor(int id) const;
    bool HasVector(int id) const;
    bool HasTexture(int id) const;
    bool HasProperty(int id) const { return HasFloat(id) || HasColor(id) || HasVector(id) || HasTexture(id); }

    // Setting a property the material lacks adds it. This changes the shared
    // asset for every object drawn with it.
    void SetFloat(std::string_view name, float value);
    void SetInt(std::string_view name, int value) { SetFloat(name, static_cast<float>(value)); }
    void SetColor(std::string_view name, Color value);
    void SetVector(std::string_view name, Vec4 value);
    void SetTexture(std::string_view name, Texture* value);

    float GetFloat(std::string_view name) const { return GetFloat(ShaderProperty::Hash(name)); }
    int GetInt(std::string_view name) const { return GetInt(ShaderProperty::Hash(name)); }
    Color GetColor(std::string_view name) const { return GetColor(ShaderProperty::Hash(name)); }
    Vec4 GetVector(std::string_view name) const { return GetVector(ShaderProperty::Hash(name)); }
    Texture* GetTexture(std::string_view name) const { return GetTexture(ShaderProperty::Hash(name)); }
    bool HasFloat(std::string_view name) const { return HasFloat(ShaderProperty::Hash(name)); }
    bool HasColor(std::string_view name) const { return HasColor(ShaderProperty::Hash(name)); }
    bool HasVector(std::string_view name) const { return HasVector(ShaderProperty::Hash(name)); }
    bool HasTexture(std::string_view name) const { return HasTexture(ShaderProperty::Hash(name)); }
    bool HasProperty(std::string_view name) const { return HasProperty(ShaderProperty::Hash(name)); }

    // The properties in authored order, for drawing and tools.
    const std::vector<MaterialFloat>& Floats() const { return floats; }
    const std::vector<MaterialColor>& Colors() const { return colors; }
    const std::vector<MaterialVector>& Vectors() const { return vectors; }
    const std::vector<MaterialTexture>& Textures() const { return textures; }

    // Computes the ids of the authored names and reports names that are empty
    // or listed twice for one kind (the first one is used).
    void OnValidate() override;

private:
    std::string shader;
    std::vector<MaterialFloat> floats;
    std::vector<MaterialColor> colors;
    std::vector<MaterialVector> vectors;
    std::vector<MaterialTexture> textures;
};

} // namespace engine
