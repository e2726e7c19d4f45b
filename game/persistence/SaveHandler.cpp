#include "game/persistence/SaveHandler.h"

ENGINE_DEFINE_TYPE(SaveHandler, PersistentBehaviour<SaveHandler>)
{
    t.Priority(-1);
}
