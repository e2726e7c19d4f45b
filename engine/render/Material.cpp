/*
 * Keeps a material's shader name and its properties, in one list per kind, each entry holding a
 * name, a value and an id. Reads go by id and writes by name, with ShaderProperty::PropertyToId
 * linking the two. The id is not a registered field, so OnValidate works it out from the name;
 * entries filled in through the fields need that before a getter can rely on finding them.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"
#include "engine/render/Texture.h"

namespace engine {

ENGINE_DEFINE_TYPE(MaterialFloat, void)
{
    t.Field<&MaterialFloat::name>("name");
    t.Field<&MaterialFloat::value>("value");
}

ENGINE_DEFINE_TYPE(MaterialColor, void)
{
    t.Field<&MaterialColor::name>("name");
    t.Field<&MaterialColor::value>("value");
}

ENGINE_DEFINE_TYPE(MaterialVector, void)
{
    t.Field<&MaterialVector::name>("name");
    t.Field<&MaterialVector::value>("value");
}

ENGINE_DEFINE_TYPE(MaterialTexture, void)
{
    t.Field<&MaterialTexture::name>("name");
    t.Field<&MaterialTexture::value>("value");
}

ENGINE_DEFINE_TYPE(Material, DataAsset)
{
    t.Field<&Material::shader>("shader").Private();
    t.Field<&Material::floats>("floats").Private();
    t.Field<&Material::colors>("colors").Private();
    t.Field<&Material::vectors>("vectors").Private();
    t.Field<&Material::textures>("textures").Private();
}

namespace {

// The return type follows the list's constness, so one template serves the const getters and the
// setters. The first match wins.
template <class List>
auto FindById(List& list, int id) -> decltype(&list[0])
{
    for (auto& p : list)
        if (p.id == id)
            return &p;
    return nullptr;
}

template <class List, class V>
void SetByName(List& list, std::string_view name, V value)
{
    const int id = ShaderProperty::PropertyToId(name);
    if (auto* p = FindById(list, id)) {
        p->value = value;
        return;
    }
    auto& added = list.emplace_back();
    added.name = std::string(name);
    added.value = value;
    // Needed here, because getters compare only ids and a property added by a setter has not been
    // through Validate.
    added.id = id;
}

template <class List>
void Validate(List& list, const char* kind, const Material& material)
{
    for (size_t i = 0; i < list.size(); ++i) {
        auto& p = list[i];
        if (p.name.empty()) {
            Log::Error(&material, "{} property {} has no name and is never used", kind, i);
            // Drops an id left from an earlier name.
            p.id = 0;
            continue;
        }
        p.id = ShaderProperty::PropertyToId(p.name);
        // A duplicate keeps its id, but FindById stops at the earlier entry. The break limits this
        // to one warning per entry, even for a third copy.
        for (size_t j = 0; j < i; ++j)
            if (list[j].name == p.name) {
                Log::Warning(&material, "{} property '{}' is listed twice; the first value is used", kind, p.name);
                break;
            }
    }
}

} // namespace

float Material::GetFloat(int id) const
{
    const MaterialFloat* p = FindById(floats, id);
    return p ? p->value : 0.0f;
}

int Material::GetInt(int id) const
{
    // Ints share the float list and are cut towards zero: 2.9 reads as 2, and a missing property
    // as 0.
    return static_cast<int>(GetFloat(id));
}

Color Material::GetColor(int id) const
{
    const MaterialColor* p = FindById(colors, id);
    return p ? p->value : Color::Clear();
}

Vec4 Material::GetVector(int id) const
{
    const MaterialVector* p = FindById(vectors, id);
    return p ? p->value : Vec4{};
}

Texture* Material::GetTexture(int id) const
{
    const MaterialTexture* p = FindById(textures, id);
    return p ? p->value : nullptr;
}

bool Material::HasFloat(int id) const { return FindById(floats, id) != nullptr; }
bool Material::HasColor(int id) const { return FindById(colors, id) != nullptr; }
bool Material::HasVector(int id) const { return FindById(vectors, id) != nullptr; }
// True for an entry holding a null texture as well, which GetTexture alone cannot tell from a
// missing one.
bool Material::HasTexture(int id) const { return FindById(textures, id) != nullptr; }

void Material::SetFloat(std::string_view name, float value) { SetByName(floats, name, value); }
void Material::SetColor(std::string_view name, Color value) { SetByName(colors, name, value); }
void Material::SetVector(std::string_view name, Vec4 value) { SetByName(vectors, name, value); }
void Material::SetTexture(std::string_view name, Texture* value) { SetByName(textures, name, value); }

void Material::OnValidate()
{
    // A missing shader is only warned about; the lists still get their ids.
    if (shader.empty())
        Log::Warning(this, "names no shader");
    Validate(floats, "float", *this);
    Validate(colors, "colour", *this);
    Validate(vectors, "vector", *this);
    Validate(textures, "texture", *this);
}

} // namespace engine
