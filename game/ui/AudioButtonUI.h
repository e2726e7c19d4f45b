#pragma once
// The audio button's icon, and the sound switch it stands for: all sound on
// or off, kept in the stored "Sound" volume (1 or 0) and applied through the
// sound manager's global volume, so it holds across restarts. The button's
// click goes to ToggleSound (or to UiManager::ToggleAudioButton, which does
// the same for every audio button under its canvas).

#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class SceneObject;
}

class AudioButtonUI : public engine::Component {
    ENGINE_OBJECT(AudioButtonUI)
public:
    // Whether the stored volume lets sound through.
    static bool SoundOn();
    // Stores the other state and applies it.
    static void ToggleStoredSound();
    // Applies the stored volume to the sound manager.
    static void ApplyStoredSound();

    void ToggleSound();
    // activeIcon shown while sound is on, disabledIcon while it is off.
    void UpdateIconState();

    void OnCreate() override;
    void OnFirstFrame() override;

    engine::Ref<engine::SceneObject> activeIcon;
    engine::Ref<engine::SceneObject> disabledIcon;
};
