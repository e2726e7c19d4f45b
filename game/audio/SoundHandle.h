#pragma once
// One playing sound: stop it, or learn when it has finished.
//
// The sound manager keeps finished handles and hands them out again for new
// sounds, but only once nothing outside the manager holds them: a handle a
// caller still holds keeps meaning its own sound.

#include <memory>

#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "game/audio/AudioSourceInstance.h"
#include "game/audio/SoundData.h"

class SoundHandle {
public:
    // Owns `sourceInstance` (locks it) until the sound completes.
    explicit SoundHandle(std::shared_ptr<AudioSourceInstance> sourceInstance);

    // Asks the sound to stop: it fades out (if it has a fade-out) and completes.
    void Stop() { stopRequested = true; }
    // Frees the entry, marks the handle complete and raises `completed`, once.
    // Only the sound manager calls it.
    void Complete();

    const std::shared_ptr<AudioSourceInstance>& GetSource() const { return sourceInstance; }
    bool StopRequested() const { return stopRequested; }
    bool IsComplete() const { return isComplete; }

    // Raised once, when the sound has finished: it reached its end, was
    // stopped, or gave its source up to a newer sound.
    engine::Event<> completed;

private:
    friend class SoundManager;

    // A finished handle made ready for a new sound on `source`: not stopped,
    // not complete, no subscribers, playing `sound`.
    void Reuse(std::shared_ptr<AudioSourceInstance> source, const SoundData& sound);

    std::shared_ptr<AudioSourceInstance> sourceInstance;
    SoundData data; // what this sound plays, kept here for its routine
    bool stopRequested = false;
    bool isComplete = false;
    engine::RoutineId routine = 0; // the play routine, on the manager
};
