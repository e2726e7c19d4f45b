#pragma once
// The world's scene objects, in creation order.
//
// A freed object leaves a hole that iteration skips; the table drops its
// holes once they are as many as the live objects, so freeing one object
// costs O(log n) (found by its instance id, which grows with creation) plus
// its share of a compaction, whatever the size. Iterate it like a vector of
// std::unique_ptr<SceneObject>; nothing is freed while destroy steps run, so
// a walk over it stays valid unless a destroy batch ends inside it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace engine {

class SceneObject;

class ObjectTable {
public:
    using Item = std::unique_ptr<SceneObject>;

    class Iterator {
    public:
        const Item& operator*() const { return *at; }
        const Item* operator->() const { return at; }
        Iterator& operator++()
        {
            ++at;
            Skip();
            return *this;
        }
        bool operator==(const Iterator& o) const { return at == o.at; }

    private:
        friend class ObjectTable;
        Iterator(const Item* at, const Item* end) : at(at), end(end) { Skip(); }
        void Skip()
        {
            while (at != end && !*at)
                ++at;
        }
        const Item* at;
        const Item* end;
    };

    ObjectTable();
    ~ObjectTable();
    ObjectTable(const ObjectTable&) = delete;

    Iterator begin() const { return {items.data(), items.data() + items.size()}; }
    Iterator end() const { return {items.data() + items.size(), items.data() + items.size()}; }
    size_t size() const { return items.size() - holes; }
    bool empty() const { return size() == 0; }

private:
    friend class World;
    SceneObject* Add(Item object);
    // Frees them, in creation order. Each slot is a hole before its
    // object's destructor runs. A few are found by search; many (an eighth
    // of the table or more) in one pass.
    void Free(const std::vector<SceneObject*>& gone);
    void FreeAt(size_t index);
    // Frees what is left, in creation order.
    void Clear();
    void Compact();

    std::vector<Item> items; // null: a hole
    std::vector<uint64_t> ids; // instance ids, ascending, holes included
    size_t holes = 0;
    std::vector<uint64_t> order; // Free's scratch
};

} // namespace engine
