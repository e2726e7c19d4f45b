/*
 * Registers the component's type with an empty body, describing no members.
 */
#include "game/util/MaterialReplacer.h"

ENGINE_DEFINE_TYPE(MaterialReplacer, engine::Component) {}
