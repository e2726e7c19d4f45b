#pragma once
// A service without the game's `gameManager` field: registers itself under its
// own class when created. No game class derives from it.

#include "game/core/Korvo/DependencyBehaviour.h"
#include "game/core/Korvo/DependencyManager.h"

namespace Korvo {

const engine::TypeInfo& ServiceDependencyBehaviourDefinition();

template <class T>
class ServiceDependencyBehaviour : public DependencyBehaviour, public IDependencyService {
public:
    static const engine::TypeInfo& StaticType()
    {
        static const engine::TypeInfo info = [] {
            engine::TypeInfo t;
            t.name = "ServiceDependencyBehaviour`1";
            t.fullName = "Korvo.ServiceDependencyBehaviour`1";
            t.base = &DependencyBehaviour::StaticType();
            t.interfaces = {&IDependencyService::StaticType()};
            t.genericDefinition = &ServiceDependencyBehaviourDefinition();
            t.isAbstract = true;
            t.executionPriority = -1;
            return t;
        }();
        return info;
    }
    const engine::TypeInfo& Type() const override { return StaticType(); }

    static T* Acquire() { return DependencyManager::GetDependency<T>(); }

    // Registers the service before the subclass's own creation step runs,
    // which therefore need not call a base.
    void OnFrameworkCreate() final { AutoRegisterService(); }

private:
    void AutoRegisterService() { DependencyManager::SetDependency(this); }
};

} // namespace Korvo
