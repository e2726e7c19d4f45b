/*
 * Sends game events to the sound manager and the haptics controller.
 */
#include "game/audio/Feedback.h"

#include "game/audio/HapticFeedbackController.h"
#include "game/audio/SoundManager.h"

namespace Feedback {

void Play(const SoundAsset* sound)
{
    // PlayOnce logs an error for a null asset, so empty slots stop here.
    if (sound)
        SoundManager::PlayOnce(sound);
}

void Vibrate()
{
    if (HapticFeedbackController* haptics = HapticFeedbackController::Instance())
        haptics->MakeHapticFeedback(1);
}

} // namespace Feedback
