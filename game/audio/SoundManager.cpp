#include "game/audio/SoundManager.h"

ENGINE_DEFINE_TYPE(SoundManager, PersistentBehaviour<SoundManager>)
{

}
