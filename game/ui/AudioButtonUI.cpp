/*
 * Keeps the sound switch in stored app data and mirrors it to the global volume and two icons. The
 * stored value is the only state: every method reads it afresh, so several buttons can share it.
 */
#include "game/ui/AudioButtonUI.h"

#include "engine/core/SceneObject.h"
#include "game/audio/SoundManager.h"
#include "game/persistence/InternalAppData.h"

using namespace engine;

ENGINE_DEFINE_TYPE(AudioButtonUI, Component)
{
    t.Field<&AudioButtonUI::activeIcon>("activeIcon");
    t.Field<&AudioButtonUI::disabledIcon>("disabledIcon");
    t.Method<&AudioButtonUI::ToggleSound>("ToggleSound");
    t.Method<&AudioButtonUI::UpdateIconState>("UpdateIconState");
}

bool AudioButtonUI::SoundOn() { return InternalAppData::Sound() > 0.0f; }

// Any stored volume above zero plays at full: 0.4 is applied as 1, and the next toggle stores 0.
void AudioButtonUI::ApplyStoredSound() { SoundManager::GlobalVolume = SoundOn() ? 1.0f : 0.0f; }

void AudioButtonUI::ToggleStoredSound()
{
    InternalAppData::SetSound(SoundOn() ? 0.0f : 1.0f);
    ApplyStoredSound();
}

void AudioButtonUI::ToggleSound()
{
    // The store changes first, because the icons are set from what it holds.
    ToggleStoredSound();
    UpdateIconState();
}

void AudioButtonUI::UpdateIconState()
{
    const bool on = SoundOn();
    if (SceneObject* icon = activeIcon.Get())
        icon->SetActive(on);
    if (SceneObject* icon = disabledIcon.Get())
        icon->SetActive(!on);
}

// The stored choice holds from the moment the UI exists, before any sound.
void AudioButtonUI::OnCreate() { ApplyStoredSound(); }

void AudioButtonUI::OnFirstFrame() { UpdateIconState(); }
