#pragma once
// Marks a component that takes part in saving. Only components that also
// derive from Korvo::DependencyBehaviour are saved and loaded, because the
// save document is keyed by their GUID(); their saved fields are the reflected
// fields registered with `.Saved()` (see SaveFieldAttribute.h).

#include "engine/core/TypeInfo.h"

class ISavable {
public:
    virtual ~ISavable() = default;
    static const engine::TypeInfo& StaticType();
};
