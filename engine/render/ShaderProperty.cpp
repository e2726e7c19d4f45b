/*
 * Computes an id by hashing the name and records the pair in a process-wide table, so NameOf can
 * turn ids back into text. One mutex guards both containers of the table.
 */
#include "engine/render/ShaderProperty.h"

#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/Log.h"

namespace engine {

namespace {

struct NameTable {
    std::mutex mutex;
    std::unordered_map<int, std::string> names;
    std::unordered_set<std::string> reportedClashes;
};

// Built on first use, so ids may be made from static initialisers in any file.
NameTable& Table()
{
    static NameTable table;
    return table;
}

} // namespace

int ShaderProperty::PropertyToId(std::string_view name)
{
    const int id = Hash(name);
    NameTable& table = Table();
    std::string clash;
    {
        std::lock_guard lock(table.mutex);
        auto [it, added] = table.names.try_emplace(id, name);
        if (added || it->second == name)
            return id;
        // The first name keeps the id. Each later clashing name is reported once, since insert
        // fails when it is already in the set.
        if (!table.reportedClashes.insert(std::string(name)).second)
            return id;
        // Copied out so that logging runs after the lock is released.
        clash = it->second;
    }
    Log::Error("Shader property names '{}' and '{}' share the id {}; rename one of them", clash, name, id);
    return id;
}

std::string ShaderProperty::NameOf(int id)
{
    NameTable& table = Table();
    std::lock_guard lock(table.mutex);
    auto it = table.names.find(id);
    return it == table.names.end() ? std::string() : it->second;
}

} // namespace engine
