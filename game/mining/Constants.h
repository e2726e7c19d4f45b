#pragma once
// The gameplay's named constants: the preference keys and tags (kept with the
// persistence code) and the miner animator's parameter ids.

#include "engine/anim/Animator.h"
#include "game/persistence/Constants.h"

namespace Constants {
namespace Animation {
// Ids of the miner animator's parameters, hashed once from their names.
namespace Booleans {
inline const int isMoving = engine::Animator::StringToHash("isMoving");
inline const int Mine = engine::Animator::StringToHash("Mine");
} // namespace Booleans
namespace Floats {
inline const int MiningSpeedMultiplier = engine::Animator::StringToHash("MiningSpeedMultiplier");
} // namespace Floats
} // namespace Animation
} // namespace Constants
