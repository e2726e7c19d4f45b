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

    // A walk's iterator, or the end mark. The end mark holds no count of its
    // own, so end() may be taken before or after begin().
    class Iterator {
    public:
        Iterator() = default;
        Iterator(const IndexSequence* seq, int index, int end) : seq(seq), index(index), end(end) {}
        T operator*() const { return seq->getter(index); }
        Iterator& operator++()
        {
            ++index;
            return *this;
        }
        bool operator==(const Iterator& o) const
        {
            if (Done() || o.Done())
                return Done() == o.Done();
            return index == o.index;
        }
        bool operator!=(const Iterator& o) const { return !(*this == o); }

    private:
        bool Done() const { return !seq || index >= end; }
        const IndexSequence* seq = nullptr;
        int index = 0;
        int end = 0;
    };

    // The count is asked once per walk, when it begins.
    Iterator begin() const
    {
        const int n = count ? count() : 0;
        return Iterator(this, 0, n > 0 ? n : 0);
    }
    Iterator end() const { return Iterator(); }

private:
    std::function<T(int)> getter;
    std::function<int()> count;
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
