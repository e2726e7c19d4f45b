#pragma once
// A value that announces every store to its subscribers.
//
//   ObservableValue<int> coins;
//   coins + &OnCoins;   // subscribe (a function; or Subscribe(any callable))
//   coins * 25;         // store 25, announce (25, 25)
//   coins - &OnCoins;   // unsubscribe

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

template <class T>
class ObservableValue {
public:
    // Called with the value now stored and the value given (both the new value).
    using Callback = std::function<void(const T& stored, const T& given)>;
    using Function = void (*)(const T& stored, const T& given);
    using SubscriptionId = uint64_t;

    ObservableValue() = default;
    explicit ObservableValue(T initial) : _value(std::move(initial)) {}

    const T& value() const { return _value; }

    [[deprecated("store with the * operator")]] ObservableValue& UpdateValue(T newValue)
    {
        return Store(std::move(newValue));
    }
    ObservableValue& Store(T newValue)
    {
        _value = std::move(newValue);
        // Subscribers may subscribe or unsubscribe while being called.
        const auto current = onValueChanged;
        for (const auto& entry : current)
            entry.callback(_value, _value);
        return *this;
    }

    SubscriptionId Subscribe(Callback callback)
    {
        onValueChanged.push_back({nextId, nullptr, std::move(callback)});
        return nextId++;
    }
    void Unsubscribe(SubscriptionId id)
    {
        onValueChanged.erase(std::remove_if(onValueChanged.begin(), onValueChanged.end(),
                                            [id](const Entry& e) { return e.id == id; }),
                             onValueChanged.end());
    }

    friend ObservableValue& operator*(ObservableValue& observable, T newValue)
    {
        return observable.Store(std::move(newValue));
    }
    friend ObservableValue& operator+(ObservableValue& observable, Function fn)
    {
        if (fn)
            observable.onValueChanged.push_back({observable.nextId++, fn, fn});
        return observable;
    }
    // Removes the latest subscription of `fn`.
    friend ObservableValue& operator-(ObservableValue& observable, Function fn)
    {
        auto& subs = observable.onValueChanged;
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            if (it->function == fn) {
                subs.erase(std::next(it).base());
                break;
            }
        return observable;
    }

    size_t SubscriberCount() const { return onValueChanged.size(); }

private:
    struct Entry {
        SubscriptionId id;
        Function function; // set for subscriptions made with +, so that - can find them
        Callback callback;
    };

    T _value{};
    std::vector<Entry> onValueChanged;
    SubscriptionId nextId = 1;
};
