/*
 * Passes a component's name, transform and routine calls on to its owner and the owner's world,
 * and refuses changes of state once a destroy has been asked for.
 */
#include "engine/core/Component.h"

#include "engine/core/Log.h"
#include "engine/core/World.h"

namespace engine {

ENGINE_DEFINE_TYPE(Component, Object) {}

Component::~Component() = default;

Transform& Component::GetTransform() const { return owner->GetTransform(); }

const std::string& Component::Name() const { return owner->Name(); }

void Component::SetName(std::string newName) { owner->SetName(std::move(newName)); }

void Component::SetEnabled(bool enabled)
{
    if (Enabled() == enabled || IsDestroying())
        return;
    // The flag changes before the world is told, so whatever the world runs in response sees the
    // new state.
    Set(ENABLED, enabled);
    owner->GetWorld().OnComponentEnabledChanged(*this, enabled);
}

RoutineId Component::StartRoutine(Routine routine)
{
    if (!owner->ActiveInHierarchy() || IsDestroying()) {
        Log::Warning(this, "A routine could not be started because the object is inactive or destroyed");
        return 0;
    }
    // Marked before the start, because a routine runs at once up to its first wait.
    Set(HAS_ROUTINES, true);
    return owner->GetWorld().Routines().Start(std::move(routine), Handle());
}

void Component::StopRoutine(RoutineId id) { owner->GetWorld().Routines().Stop(id); }

void Component::StopAllRoutines() { owner->GetWorld().Routines().StopAllOf(Handle()); }

} // namespace engine
