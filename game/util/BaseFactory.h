#pragma once
// A cyclic pool: `factorySize` items made up front, handed out in turn by
// Next() (they stay in the pool), taken out by Take() and put back by Return().
//
// Next() never reads outside the pool: it steps modulo the pool's current
// length, which Take() may have made smaller than `factorySize`. With a
// `factorySize` of 0 or less, or a pool that stays empty, it hands out
// nothing (and says so once).

#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/core/Object.h"
#include "game/util/FactoryWarnings.h"

namespace detail {
template <class T, class = void>
struct HasStaticTypeName : std::false_type {
};
template <class T>
struct HasStaticTypeName<T, std::void_t<decltype(T::StaticType())>> : std::true_type {
};

template <class T>
struct FactoryItemClass {
    using type = std::remove_cv_t<std::remove_pointer_t<T>>;
};
template <class T>
struct FactoryItemClass<engine::Ref<T>> {
    using type = T;
};

// The item type's reflected name where it has one.
template <class T>
std::string FactoryTypeName()
{
    using Bare = typename FactoryItemClass<T>::type;
    if constexpr (HasStaticTypeName<Bare>::value)
        return Bare::StaticType().name;
    else
        return "T";
}
} // namespace detail

template <class T>
class BaseFactory {
public:
    virtual ~BaseFactory() = default;

    T LastItem() const { return m_lastItem; }
    int FactorySize() const { return factorySize; }
    void SetFactorySize(int size) { factorySize = size; }

    // A new pool of `factorySize` items.
    void CreateFactory()
    {
        m_list = std::vector<T>();
        m_currentIndex = -1;
        warned = false;
        for (int i = 0; i < factorySize; ++i)
            GenerateItem();
    }
    void GenerateItem()
    {
        T item = CreateFactoryItem();
        // A pool of pointers or references keeps no empty item: it would be
        // handed out as one.
        if constexpr (std::is_pointer_v<T> || std::is_base_of_v<engine::RefBase, T>)
            if (!item)
                return;
        m_list->push_back(std::move(item));
    }
    bool IsFactoryInitialized() const
    {
        if (m_list)
            return true;
        FactoryWarnings::NotInitialized(detail::FactoryTypeName<T>());
        return false;
    }
    // The next item in turn; it stays in the pool.
    T Next() { return Advance() ? m_lastItem : T{}; }
    // The next item, out of the pool.
    T Take()
    {
        if (!Advance())
            return T{};
        T item = std::move((*m_list)[static_cast<size_t>(m_currentIndex)]);
        m_list->erase(m_list->begin() + m_currentIndex);
        return item;
    }
    void Return(T item)
    {
        if (m_list)
            m_list->push_back(std::move(item));
    }

    // The pool, for what derives from it; empty until CreateFactory().
    const std::vector<T>* Items() const { return m_list ? &*m_list : nullptr; }

protected:
    virtual T CreateFactoryItem() = 0;
    virtual void Recycle() = 0;

    int factorySize = 4;
    std::optional<std::vector<T>> m_list;
    int m_currentIndex = -1;
    T m_lastItem{};

private:
    // Steps to the next position and remembers its item; false when there is
    // nothing to hand out.
    bool Advance()
    {
        if (!IsFactoryInitialized())
            return false;
        if (factorySize > 0 && m_list->empty())
            GenerateItem();
        if (factorySize <= 0 || m_list->empty()) {
            if (!warned)
                FactoryWarnings::NothingToHandOut(detail::FactoryTypeName<T>(), factorySize);
            warned = true;
            return false;
        }
        m_currentIndex = (m_currentIndex + 1) % static_cast<int>(m_list->size());
        m_lastItem = (*m_list)[static_cast<size_t>(m_currentIndex)];
        return true;
    }

    bool warned = false;
};
