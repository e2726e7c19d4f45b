#pragma once
// The live components a system walks every frame. Components add themselves
// when enabled and leave when disabled or destroyed; leaving while the list is
// being walked only blanks the slot, so the walk never sees a dangling entry.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine {

template <class T>
class ComponentList {
public:
    void Add(T* item)
    {
        if (std::find(items.begin(), items.end(), item) == items.end())
            items.push_back(item);
    }
    void Remove(T* item)
    {
        auto it = std::find(items.begin(), items.end(), item);
        if (it == items.end())
            return;
        if (walking > 0) {
            *it = nullptr;
            blanks = true;
        } else {
            items.erase(it);
        }
    }
    // In the order they were added; items added during the walk wait for the next one.
    template <class Fn>
    void ForEach(Fn&& fn)
    {
        ++walking;
        const size_t n = items.size();
        for (size_t i = 0; i < n; ++i)
            if (T* item = items[i])
                fn(*item);
        if (--walking == 0 && blanks) {
            std::erase(items, nullptr);
            blanks = false;
        }
    }
    size_t Size() const { return items.size() - static_cast<size_t>(std::count(items.begin(), items.end(), nullptr)); }
    const std::vector<T*>& Items() const { return items; } // may hold blanks while walking

private:
    std::vector<T*> items;
    int walking = 0;
    bool blanks = false;
};

} // namespace engine
