#pragma once
// The components that take one per-step hook (physics, frame or late frame),
// in the order the frame calls them: execution priority, then creation.
//
// - Order: `items` is sorted by key (priority, creation index), and a
//   component's key never changes, so a component is found by binary search.
// - Holes: a component that leaves becomes a hole (null) that keeps its key,
//   so the order and the search stay valid with holes in place. The list
//   drops its holes when a walk ends, and outside walks once they are as many
//   as the live entries: one leaving costs O(log n) plus its share of a
//   compaction, whatever the size.
// - Walks: a walk sees the entries present when it began. A component added
//   during a walk waits (by handle, so it may be destroyed meanwhile) and
//   joins in its place when the outermost walk ends; one that leaves during a
//   walk is a hole the walk skips.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;

class StepList {
public:
    // Joins at its place in the order, or when the walk under way ends.
    void Add(Component* c);
    // For components being destroyed (flagged so): leave holes where they
    // are; those of another list are passed over. One still waiting to join
    // is dropped when it would have joined. A few are found by search; many
    // (an eighth of the list or more) in one sweep.
    void Remove(const std::vector<Component*>& gone);

    // Calls fn(Component*) on every listed component, in order. Walks nest.
    template <class Fn>
    void Walk(Fn&& fn)
    {
        ++walking;
        // Entries added during the walk wait, so the size holds.
        const size_t n = items.size();
        Component* const* data = items.data();
        for (size_t i = 0; i < n; ++i) {
            // Components live apart on the heap: ask for the next ones early.
            if (i + 8 < n && data[i + 8])
                __builtin_prefetch(data[i + 8]);
            if (Component* c = data[i])
                fn(c);
        }
        if (--walking == 0)
            Settle();
    }

    // Listed components, holes not counted, waiting ones not either.
    size_t Size() const { return items.size() - holes; }
    bool Walking() const { return walking > 0; }

private:
    // Priority in the top 24 bits (biased), creation index in the low 40:
    // one compare orders by both.
    using Key = uint64_t;
    static Key KeyOf(const Component& c);

    void Insert(Component* c);
    void RemoveOne(const Component& c);
    // Drops the holes and lets the waiting components join. Not during a walk.
    void Settle();
    void Compact();

    std::vector<Component*> items; // null: a hole
    std::vector<Key> keys;         // one per item, holes included; ascending
    std::vector<ObjectHandle> waiting;
    size_t holes = 0;
    int walking = 0;
};

} // namespace engine
