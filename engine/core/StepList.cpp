/*
 * Keeps components sorted by a packed key while walks may be running over them. Additions go
 * straight to their place, or wait as handles during a walk; removals only null the entry, so
 * positions hold still under a walk. The end of the outermost walk calls Settle, which compacts
 * first and then inserts those that waited.
 */
#include "engine/core/StepList.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Assert.h"
#include "engine/core/Component.h"

namespace engine {

StepList::Key StepList::KeyOf(const Component& c)
{
    constexpr int64_t bias = int64_t{1} << 23;
    const int64_t priority = c.ExecutionPriority();
    ENGINE_ASSERT(priority >= -bias && priority < bias, "an execution priority lies within +-8388608");
    ENGINE_ASSERT(c.CreationIndex() < (uint64_t{1} << 40), "a world creates fewer than 2^40 components");
    // The bias makes negative priorities sort first: -1 becomes 8388607 and 0 becomes 8388608 in
    // the top bits.
    return (static_cast<uint64_t>(priority + bias) << 40) | c.CreationIndex();
}

void StepList::Add(Component* c)
{
    if (walking > 0)
        waiting.push_back(c->Handle());
    else
        Insert(c);
}

void StepList::Insert(Component* c)
{
    const Key key = KeyOf(*c);
    const auto at = std::upper_bound(keys.begin(), keys.end(), key);
    const auto offset = at - keys.begin();
    assert((at == keys.begin() || *(at - 1) != key) && "a component is listed once");
    keys.insert(at, key);
    items.insert(items.begin() + offset, c);
}

void StepList::Remove(const std::vector<Component*>& gone)
{
    // With 800 entries, 99 leaving are searched for one by one, while 100 cause a sweep.
    if (gone.size() * 8 < items.size()) {
        for (const Component* c : gone)
            RemoveOne(*c);
    } else {
        for (Component*& item : items)
            if (item && item->IsDestroying()) {
                item = nullptr;
                ++holes;
            }
    }
    if (walking == 0 && holes >= items.size() - holes)
        Compact();
}

void StepList::RemoveOne(const Component& c)
{
    assert(c.IsDestroying());
    const auto at = std::lower_bound(keys.begin(), keys.end(), KeyOf(c));
    if (at == keys.end())
        return;
    Component*& item = items[static_cast<size_t>(at - keys.begin())];
    // The search may land on a neighbour's key when the component is not listed here, or on a hole
    // an earlier sweep made.
    if (item != &c)
        return;
    item = nullptr;
    ++holes;
}

void StepList::Settle()
{
    assert(walking == 0);
    if (holes > 0)
        Compact();
    if (waiting.empty())
        return;
    for (ObjectHandle h : waiting) {
        auto* c = static_cast<Component*>(Object::Resolve(h));
        if (c && !c->IsDestroying())
            Insert(c);
    }
    waiting.clear();
}

void StepList::Compact()
{
    size_t kept = 0;
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]) {
            // `kept` never passes `i`, so no unread entry is overwritten.
            items[kept] = items[i];
            keys[kept] = keys[i];
            ++kept;
        }
    items.resize(kept);
    keys.resize(kept);
    holes = 0;
}

} // namespace engine
