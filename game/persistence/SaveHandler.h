#pragma once
// Saves marked component fields as one JSON document (filled in by the save system).

#include "game/core/PersistentBehaviour.h"

class SaveHandler : public PersistentBehaviour<SaveHandler> {
    ENGINE_OBJECT(SaveHandler)
public:
};
