/*
 * Chooses the vibrator bridge at compile time: the same platform macros select the included header
 * and the class that is created, so both conditional chains must change together.
 */
#include "engine/haptics/VibrationBridge.h"

#ifdef __ANDROID__
#include "engine/haptics/AndroidVibrationBridge.h"
#elif defined(__EMSCRIPTEN__)
#include "engine/haptics/BrowserVibrationBridge.h"
#else
#include "engine/haptics/GameControllerVibrationBridge.h"
#endif

namespace engine {

std::shared_ptr<VibrationBridge> VibrationBridge::ForThisPlatform()
{
#ifdef __ANDROID__
    return AndroidVibrationBridge::ForCurrentActivity();
#elif defined(__EMSCRIPTEN__)
    return std::make_shared<BrowserVibrationBridge>();
#else
    return std::make_shared<GameControllerVibrationBridge>();
#endif
}

} // namespace engine
