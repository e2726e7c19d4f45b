/*
 * Holds the parts of a block that are more than a one-line forward: refusing null textures,
 * emptying the four lists, and comparing two blocks whatever order their values were set in.
 */
#include "engine/render/MaterialPropertyBlock.h"


#include "engine/core/Log.h"

namespace engine {

namespace {

template <class V>
bool SameValues(const std::vector<BlockValue<V>>& a, const std::vector<BlockValue<V>>& b)
{
    // Set overwrites an id it already holds, so ids are unique within a list. With equal sizes,
    // finding each id of `a` in `b` with an equal value is enough; no second pass from `b` is
    // needed.
    if (a.size() != b.size())
        return false;
    for (const BlockValue<V>& x : a) {
        bool found = false;
        for (const BlockValue<V>& y : b)
            if (y.id == x.id) {
                found = y.value == x.value;
                break;
            }
        if (!found)
            return false;
    }
    return true;
}

} // namespace

void MaterialPropertyBlock::SetTexture(int id, Texture* value)
{
    if (!value) {
        Log::Error("MaterialPropertyBlock: a texture value for '{}' must not be empty; the block is left as it was",
                   ShaderProperty::NameOf(id));
        return;
    }
    Set(textures, id, value);
}

void MaterialPropertyBlock::Clear()
{
    floats.clear();
    colors.clear();
    vectors.clear();
    textures.clear();
}

bool MaterialPropertyBlock::operator==(const MaterialPropertyBlock& other) const
{
    return SameValues(floats, other.floats) && SameValues(colors, other.colors) &&
           SameValues(vectors, other.vectors) && SameValues(textures, other.textures);
}

} // namespace engine
