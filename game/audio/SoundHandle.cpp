#include "game/audio/SoundHandle.h"

SoundHandle::SoundHandle(std::shared_ptr<AudioSourceInstance> sourceInstance)
    : sourceInstance(std::move(sourceInstance))
{
    if (this->sourceInstance)
        this->sourceInstance->locked = true;
}

void SoundHandle::Stop() { cancelTokenSource.request_stop(); }

void SoundHandle::Complete()
{
    if (isComplete)
        return;
    if (sourceInstance)
        sourceInstance->locked = false;
    isComplete = true;
    if (completed.Count() > 0)
        completed.Invoke();
}
