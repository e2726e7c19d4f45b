#include "engine/core/ObjectTable.h"

#include <algorithm>
#include <cassert>

#include "engine/core/SceneObject.h"

namespace engine {

ObjectTable::ObjectTable() = default;
ObjectTable::~ObjectTable() = default;

SceneObject* ObjectTable::Add(Item object)
{
    assert((ids.empty() || ids.back() < object->InstanceId()) && "objects join in creation order");
    SceneObject* raw = object.get();
    ids.push_back(raw->InstanceId());
    items.push_back(std::move(object));
    return raw;
}

void ObjectTable::Free(const std::vector<SceneObject*>& gone)
{
    for (SceneObject* o : gone) {
        const auto at = std::lower_bound(ids.begin(), ids.end(), o->InstanceId());
        assert(at != ids.end() && *at == o->InstanceId() && "a freed object is in the table");
        Item& slot = items[static_cast<size_t>(at - ids.begin())];
        const Item dead = std::move(slot); // a hole first, then the destructor
        ++holes;
    }
    if (holes >= items.size() - holes)
        Compact();
}

void ObjectTable::Clear()
{
    // By index: a destructor may add objects.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]) {
            const Item dead = std::move(items[i]);
            ++holes;
        }
    Compact();
}

void ObjectTable::Compact()
{
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]) {
            if (kept != i) {
                items[kept] = std::move(items[i]);
                ids[kept] = ids[i];
            }
            ++kept;
        }
    items.resize(kept);
    ids.resize(kept);
    holes = 0;
}

} // namespace engine
