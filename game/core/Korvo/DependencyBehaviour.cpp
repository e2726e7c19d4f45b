/*
 * Fills a component's dependency fields from the DependencyManager and keeps them current. The
 * first enable walks the marked fields and leaves one callback per field with the manager. That
 * same callback serves both the service found at once and any registered later, so each assignment
 * takes the same path: field, hook, then OnDependencyReassigned.
 */
#include "game/core/Korvo/DependencyBehaviour.h"

#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "game/core/Korvo/DependencyManager.h"
#include "game/core/TypeExtensions.h"
#include "game/util/EditorMarks.h"

using namespace engine;

namespace Korvo {

ENGINE_DEFINE_TYPE(DependencyBehaviour, Component)
{
    t.FullName("Korvo.DependencyBehaviour");
    t.Field<&DependencyBehaviour::guid>("guid").Protected().FieldMark(EditorMarks::READ_ONLY);
    t.Field<&DependencyBehaviour::dependenciesRegistered>("dependenciesRegistered").Protected().RunTime();
}

void DependencyBehaviour::OnEnable()
{
    // Enabling again must not repeat the pass, which would subscribe every field a second time.
    if (dependenciesRegistered)
        return;
    SetDependencies();
    dependenciesRegistered = true;
}

void DependencyBehaviour::OnDependencyReassigned(IDependencyService*) {}

void DependencyBehaviour::SetDependencies()
{
    // Walked in place: objects come to life in play (bundles, crystals), and
    // a list of the fields made for each would be an allocation each time.
    TypeExtensions::ForEachCollectedField(Type(), FIELD_DEPENDENCY, [this](const FieldInfo& dependency) {
        const FieldInfo* field = &dependency;
        const TypeInfo* wanted = field->type.Target();
        if (!wanted)
            return;
        // The manager keeps the callback after this pass, so it holds a Ref and checks it on each
        // call instead of relying on a raw `this`.
        const Ref<DependencyBehaviour> self(this);
        auto reassign = [self, field](IDependencyService* newService) {
            DependencyBehaviour* me = self.Get();
            if (!me || me->IsDestroying())
                return;
            // The cast to Object* comes first because void* carries no type, and a base's address
            // may differ from the derived one's.
            auto* slot = static_cast<RefBase*>(field->address(static_cast<void*>(static_cast<Object*>(me))));
            Object* o = newService ? dynamic_cast<Object*>(newService) : nullptr;
            slot->SetHandle(o ? o->Handle() : ObjectHandle{});
            // The field is already set here, so the hook can read the new service from it.
            me->InvokeReassignMethod(me->Type(), *field);
            me->OnDependencyReassigned(newService);
        };
        IDependencyService* found = nullptr;
        // The manager only returns a service it already has; the first assignment is made here.
        // With none found, the field keeps its value until one registers.
        if (DependencyManager::TryGetDependencyFromType(*wanted, reassign, found, this))
            reassign(found);
    });
}

void DependencyBehaviour::InvokeReassignMethod(const TypeInfo& type, const FieldInfo& field)
{
    if (field.hook.empty())
        return;
    if (const MethodInfo* m = type.FindMethod(field.hook); m && m->invoke)
        m->invoke(this);
}

bool DependencyBehaviour::InValidScene() const
{
    const Scene* s = GetObject().GetScene();
    return s && s->IsValid();
}

void DependencyBehaviour::SetGUID(const std::string& newGuid)
{
    if (InValidScene())
        guid = newGuid;
}

void DependencyBehaviour::ClearGUID() { guid.clear(); }

void DependencyBehaviour::OnBeforeSerialize()
{
    if (!InValidScene())
        ClearGUID();
}

} // namespace Korvo
