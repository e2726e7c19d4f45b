#pragma once

namespace engine {
// Registers the engine's reflected classes (module "Engine") with the type
// registry. Safe to call more than once.
void RegisterEngineTypes();
} // namespace engine
