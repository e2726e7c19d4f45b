#pragma once
// One playing sound: stop it, or learn when it has finished.

#include <memory>
#include <stop_token>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "game/audio/AudioSourceInstance.h"

class SoundHandle {
public:
    // Owns `sourceInstance` (locks it) until the sound completes.
    explicit SoundHandle(std::shared_ptr<AudioSourceInstance> sourceInstance);

    // Asks the sound to stop: it fades out (if it has a fade-out) and completes.
    void Stop();
    // Frees the entry, marks the handle complete and raises `completed`, once.
    // Only the sound manager calls it.
    void Complete();

    const std::shared_ptr<AudioSourceInstance>& GetSource() const { return sourceInstance; }
    std::stop_token GetCancellationToken() const { return cancelTokenSource.get_token(); }
    bool IsComplete() const { return isComplete; }

    // Raised once, when the sound has finished: it reached its end, was
    // stopped, or gave its source up to a newer sound.
    engine::Event<> completed;

private:
    friend class SoundManager;

    std::shared_ptr<AudioSourceInstance> sourceInstance;
    std::stop_source cancelTokenSource;
    bool isComplete = false;
    engine::RoutineId routine = 0; // the play routine, on the manager
};
