#pragma once
// A dictionary that can be authored: its entries are kept as a list of
// key/value pairs in authored order (what files read and write), beside the
// working dictionary every lookup uses and the position of each key's entry
// in the list.
//
//   struct Prices { GenericDictionary<std::string, int> byName; ... };
//   // in a file: "byName": {"list": [{"Key": "Ruby", "Value": 5}, ...]}
//
// Reading a file fills `list` only: the owner calls OnAfterDeserialize() from
// its own step of that name, which rebuilds the dictionary from the list (the
// first entry of a key wins; null and repeated keys stay in the list only).
// Enumeration, Keys and Values follow the dictionary's order (by key), not
// the list's.

#include <map>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/TypeInfo.h"

namespace detail {
// Keys that can be empty: pointers and references.
template <class K>
bool IsNullKey(const K& key)
{
    if constexpr (std::is_pointer_v<K> || std::is_same_v<K, std::nullptr_t>)
        return key == nullptr;
    else if constexpr (std::is_base_of_v<engine::RefBase, K>)
        return key.Handle() == engine::ObjectHandle{};
    else
        return false;
}
} // namespace detail

template <class TKey, class TValue>
class GenericDictionary {
public:
    struct KeyValuePair {
        TKey Key{};
        TValue Value{};

        static const engine::TypeInfo& StaticType()
        {
            static const engine::TypeInfo info =
                engine::detail::MakeTypeInfo<KeyValuePair>("KeyValuePair", nullptr, &Describe);
            return info;
        }
        static void Describe(engine::TypeBuilder<KeyValuePair>& t)
        {
            t.template Field<&KeyValuePair::Key>("Key");
            t.template Field<&KeyValuePair::Value>("Value");
        }
    };
    using Dictionary = std::map<TKey, TValue>;
    using const_iterator = typename Dictionary::const_iterator;

    static const engine::TypeInfo& StaticType()
    {
        static const engine::TypeInfo info =
            engine::detail::MakeTypeInfo<GenericDictionary>("GenericDictionary`2", nullptr, &Describe);
        return info;
    }
    static void Describe(engine::TypeBuilder<GenericDictionary>& t)
    {
        t.template Field<&GenericDictionary::list>("list");
    }

    // --- serialisation
    void OnBeforeSerialize() {}
    void OnAfterDeserialize()
    {
        dict.clear();
        indexByKey.clear();
        for (size_t i = 0; i < list.size(); ++i) {
            const TKey& key = list[i].Key;
            if (detail::IsNullKey(key) || dict.count(key))
                continue;
            dict.emplace(key, list[i].Value);
            indexByKey.emplace(key, static_cast<int>(i));
        }
    }

    // --- reading (the dictionary)
    // The value of `key`; std::out_of_range when there is none.
    const TValue& operator[](const TKey& key) const
    {
        const auto found = dict.find(key);
        if (found == dict.end())
            throw std::out_of_range("GenericDictionary: the key is not present");
        return found->second;
    }
    bool ContainsKey(const TKey& key) const { return dict.count(key) != 0; }
    bool TryGetValue(const TKey& key, TValue& value) const
    {
        const auto found = dict.find(key);
        if (found == dict.end())
            return false;
        value = found->second;
        return true;
    }
    int Count() const { return static_cast<int>(dict.size()); }
    std::vector<TKey> Keys() const
    {
        std::vector<TKey> keys;
        keys.reserve(dict.size());
        for (const auto& [key, value] : dict)
            keys.push_back(key);
        return keys;
    }
    std::vector<TValue> Values() const
    {
        std::vector<TValue> values;
        values.reserve(dict.size());
        for (const auto& [key, value] : dict)
            values.push_back(value);
        return values;
    }
    const_iterator begin() const { return dict.begin(); }
    const_iterator end() const { return dict.end(); }

    // --- writing (dictionary, list and positions together)
    // The indexer's set: replaces the key's entry in place, or appends one.
    void Set(const TKey& key, const TValue& value)
    {
        dict[key] = value;
        const auto at = indexByKey.find(key);
        if (at != indexByKey.end()) {
            list[static_cast<size_t>(at->second)] = KeyValuePair{key, value};
        } else {
            list.push_back(KeyValuePair{key, value});
            indexByKey[key] = static_cast<int>(list.size()) - 1;
        }
    }
    // std::invalid_argument for a key already present (nothing changes then).
    void Add(const TKey& key, const TValue& value)
    {
        if (!dict.emplace(key, value).second)
            throw std::invalid_argument("GenericDictionary: an item with the same key has already been added");
        list.push_back(KeyValuePair{key, value});
        indexByKey[key] = static_cast<int>(list.size()) - 1;
    }
    void Add(const KeyValuePair& pair) { Add(pair.Key, pair.Value); }
    bool Remove(const TKey& key)
    {
        if (!dict.erase(key))
            return false;
        const auto at = indexByKey.find(key);
        if (at != indexByKey.end()) {
            const int index = at->second;
            list.erase(list.begin() + index);
            indexByKey.erase(at);
            for (auto& [other, position] : indexByKey)
                if (position > index)
                    --position;
        }
        return true;
    }
    bool Contains(const KeyValuePair& pair) const
    {
        const auto found = dict.find(pair.Key);
        return found != dict.end() && found->second == pair.Value;
    }
    bool Remove(const KeyValuePair& pair) { return Contains(pair) && Remove(pair.Key); }
    void Clear()
    {
        dict.clear();
        list.clear();
        indexByKey.clear();
    }
    // Writes the dictionary's pairs, in its order, from `arrayIndex` on.
    void CopyTo(std::vector<KeyValuePair>* array, int arrayIndex) const
    {
        if (!array)
            throw std::invalid_argument("The array cannot be null.");
        if (arrayIndex < 0)
            throw std::out_of_range("The starting array index cannot be negative.");
        if (static_cast<long long>(array->size()) - arrayIndex < static_cast<long long>(dict.size()))
            throw std::invalid_argument("The destination array has fewer elements than the collection.");
        size_t i = static_cast<size_t>(arrayIndex);
        for (const auto& [key, value] : dict)
            (*array)[i++] = KeyValuePair{key, value};
    }

    // Reported only; nothing enforces it.
    bool IsReadOnly = false;

    std::vector<KeyValuePair> list;    // the authored entries, in authored order
    std::map<TKey, int> indexByKey;    // position of each key's entry in `list`
    Dictionary dict;                   // what every lookup reads
};
