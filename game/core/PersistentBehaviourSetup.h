#pragma once
// Creates the persistent singletons before the first scene's components.

#include "engine/core/TypeInfo.h"

class IPersistentBehaviour;

// Marks a persistent class that start-up must not create.
inline constexpr const char* IGNORE_PERSISTENCE_ATTRIBUTE = "IgnorePersistenceAttribute";

class PersistentBehaviourSetup {
public:
    // Every class derived from some PersistentBehaviour<T>, in discovery order,
    // less those marked IgnorePersistenceAttribute, each on its own object.
    static void CreatePersistentScripts();

    // The creation operation; start-up logs an error and creates nothing when
    // it is missing.
    using CreateFn = engine::Component* (*)(const engine::TypeInfo& type);
    static CreateFn createPersistentInstance;

    // Makes the "-Name" object, marks it to survive loads, adds the component
    // (its creation and enable steps run here) and makes it the instance.
    static engine::Component* CreatePersistentInstance(const engine::TypeInfo& type);
};
