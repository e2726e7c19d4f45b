/*
 * Builds the swaying columns that stacked crystals hang on, and takes them down again.
 * SpawnHolders fills the holder list, SpawnRigElements links neighbours from that list, and
 * SetDampSettings writes the damping values to the links, so the commands work in that order.
 * RemoveHolders destroys both sets of objects and empties both lists.
 */
#include "game/economy/StackingPoint.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/anim/DampedTransform.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/scene/SceneTemplate.h"
#include "game/economy/Stacking.h"

using namespace engine;

ENGINE_DEFINE_TYPE(StackingPoint, engine::Component)
{
    t.Field<&StackingPoint::stacking>("stacking");
    t.Field<&StackingPoint::holderParent>("holderParent");
    t.Field<&StackingPoint::rigParent>("rigParent");
    t.Field<&StackingPoint::dampedElement>("dampedElement");
    t.Field<&StackingPoint::holderCount>("holderCount");
    t.Field<&StackingPoint::dampPosition>("dampPosition");
    t.Field<&StackingPoint::dampRotation>("dampRotation");
    t.Field<&StackingPoint::maintainOrientation>("maintainOrientation");
    t.Field<&StackingPoint::holderOffset>("holderOffset");
    t.Field<&StackingPoint::holders>("holders");
    t.Field<&StackingPoint::dampedTransforms>("dampedTransforms");
    t.Field<&StackingPoint::rawCount>("rawCount").Private().RunTime();
    t.Method<&StackingPoint::SpawnHolders>("SpawnHolders");
    t.Method<&StackingPoint::RemoveHolders>("RemoveHolders");
    t.Method<&StackingPoint::SpawnRigElements>("SpawnRigElements");
    t.Method<&StackingPoint::SetDampSettings>("SetDampSettings");
}

void StackingPoint::SpawnHolders()
{
    SceneObject* parent = holderParent.Get();
    const float rowOffset = stacking ? stacking->offsetZ : 0.0f;
    rawCount = 0;
    for (int a = 0; a < holderCount; ++a) {
        // Holders 0 to 4 get rawCount 1 and holders 5 to 9 get 2, so even the first column stands
        // one row offset back: with 0.3 the columns are at z -0.3 and -0.6.
        if (a % GROUP_SIZE == 0)
            rawCount += 1;
        SceneObject* holder =
            GetObject().GetWorld().CreateObject("Holder " + std::to_string(a), GetObject().GetScene());
        // Parented before the position is set, because that position is local to the parent.
        if (parent)
            holder->GetTransform().SetParent(&parent->GetTransform(), false);
        float base = 0.0f;
        // Within a column each holder starts from the height of the one before it; a column's
        // first starts from 0. With holderOffset 0.3 the heights run 0.3, 0.6 and so on to 1.5,
        // then begin at 0.3 again.
        if (!holders.empty() && holders.size() % GROUP_SIZE != 0)
            if (SceneObject* last = holders.back().Get())
                base = last->GetTransform().LocalPosition().y;
        holder->GetTransform().SetLocalPosition(Vec3{0, holderOffset, 0} + Vec3{0, base, 0} +
                                                Vec3{0, 0, -1} * (rowOffset * static_cast<float>(rawCount)));
        holders.push_back(holder);
    }
}

void StackingPoint::RemoveHolders()
{
    while (!holders.empty()) {
        // A holder that is already gone is skipped but still popped, which lets the loop end.
        if (SceneObject* holder = holders.back().Get())
            DestroyImmediate(holder);
        holders.pop_back();
    }
    while (!dampedTransforms.empty()) {
        // The whole object that carries the element is destroyed, not just the component.
        if (DampedTransform* element = dampedTransforms.back().Get())
            DestroyImmediate(&element->GetObject());
        dampedTransforms.pop_back();
    }
}

void StackingPoint::SpawnRigElements()
{
    SceneObject* parent = rigParent.Get();
    if (!parent || holders.size() < 2)
        return;
    if (!dampedElement.asset) {
        Log::Warning(this, "no damped element template");
        return;
    }
    for (size_t index = 0; index + 1 < holders.size(); ++index) {
        const size_t next = index + 1;
        // No link crosses from one column's top to the next column's foot. Ten holders form nine
        // neighbouring pairs; the pair 4 and 5 is left out, which leaves eight elements.
        if (next % GROUP_SIZE == 0)
            continue;
        Transform& under = parent->GetTransform();
        SceneObject* copy = dampedElement.asset->Instantiate(under.Position(), Quat::Identity(), &under);
        DampedTransform* element = copy ? copy->GetComponent<DampedTransform>() : nullptr;
        if (!element)
            continue;
        // The lower holder leads and the upper one follows, so movement passes up the column link
        // by link.
        element->sourceObject = holders[index];
        element->constrainedObject = holders[next];
        dampedTransforms.push_back(element);
    }
}

void StackingPoint::SetDampSettings()
{
    // The values are copied, so a later change to these fields reaches the elements only when this
    // runs again.
    for (const auto& ref : dampedTransforms) {
        if (DampedTransform* element = ref.Get()) {
            element->dampPosition = dampPosition;
            element->dampRotation = dampRotation;
            element->maintainAim = maintainOrientation;
        }
    }
}
