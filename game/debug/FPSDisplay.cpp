/*
 * Destroys the whole owning object, not just this component.
 */
#include "game/debug/FPSDisplay.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

ENGINE_DEFINE_TYPE(FPSDisplay, engine::Component) {}

void FPSDisplay::OnFirstFrame() { engine::Destroy(&GetObject()); }
