#pragma once
// Marker of a service: a component the registry hands out by class.

#include "engine/core/TypeInfo.h"

namespace Korvo {

class IDependencyService {
public:
    virtual ~IDependencyService() = default;
    static const engine::TypeInfo& StaticType();
};

// A dependency field is a reflected field registered with `.Dependency(hook)`:
// the field's declared class is the service it wants, and `hook` names a
// parameterless method called after each assignment (empty: none).

} // namespace Korvo
