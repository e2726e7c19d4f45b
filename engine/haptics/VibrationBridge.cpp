#include "engine/haptics/VibrationBridge.h"

#ifdef __ANDROID__
#include "engine/haptics/AndroidVibrationBridge.h"
#else
#include "engine/haptics/GameControllerVibrationBridge.h"
#endif

namespace engine {

std::shared_ptr<VibrationBridge> VibrationBridge::ForThisPlatform()
{
#ifdef __ANDROID__
    return AndroidVibrationBridge::ForCurrentActivity();
#else
    return std::make_shared<GameControllerVibrationBridge>();
#endif
}

} // namespace engine
