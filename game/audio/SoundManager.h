#pragma once
// Plays every game sound through a pool of audio sources on its child object
// "One Shots". The pool starts with the configured number of sources and
// grows by one whenever all are owned, up to the configured limit; at the
// limit a new sound takes the source of the oldest one playing. The sources
// the pool may grow by, and the handles of that many sounds, are made with
// the manager, so that the pool's growth in play allocates nothing.

#include <memory>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/core/SceneObject.h"
#include "game/audio/AudioSourceInstance.h"
#include "game/audio/SoundData.h"
#include "game/audio/SoundHandle.h"
#include "game/core/PersistentBehaviour.h"

class SoundAsset;
class SoundManagerConfig;

class SoundManager : public PersistentBehaviour<SoundManager> {
    ENGINE_OBJECT(SoundManager)
public:
    // The pitch ratio of one equal-tempered semitone.
    static constexpr float NOTE_PITCH_MULT = 1.05946f;
    // The fade that hides the jump back to a loop start.
    static constexpr float LOOP_FADE_DURATION = 0.02f;

    // Master factor on every sound's volume, read when the sound starts.
    static inline float GlobalVolume = 1.0f;

    // Plays the asset's sound on the manager. Empty (and an error in the log)
    // when there is no manager or no asset.
    static std::shared_ptr<SoundHandle> PlayOnce(const SoundAsset* soundAsset);
    [[deprecated("play a SoundAsset")]] static std::shared_ptr<SoundHandle> PlayOnce(engine::AudioClip* clip,
                                                                                    float pitch, float volume,
                                                                                    float fadeIn, float fadeOut);
    // The pitch factor that shifts a sound by `noteDelta` semitones.
    static float GetNotePitch(int noteDelta);
    // Every read goes through the configuration lookup; none when the asset is missing.
    static SoundManagerConfig* Config();

    // Sounds now playing, in start order.
    const std::vector<std::shared_ptr<SoundHandle>>& GetCurrentHandles() const { return m_currentHandles; }
    // The pool, in creation order.
    const std::vector<std::shared_ptr<AudioSourceInstance>>& GetSources() const { return m_oneShotSources; }
    engine::SceneObject* GetOneShotsContainer() const { return m_oneShotsContainer.Get(); }

    void OnCreate() override;

private:
    void SetupSources();
    // Makes the sources the pool may grow by (up to the limit) and idle
    // handles for that many sounds.
    void PrepareGrowth();
    std::shared_ptr<AudioSourceInstance> AddNewSource();
    std::shared_ptr<AudioSourceInstance> NextSource();
    std::shared_ptr<SoundHandle> PlaySound(const SoundData& data);
    // A handle for a new sound on `entry`: a finished one that nothing
    // outside the manager holds any more, made clean, or a new one.
    std::shared_ptr<SoundHandle> NextHandle(const std::shared_ptr<AudioSourceInstance>& entry, const SoundData& data);
    // Ends the oldest playing sound early so that its source can be reused;
    // false when nothing is playing.
    bool TakeOldestSource();
    void Finish(engine::AudioSource* source, const std::shared_ptr<SoundHandle>& handle);

    // Plays `handle`'s sound on its entry until it ends, is stopped or is taken over.
    engine::Routine Play(std::shared_ptr<SoundHandle> handle);
    // Moves the source's volume from `startValue` to `endValue` over
    // `duration` seconds along `fadeSignature`; a negative duration does nothing.
    engine::Routine SoundFade(engine::Ref<engine::AudioSource> source, float startValue, float endValue,
                              float duration, const engine::Curve* fadeSignature);

    engine::Ref<engine::SceneObject> m_oneShotsContainer;
    std::vector<std::shared_ptr<AudioSourceInstance>> m_oneShotSources;
    // Made up front for the pool's growth, in the order it takes them.
    std::vector<std::shared_ptr<AudioSourceInstance>> m_spareSources;
    size_t m_nextSpare = 0;
    std::vector<std::shared_ptr<SoundHandle>> m_currentHandles;
    // Every handle made, for reuse once a sound is over and no one holds it.
    std::vector<std::shared_ptr<SoundHandle>> m_handles;
};
