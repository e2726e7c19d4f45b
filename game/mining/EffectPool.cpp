#include "game/mining/EffectPool.h"

#include <algorithm>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/tween/Tweens.h"

using namespace engine;

EffectPool::Run EffectPool::Take(const SceneTemplate& effect, Vec3 position, Quat rotation, Transform* parent)
{
    std::erase_if(copies, [](const Copy& c) { return !Intact(c); });
    for (Copy& copy : copies)
        if (copy.source == &effect && Ended(copy)) {
            Restart(copy, position, rotation, parent);
            return {copy.parts.front().object, ++copy.runs};
        }
    SceneObject* root = effect.Instantiate(position, rotation, parent);
    if (!root)
        return {};
    Keep(effect, *root);
    return {root, copies.back().runs = 1};
}

bool EffectPool::IsLatest(const Run& run) const
{
    const SceneObject* root = run.Get();
    return root && std::any_of(copies.begin(), copies.end(), [&](const Copy& c) {
               return c.parts.front().object.Get() == root && c.runs == run.number;
           });
}

bool EffectPool::Intact(const Copy& copy)
{
    return std::all_of(copy.parts.begin(), copy.parts.end(), [](const Part& p) {
        const SceneObject* o = p.object.Get();
        return o && !o->IsDestroying();
    });
}

bool EffectPool::Ended(const Copy& copy)
{
    // A copy switched off is idle whatever its effects say.
    if (!copy.parts.front().object->ActiveInHierarchy())
        return true;
    return std::none_of(copy.effects.begin(), copy.effects.end(), [](const Ref<ParticleSystem>& e) {
        const ParticleSystem* p = e.Get();
        return p && p->IsActiveAndEnabled() && p->IsAlive();
    });
}

void EffectPool::Keep(const SceneTemplate& effect, SceneObject& root)
{
    Copy& copy = copies.emplace_back();
    copy.source = &effect;
    std::vector<SceneObject*> stack{&root};
    std::vector<ParticleSystem*> found;
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        const Transform& t = o->GetTransform();
        copy.parts.push_back({o, t.LocalPosition(), t.LocalRotation(), t.LocalScale(), o->ActiveSelf()});
        found.clear();
        o->GetComponents(found);
        for (ParticleSystem* p : found)
            copy.effects.emplace_back(p);
        const auto& children = t.Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->GetObject());
    }
}

void EffectPool::Restart(Copy& copy, Vec3 position, Quat rotation, Transform* parent)
{
    SceneObject& root = *copy.parts.front().object.Get();
    // Off first: every particle system stops and clears, routines end.
    root.SetActive(false);
    for (Part& part : copy.parts) {
        SceneObject& o = *part.object.Get();
        Transform& t = o.GetTransform();
        Tweens::Kill(t);
        t.SetLocalPosition(part.localPosition);
        t.SetLocalRotation(part.localRotation);
        t.SetLocalScale(part.localScale);
        if (&o != &root)
            o.SetActive(part.active);
    }
    for (const Ref<ParticleSystem>& e : copy.effects)
        if (ParticleSystem* p = e.Get())
            p->Rewind();
    Transform& t = root.GetTransform();
    if (t.Parent() != parent)
        t.SetParent(parent, false);
    t.SetPositionAndRotation(position, rotation);
    root.SetActive(copy.parts.front().active);
}
