/*
 * Queries the classes built on the persistent singleton template, drops the marked ones and
 * creates the rest one by one through a replaceable function pointer. The definition below links
 * the two halves: every PersistentBehaviour<T> points to it, and the query compares by its
 * address.
 */
#include "game/core/PersistentBehaviourSetup.h"

#include "engine/core/World.h"
#include "game/core/ObjectExtensions.h"
#include "game/core/PersistentBehaviour.h"
#include "game/core/TypeExtensions.h"

using namespace engine;

// One static object, because class queries compare addresses; a second description with equal
// names would match nothing.
const TypeInfo& PersistentBehaviourDefinition()
{
    static const TypeInfo info = [] {
        TypeInfo t;
        t.name = "PersistentBehaviour`1";
        t.fullName = "PersistentBehaviour`1";
        t.base = &Component::StaticType();
        t.isGenericDefinition = true;
        t.isAbstract = true;
        return t;
    }();
    return info;
}

PersistentBehaviourSetup::CreateFn PersistentBehaviourSetup::createPersistentInstance =
    &PersistentBehaviourSetup::CreatePersistentInstance;

void PersistentBehaviourSetup::CreatePersistentScripts()
{
    // `false` leaves the template definition itself out of the list.
    std::vector<const TypeInfo*> classes =
        TypeExtensions::GetSubclassTypesFromAllAssemblies(PersistentBehaviourDefinition(), false);
    std::erase_if(classes, [](const TypeInfo* t) { return t->HasMark(IGNORE_PERSISTENCE_ATTRIBUTE); });
    if (!createPersistentInstance) {
        ObjectExtensions::LogError("CreatePersistentInstance - method not found!");
        return;
    }
    for (const TypeInfo* t : classes)
        createPersistentInstance(*t);
}

Component* PersistentBehaviourSetup::CreatePersistentInstance(const TypeInfo& type)
{
    World& world = World::Current();
    SceneObject* object = world.CreateObject("-" + type.name, world.PersistentScene());
    Component* component = object->AddComponent(type);
    if (!component)
        return nullptr;
    // Component and IPersistentBehaviour are unrelated bases, so only a dynamic cast gets from one
    // to the other. The creation and enable steps have already run inside AddComponent, so
    // BecomeInstance comes after them.
    if (auto* persistent = dynamic_cast<IPersistentBehaviour*>(component))
        persistent->BecomeInstance();
    return component;
}
