#pragma once
// Reads the player's touches.

#include "game/core/PersistentBehaviour.h"

class UserInput : public PersistentBehaviour<UserInput> {
    ENGINE_OBJECT(UserInput)
public:
};
