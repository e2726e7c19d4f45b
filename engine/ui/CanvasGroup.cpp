/*
 * Registers the group's three settings as type fields under their own member names.
 */
#include "engine/ui/CanvasGroup.h"

namespace engine {

ENGINE_DEFINE_TYPE(CanvasGroup, Component)
{
    t.Field<&CanvasGroup::alpha>("alpha");
    t.Field<&CanvasGroup::interactable>("interactable");
    t.Field<&CanvasGroup::blocksRaycasts>("blocksRaycasts");
}

} // namespace engine
