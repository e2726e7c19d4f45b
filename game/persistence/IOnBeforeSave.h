#pragma once
// A savable component that wants to bring its saved fields up to date just
// before they are collected.

#include "engine/core/TypeInfo.h"

class IOnBeforeSave {
public:
    virtual ~IOnBeforeSave() = default;
    virtual void OnBeforeSave() = 0;
    static const engine::TypeInfo& StaticType();
};
