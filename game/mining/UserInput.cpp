#include "game/mining/UserInput.h"

ENGINE_DEFINE_TYPE(UserInput, PersistentBehaviour<UserInput>)
{

}
