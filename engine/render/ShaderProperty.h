#pragma once
// Shader property names and their ids. An id is a hash of the name, so it is
// the same in every run and on every machine; content, tools and the drawing
// code can all compute it without asking anyone.

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

class ShaderProperty {
public:
    // The id of `name` (FNV-1a, 32 bits). The name is remembered so that tools
    // can turn an id back into text; two names that hash to the same id are
    // reported once as an error, because they would overwrite each other.
    static int PropertyToId(std::string_view name);

    // The name an id was made from, or an empty text for an id never made here.
    static std::string NameOf(int id);

    // The hash alone, with nothing remembered.
    static constexpr int Hash(std::string_view name)
    {
        uint32_t h = 2166136261u;
        for (const char c : name) {
            h ^= static_cast<unsigned char>(c);
            h *= 16777619u;
        }
        return static_cast<int>(h);
    }
};

} // namespace engine
