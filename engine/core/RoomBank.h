#pragma once
// The storage of lists that are made and dropped again and again (a new
// object's children, a path tween's points, a sequence's items), kept when a
// list is dropped and handed to the next list that needs room, so that play
// reuses what earlier lists grew instead of reaching the allocator.
//
//   RoomBank<Transform*> bank(256);
//   bank.Fill(64, 4);        // at load: 64 lists of room for 4
//   bank.Give(list);         // list is left empty, without storage
//   bank.Grow(list, n);      // room for n items, from the bank when it has it
//
// Storage is kept by size class (capacities 2^k up to 2^(k+1) - 1), at most
// `limit` lists per class; what does not fit, and lists past the largest
// class, go back to the allocator. The bank's own tables are made in its
// constructor, so giving and taking never allocate. One bank serves one
// thread.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <vector>

namespace engine {

template <class T>
class RoomBank {
public:
    static constexpr size_t CLASSES = 16; // capacities up to 65535 items

    explicit RoomBank(size_t limit) : limit(limit)
    {
        for (auto& c : classes)
            c.reserve(limit);
    }
    RoomBank(const RoomBank&) = delete;
    RoomBank& operator=(const RoomBank&) = delete;

    // Puts `count` new lists of room for `capacity` items in the bank (as
    // many as its limit takes), for what play will make.
    void Fill(size_t count, size_t capacity)
    {
        for (size_t k = 0; k < count; ++k) {
            std::vector<T> room;
            room.reserve(capacity);
            Give(room);
        }
    }

    // Takes `list`'s storage; `list` is left empty, without storage.
    void Give(std::vector<T>& list)
    {
        const size_t capacity = list.capacity();
        if (capacity == 0)
            return;
        const size_t c = ClassOf(capacity);
        if (c >= CLASSES || classes[c].size() >= limit) {
            std::vector<T>().swap(list);
            return;
        }
        list.clear();
        classes[c].emplace_back().swap(list);
    }

    // Makes room in `list` for at least `count` items, its items kept: first
    // from the bank (the smallest kept storage that fits), else as a vector
    // grows. The storage it had goes into the bank.
    void Grow(std::vector<T>& list, size_t count)
    {
        if (list.capacity() >= count)
            return;
        // A class spans capacities up to twice its least: the first class
        // tried may hold lists too small.
        for (size_t c = ClassOf(count); c < CLASSES; ++c) {
            std::vector<std::vector<T>>& kept = classes[c];
            if (kept.empty() || kept.back().capacity() < count)
                continue;
            std::vector<T> room;
            room.swap(kept.back());
            kept.pop_back();
            room.assign(list.begin(), list.end());
            list.swap(room);
            Give(room);
            return;
        }
        list.reserve(std::max(count, 2 * list.capacity()));
    }

    // Room for one more item, as push_back would make it.
    void GrowForOne(std::vector<T>& list)
    {
        if (list.size() == list.capacity())
            Grow(list, list.empty() ? 1 : 2 * list.size());
    }

    // Lists kept, all classes together.
    size_t Kept() const
    {
        size_t n = 0;
        for (const auto& c : classes)
            n += c.size();
        return n;
    }

private:
    static size_t ClassOf(size_t capacity) { return static_cast<size_t>(std::bit_width(capacity)) - 1; }

    std::array<std::vector<std::vector<T>>, CLASSES> classes;
    size_t limit;
};

} // namespace engine
