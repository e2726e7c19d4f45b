/*
 * Records the trees of built copies and hands the same copies out again. A request first drops
 * copies that have lost an object, then looks for an ended one of the same template, resets it,
 * rewinds its effects and places it; failing that, it builds a new one. Filling ahead uses the
 * same list, so its switched-off copies are the first to be taken. Each handing out gets a number,
 * which tells a later run of a copy from an earlier one.
 */
#include "game/mining/EffectPool.h"

#include <algorithm>

#include "engine/anim/ParticleSystem.h"
#include "engine/core/SceneObject.h"
#include "engine/scene/SceneTemplate.h"
#include "engine/tween/Tweens.h"

using namespace engine;

// ---------------------------------------------------------------- BuiltCopy

BuiltCopy::BuiltCopy(SceneObject& root)
{
    // The root is taken first, so it is the front entry that the other methods rely on. Children
    // are pushed in reverse so that the first child is popped first.
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        const Transform& t = o->GetTransform();
        parts.push_back({o, t.LocalPosition(), t.LocalRotation(), t.LocalScale(), o->ActiveSelf()});
        for (const auto& c : o->Components())
            switches.push_back({c.get(), c->Enabled()});
        const auto& children = t.Children();
        for (auto it = children.rbegin(); it != children.rend(); ++it)
            stack.push_back(&(*it)->GetObject());
    }
}

bool BuiltCopy::Intact() const
{
    return std::all_of(parts.begin(), parts.end(), [](const Part& p) {
        const SceneObject* o = p.object.Get();
        return o && !o->IsDestroying();
    });
}

void BuiltCopy::Reset()
{
    SceneObject& root = *parts.front().object.Get();
    // Off first: every particle system stops and clears, routines end.
    root.SetActive(false);
    for (Part& part : parts) {
        SceneObject& o = *part.object.Get();
        Transform& t = o.GetTransform();
        // Killed before the placement is written, as a tween still running would move the object
        // away from it again.
        Tweens::Kill(t);
        t.SetLocalPosition(part.localPosition);
        t.SetLocalRotation(part.localRotation);
        t.SetLocalScale(part.localScale);
        // The root is left out here: it stays off until it has been placed.
        if (&o != &root)
            o.SetActive(part.active);
    }
    for (const Switch& s : switches)
        if (Component* c = s.component.Get()) {
            if (c->Enabled() != s.enabled)
                c->SetEnabled(s.enabled);
            c->RestartFirstFrame();
        }
}

void BuiltCopy::Place(Vec3 position, Quat rotation, Transform* parent)
{
    SceneObject& root = *parts.front().object.Get();
    Transform& t = root.GetTransform();
    // The parent changes before the world placement is set, so the position and rotation asked for
    // hold under the new parent.
    if (t.Parent() != parent)
        t.SetParent(parent, false);
    t.SetPositionAndRotation(position, rotation);
    // Switched on last, so that whatever runs on enabling already finds the final placement.
    root.SetActive(parts.front().active);
}

// --------------------------------------------------------------- EffectPool

EffectPool::Copy::Copy(const SceneTemplate& from, SceneObject& root) : source(&from), built(root)
{
    built.Find(effects);
}

EffectPool::Run EffectPool::Take(const SceneTemplate& effect, Vec3 position, Quat rotation, Transform* parent)
{
    // Must come before the search: Ended and Reset use the root and the parts without checking
    // that they still exist.
    std::erase_if(copies, [](const Copy& c) { return !c.built.Intact(); });
    for (Copy& copy : copies)
        if (copy.source == &effect && Ended(copy)) {
            copy.built.Reset();
            for (const Ref<ParticleSystem>& e : copy.effects)
                if (ParticleSystem* p = e.Get())
                    p->Rewind();
            copy.built.Place(position, rotation, parent);
            // Raising the number ends the earlier run: if a caller holds run 1 and the copy is
            // taken again as run 2, IsLatest is false for the first.
            return {copy.built.Root(), ++copy.runs};
        }
    SceneObject* root = effect.Instantiate(position, rotation, parent);
    if (!root)
        return {};
    copies.emplace_back(effect, *root);
    return {root, copies.back().runs = 1};
}

void EffectPool::Fill(const SceneTemplate& effect, int count)
{
    std::erase_if(copies, [](const Copy& c) { return !c.built.Intact(); });
    // Room for the missing copies only: with 2 held and 5 asked for, 3 more; with 6 held, none.
    copies.reserve(copies.size() + static_cast<size_t>(std::max(0, count - Size(effect))));
    while (Size(effect) < count) {
        SceneObject* root = effect.Instantiate(Vec3::Zero(), Quat::Identity(), nullptr);
        if (!root)
            return;
        copies.emplace_back(effect, *root);
        // Switched off only after the tree was recorded, so the recorded flag of the root stays as
        // built and Place can switch it on.
        root->SetActive(false);
    }
}

int EffectPool::Size(const SceneTemplate& effect) const
{
    return static_cast<int>(std::count_if(copies.begin(), copies.end(), [&](const Copy& c) { return c.source == &effect; }));
}

bool EffectPool::IsLatest(const Run& run) const
{
    const SceneObject* root = run.Get();
    return root && std::any_of(copies.begin(), copies.end(), [&](const Copy& c) {
               return c.built.Root() == root && c.runs == run.number;
           });
}

// Expects a copy whose root still exists. A copy without particle systems counts as ended as soon
// as it is asked about, even while it is switched on.
bool EffectPool::Ended(const Copy& copy)
{
    // A copy switched off is idle whatever its effects say.
    if (!copy.built.Root()->ActiveInHierarchy())
        return true;
    return std::none_of(copy.effects.begin(), copy.effects.end(), [](const Ref<ParticleSystem>& e) {
        const ParticleSystem* p = e.Get();
        return p && p->IsActiveAndEnabled() && p->IsAlive();
    });
}
