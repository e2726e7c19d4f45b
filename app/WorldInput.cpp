#include "WorldInput.h"

#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"

engine::SceneObject* WorldInput::FindElement(const std::string& name) const
{
    for (const auto& o : world.Objects()) {
        const engine::Scene* scene = o->GetScene();
        if (!scene || !scene->IsValid() || !scene->IsLoaded() || scene->IsTemplateStore())
            continue;
        if (o->ActiveInHierarchy() && o->Name() == name)
            return o.get();
    }
    return nullptr;
}

bool WorldInput::Deliver(const InputTargetSpec& target, bool press)
{
    if (target.kind != InputTargetSpec::Kind::Element)
        return pointsAndKeys ? pointsAndKeys(target, press) : false;
    engine::SceneObject* element = FindElement(target.name);
    if (!element)
        return false;
    // A control that only reacts to releases (a shop button) still counts as
    // pressed, so the script's press and release stay a pair.
    bool handles = false;
    std::vector<engine::ObjectHandle> receivers;
    for (const auto& c : element->Components()) {
        const engine::TypeInfo& type = c->Type();
        const engine::MethodInfo* down = type.FindMethod("OnPointerDown");
        const engine::MethodInfo* up = type.FindMethod("OnPointerUp");
        handles = handles || (down && down->invoke) || (up && up->invoke);
        const engine::MethodInfo* m = press ? down : up;
        if (m && m->invoke && !m->isStatic)
            receivers.push_back(c->Handle());
    }
    // Collected first, as handles: a handler may add or destroy components.
    for (engine::ObjectHandle h : receivers) {
        engine::Object* c = engine::Object::Resolve(h);
        if (!c)
            continue;
        const engine::MethodInfo* m = c->Type().FindMethod(press ? "OnPointerDown" : "OnPointerUp");
        m->invoke(c);
    }
    return handles;
}

bool WorldInput::Press(const InputTargetSpec& target) { return Deliver(target, true); }
bool WorldInput::Release(const InputTargetSpec& target) { return Deliver(target, false); }
