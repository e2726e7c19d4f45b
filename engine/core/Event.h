#pragma once
// A multicast callback. Subscribers are called in subscription order; one that
// names an owner object is skipped once that owner is destroyed.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

using SubscriptionId = uint64_t;

template <class... Args>
class Event {
public:
    using Callback = std::function<void(Args...)>;

    SubscriptionId Subscribe(Callback fn, const Object* owner = nullptr)
    {
        const SubscriptionId id = ++lastId;
        subscribers.push_back({id, std::move(fn), owner ? owner->Handle() : ObjectHandle{}, owner != nullptr});
        ++live;
        return id;
    }
    // Ids grow with each subscription and the list keeps their order, so a
    // subscription is found at once beside the last one removed
    // (unsubscribing in order, or in reverse), or else by halving; the list
    // is tidied only once most of it is gone.
    void Unsubscribe(SubscriptionId id)
    {
        const size_t n = subscribers.size();
        size_t at = n;
        for (const size_t guess : {lastRemoved + 1, lastRemoved - 1})
            if (guess < n && subscribers[guess].id == id)
                at = guess;
        if (at == n) {
            const auto it = std::lower_bound(subscribers.begin(), subscribers.end(), id,
                                             [](const Subscriber& s, SubscriptionId v) { return s.id < v; });
            if (it != subscribers.end() && it->id == id)
                at = static_cast<size_t>(it - subscribers.begin());
        }
        if (at < n) {
            Remove(subscribers[at]);
            lastRemoved = at;
        }
        if (depth == 0 && subscribers.size() - live > live)
            Compact();
    }
    void Clear()
    {
        for (auto& s : subscribers)
            s.removed = true;
        live = 0;
        if (depth == 0)
            Compact();
    }

    // Subscribers added while raising are not called this time.
    void Invoke(Args... args)
    {
        ++depth;
        const size_t n = subscribers.size();
        for (size_t i = 0; i < n; ++i) {
            if (subscribers[i].removed)
                continue;
            if (subscribers[i].hasOwner && !Object::IsAlive(subscribers[i].owner))
                continue;
            // Copy: the callback may subscribe and grow the list.
            Callback fn = subscribers[i].fn;
            fn(args...);
        }
        if (--depth == 0 && subscribers.size() != live)
            Compact();
    }

    // Drops the subscriptions whose owner is gone or for which `gone(owner)`
    // holds; they would only ever be skipped. Subscriptions without an owner stay.
    template <class Gone>
    void DropOwnersWhere(Gone gone)
    {
        for (auto& s : subscribers)
            if (s.hasOwner && !s.removed) {
                const Object* owner = Object::Resolve(s.owner);
                if (!owner || gone(*owner))
                    Remove(s);
            }
        if (depth == 0)
            Compact();
    }

    // Subscriptions not unsubscribed (or dropped) yet, those of a destroyed
    // owner included; removals during a raise count at once. Constant time:
    // code that counts after each subscription stays linear.
    size_t Count() const { return live; }
    // Room for `n` subscriptions, so that subscribing up to that many (live
    // or waiting to be tidied) allocates nothing.
    void Reserve(size_t n) { subscribers.reserve(n); }

private:
    struct Subscriber {
        SubscriptionId id;
        Callback fn;
        ObjectHandle owner;
        bool hasOwner;
        bool removed = false;
    };
    // The callback (and what it holds) goes at once, unless a raise is
    // under way: then with the tidying at its end.
    void Remove(Subscriber& s)
    {
        if (!s.removed) {
            s.removed = true;
            --live;
            if (depth == 0)
                s.fn = nullptr;
        }
    }
    void Compact()
    {
        std::erase_if(subscribers, [](const Subscriber& s) { return s.removed; });
        lastRemoved = 0;
    }

    std::vector<Subscriber> subscribers;
    size_t live = 0; // subscribers not removed
    SubscriptionId lastId = 0;
    size_t lastRemoved = 0; // where Unsubscribe looks first (a guess, checked)
    int depth = 0;
};

} // namespace engine
