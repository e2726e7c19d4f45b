#pragma once
// The holder chain of the stack and the four authoring commands that build
// it. Holder i carries level i of the stack, counted across rows; holders come
// in groups of five, each group a column, every holder after a group's first
// following the one below it through a damped element.
//
// The commands are authoring steps, run from code or a tool, not in play.

#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/TypeInfo.h"

namespace engine {
class DampedTransform;
class SceneObject;
} // namespace engine
class Stacking;

class StackingPoint : public engine::Component {
    ENGINE_OBJECT(StackingPoint)
public:
    static constexpr int GROUP_SIZE = 5;

    void SpawnHolders();
    void RemoveHolders();
    void SpawnRigElements();
    void SetDampSettings();

    engine::Ref<Stacking> stacking;
    engine::Ref<engine::SceneObject> holderParent; // holders are made under it
    engine::Ref<engine::SceneObject> rigParent;    // damped elements are made under it
    engine::TemplateOf<engine::DampedTransform> dampedElement; // one damped element
    int holderCount = 10;
    float dampPosition = 0.5f;
    float dampRotation = 0.5f;
    bool maintainOrientation = true;
    float holderOffset = 0.3f;
    std::vector<engine::Ref<engine::SceneObject>> holders;
    std::vector<engine::Ref<engine::DampedTransform>> dampedTransforms;
    int rawCount = 0; // group counter of the builder
};
