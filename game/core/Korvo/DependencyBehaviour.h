#pragma once
// Base of every component that receives dependencies. On its first enable each
// dependency field is filled with the registered service of the field's class,
// and re-filled whenever a service of that exact class registers again.

#include <string>

#include "engine/core/Component.h"
#include "game/core/Korvo/IDependencyService.h"

namespace Korvo {

class DependencyBehaviour : public engine::Component {
    ENGINE_OBJECT(DependencyBehaviour)
public:
    // Identifier of a placed instance; the save document is keyed by it.
    const std::string& GUID() const { return guid; }

    void OnEnable() override;
    // Called after any dependency field has been (re)assigned.
    virtual void OnDependencyReassigned(IDependencyService* newService);
    // The injection pass: fields of the most-derived class (any access), then
    // the public and protected fields of its bases, each in declaration order.
    virtual void SetDependencies();
    // Calls the hook that `field`'s mark names on this component, looked up on
    // `type`; a missing method is skipped silently.
    virtual void InvokeReassignMethod(const engine::TypeInfo& type, const engine::FieldInfo& field);
    // Stored only when the object belongs to a valid scene.
    virtual void SetGUID(const std::string& newGuid);
    virtual void ClearGUID();
    // A template (not in a valid scene) never carries an identifier.
    void OnBeforeSerialize() override;
    void OnAfterDeserialize() override {}

    bool DependenciesRegistered() const { return dependenciesRegistered; }
    bool InValidScene() const;

protected:
    std::string guid;
    bool dependenciesRegistered = false;
};

} // namespace Korvo
