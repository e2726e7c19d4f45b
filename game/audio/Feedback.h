#pragma once
// The game's one-line feedback calls: a sound and a vibration on a game
// event. Content may leave a sound out (an empty slot in a sound table) and a
// scene may have no haptics controller; both are quiet no-ops here, so a call
// site never checks them itself.
//
//   Feedback::Play(soundAssets->gemSoundAsset.mine);
//   Feedback::Vibrate();

class SoundAsset;

namespace Feedback {

// Plays `sound` once through the sound manager; nothing when `sound` is null.
void Play(const SoundAsset* sound);

// One short vibration through the scene's haptics controller; nothing when
// the scene has none.
void Vibrate();

} // namespace Feedback
