#pragma once
// Base of a persistent singleton: a component on a scene object of its own
// ("-" + class name) that survives every scene change, created before the
// first scene's components come to life and reached through T::Instance().

#include <string>

#include "engine/core/Component.h"
#include "engine/core/TypeInfo.h"

// The template-independent face the start-up code talks to.
class IPersistentBehaviour {
public:
    virtual ~IPersistentBehaviour() = default;
    // Makes this component its class's instance (OnInstanceCreated).
    virtual void BecomeInstance() = 0;
};

// The template definition, for class queries ("every class derived from some
// PersistentBehaviour<T>").
const engine::TypeInfo& PersistentBehaviourDefinition();

template <class T>
class PersistentBehaviour : public engine::Component, public IPersistentBehaviour {
public:
    static const engine::TypeInfo& StaticType();
    const engine::TypeInfo& Type() const override { return StaticType(); }

    // Empty until the start-up setup has created the component.
    static T* Instance() { return _instance.Get(); }

    virtual void OnInstanceCreated(T* createdInstance) { _instance = createdInstance; }
    void OnDestroy() override
    {
        if (_instance.Get() == static_cast<engine::Object*>(this))
            _instance.Reset();
    }
    void BecomeInstance() final { OnInstanceCreated(static_cast<T*>(this)); }

protected:
    static inline engine::Ref<T> _instance;
};

template <class T>
const engine::TypeInfo& PersistentBehaviour<T>::StaticType()
{
    static const engine::TypeInfo info = [] {
        engine::TypeInfo t;
        t.name = "PersistentBehaviour`1";
        t.fullName = "PersistentBehaviour`1";
        t.base = &engine::Component::StaticType();
        t.genericDefinition = &PersistentBehaviourDefinition();
        t.isAbstract = true;
        return t;
    }();
    return info;
}
