// Template definitions of the dependency bases, for class queries.
#include "game/core/ServiceDependencyBehaviour.h"

using namespace engine;

namespace {
// Both definitions share the short name and the service interface; only `fullName` and `base` tell
// them apart. `base` is kept as a pointer, so it must live as long as the result.
TypeInfo MakeDefinition(const char* fullName, const TypeInfo& base)
{
    TypeInfo t;
    t.name = "ServiceDependencyBehaviour`1";
    t.fullName = fullName;
    t.base = &base;
    t.interfaces = {&Korvo::IDependencyService::StaticType()};
    t.isGenericDefinition = true;
    t.isAbstract = true;
    t.executionPriority = -1;
    return t;
}
} // namespace

const TypeInfo& Korvo::ServiceDependencyBehaviourDefinition()
{
    static const TypeInfo info = MakeDefinition("Korvo.ServiceDependencyBehaviour`1", Korvo::DependencyBehaviour::StaticType());
    return info;
}

const TypeInfo& GameServiceDependencyBehaviourDefinition()
{
    // Unqualified, DependencyBehaviour is the game's global class here, not the Korvo one used
    // above.
    static const TypeInfo info = MakeDefinition("ServiceDependencyBehaviour`1", DependencyBehaviour::StaticType());
    return info;
}
