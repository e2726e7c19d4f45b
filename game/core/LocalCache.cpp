/*
 * Defines the class description of LocalCache, with nothing registered in it.
 */
#include "game/core/LocalCache.h"

ENGINE_DEFINE_TYPE(LocalCache, PersistentBehaviour<LocalCache>) {}
