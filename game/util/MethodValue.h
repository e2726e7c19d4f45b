#pragma once
// A value read through a getter assigned later.

#include <functional>
#include <utility>

#include "engine/core/Log.h"

template <class T>
class MethodValue {
public:
    static constexpr const char* NOT_ASSIGNED =
        "Getter method not assigned. Make sure all MethodValue type are assigned.";

    void AssignMethod(std::function<T()> getter) { getMethod = std::move(getter); }

    // The getter's result; without a getter, T's empty value (and a message).
    T Get() const
    {
        if (!getMethod) {
            engine::Log::Info("{}", NOT_ASSIGNED);
            return T{};
        }
        return getMethod();
    }

private:
    std::function<T()> getMethod;
};
