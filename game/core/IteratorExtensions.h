#pragma once
// Lazy index sequences: nothing is evaluated until the sequence is walked.
//
//   for (engine::Scene* s : IteratorExtensions::IterateOver(sceneAt, sceneCount)) ...

#include <functional>
#include <utility>

template <class T>
class IndexSequence {
public:
    IndexSequence(std::function<T(int)> getter, std::function<int()> count)
        : getter(std::move(getter)), count(std::move(count))
    {
    }

    class Iterator {
    public:
        Iterator(const IndexSequence* seq, int index, int end) : seq(seq), index(index), end(end) {}
        T operator*() const { return seq->getter(index); }
        Iterator& operator++()
        {
            ++index;
            return *this;
        }
        bool operator!=(const Iterator& o) const { return index != o.index; }

    private:
        const IndexSequence* seq;
        int index;
        int end;
    };

    // The count is asked once per walk, when it begins.
    Iterator begin() const
    {
        const int n = count ? count() : 0;
        walkEnd = n > 0 ? n : 0;
        return Iterator(this, 0, walkEnd);
    }
    Iterator end() const { return Iterator(this, walkEnd, walkEnd); }

private:
    std::function<T(int)> getter;
    std::function<int()> count;
    mutable int walkEnd = 0;
};

class IteratorExtensions {
public:
    // getter(0) ... getter(count - 1); nothing when count <= 0.
    template <class Getter>
    static auto IterateOver(Getter getter, int count)
    {
        using T = decltype(getter(0));
        return IndexSequence<T>(std::function<T(int)>(std::move(getter)), [count] { return count; });
    }
    // `count` is called once when a walk begins.
    template <class Getter>
    static auto IterateOver(Getter getter, std::function<int()> count)
    {
        using T = decltype(getter(0));
        return IndexSequence<T>(std::function<T(int)>(std::move(getter)), std::move(count));
    }
};
