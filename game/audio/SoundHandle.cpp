/*
 * A handle locks its pool entry when constructed or reused and unlocks it on completion, which
 * frees the entry for another sound.
 */
#include "game/audio/SoundHandle.h"

SoundHandle::SoundHandle(std::shared_ptr<AudioSourceInstance> sourceInstance)
    : sourceInstance(std::move(sourceInstance))
{
    if (this->sourceInstance)
        this->sourceInstance->locked = true;
}

void SoundHandle::Complete()
{
    if (isComplete)
        return;
    if (sourceInstance)
        sourceInstance->locked = false;
    // Set, like the unlock, before subscribers run: one may start a new sound on this source, and
    // a nested Complete returns at once.
    isComplete = true;
    if (completed.Count() > 0)
        completed.Invoke();
}

void SoundHandle::Reuse(std::shared_ptr<AudioSourceInstance> source, const SoundData& sound)
{
    sourceInstance = std::move(source);
    if (sourceInstance)
        sourceInstance->locked = true;
    data = sound; // the fade curve's keys go into the capacity kept from before
    stopRequested = false;
    isComplete = false;
    routine = 0;
    completed.Clear();
}
