#pragma once
// A game service: registers itself under its own class when created (execution
// priority -1, so within a scene services come to life before ordinary
// components). T is the deriving class itself.

#include "game/core/DependencyBehaviour.h"
#include "game/core/Korvo/DependencyManager.h"
#include "game/core/Korvo/ServiceDependencyBehaviour.h"

const engine::TypeInfo& GameServiceDependencyBehaviourDefinition();

template <class T>
class ServiceDependencyBehaviour : public DependencyBehaviour, public Korvo::IDependencyService {
public:
    static const engine::TypeInfo& StaticType()
    {
        static const engine::TypeInfo info = [] {
            engine::TypeInfo t;
            t.name = "ServiceDependencyBehaviour`1";
            t.fullName = "ServiceDependencyBehaviour`1";
            t.base = &DependencyBehaviour::StaticType();
            t.interfaces = {&Korvo::IDependencyService::StaticType()};
            t.genericDefinition = &GameServiceDependencyBehaviourDefinition();
            t.isAbstract = true;
            t.executionPriority = -1;
            return t;
        }();
        return info;
    }
    const engine::TypeInfo& Type() const override { return StaticType(); }

    static T* Acquire() { return Korvo::DependencyManager::GetDependency<T>(); }

    // Registers the service before the subclass's own creation step runs,
    // which therefore need not call a base.
    void OnFrameworkCreate() final { AutoRegisterService(); }

private:
    void AutoRegisterService() { Korvo::DependencyManager::SetDependency(this); }
};
