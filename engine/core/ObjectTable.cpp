#include "engine/core/ObjectTable.h"

#include <algorithm>
#include <cassert>

#include "engine/core/SceneObject.h"

namespace engine {

ObjectTable::ObjectTable() { order.reserve(256); }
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
    // Ids first: a destructor must not find a freed object in the list.
    order.clear();
    for (const SceneObject* o : gone)
        order.push_back(o->InstanceId());
    std::sort(order.begin(), order.end());
    // Few: a search each. Many: one pass along the table.
    const bool many = order.size() * 8 >= ids.size();
    size_t at = 0;
    for (uint64_t id : order) {
        if (many) {
            while (ids[at] < id)
                ++at;
        } else {
            at = static_cast<size_t>(std::lower_bound(ids.begin() + static_cast<std::ptrdiff_t>(at), ids.end(), id) -
                                     ids.begin());
        }
        assert(at < ids.size() && ids[at] == id && items[at] && "a freed object is in the table once");
        FreeAt(at);
    }
    if (holes >= items.size() - holes)
        Compact();
}

void ObjectTable::FreeAt(size_t index)
{
    const Item dead = std::move(items[index]); // a hole first, then the destructor
    ++holes;
}

void ObjectTable::Clear()
{
    // By index: a destructor may add objects.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i])
            FreeAt(i);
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
