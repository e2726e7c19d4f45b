/*
 * Defines the reflected type of DataAsset, with no fields of its own.
 */
#include "engine/core/DataAsset.h"

namespace engine {
ENGINE_DEFINE_TYPE(DataAsset, Object) {}
} // namespace engine
