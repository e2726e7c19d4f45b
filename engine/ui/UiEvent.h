#pragma once
// An event whose targets are authored: named parameterless methods of
// components of the same file (a button's click, a starter's event), plus
// listeners added in code. In a scene file:
//
//   "onClick": {"calls": [
//       {"target": {"component": 12}, "method": "RequestGameStart"},
//       {"object": {"object": 7}, "method": "Hide"}
//   ]}
//
// A call on an object (instead of a component) takes "Show", "Hide" or
// "Toggle". Calls run in the order written, then the listeners.

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace engine {

class Component;
class SceneObject;

struct UiEventCall {
    ENGINE_STRUCT(UiEventCall)
    Ref<Component> target;   // whose method is called
    Ref<SceneObject> object; // or the object shown or hidden
    std::string method;
};

struct UiEvent {
    ENGINE_STRUCT(UiEvent)
    std::vector<UiEventCall> calls;
    Event<> listeners; // added in code; not in files

    // `source` names the one raising it in error messages. A target that is
    // gone is skipped; a method the target lacks is logged, and the other
    // calls still run.
    void Invoke(const Object& source);
    // Errors in the authored calls (a missing target or method), one per line;
    // empty when all is well.
    std::string Check() const;
};

} // namespace engine
