/*
 * Stores each vibration call as a Request in the order of the calls. Each method fills in only the
 * fields its call has and leaves the others at their defaults, then hands the request to Record,
 * which adds the time and appends it.
 */
#include "engine/haptics/RecordingVibrationBridge.h"

namespace engine {

void RecordingVibrationBridge::Record(Request request)
{
    // Calling an empty std::function throws, so without a clock the time is 0.
    request.realTime = now ? now() : 0.0;
    requests.push_back(std::move(request));
}

void RecordingVibrationBridge::OneShot(int64_t milliseconds, int amplitude)
{
    Request r;
    r.kind = Kind::OneShot;
    r.milliseconds = milliseconds;
    r.amplitude = amplitude;
    Record(std::move(r));
}

void RecordingVibrationBridge::Waveform(std::span<const int64_t> timings, int repeat)
{
    Request r;
    r.kind = Kind::Waveform;
    // The span only views the caller's memory, so the timings are copied to outlive the call.
    r.timings.assign(timings.begin(), timings.end());
    r.repeat = repeat;
    Record(std::move(r));
}

void RecordingVibrationBridge::Waveform(std::span<const int64_t> timings, std::span<const int> amplitudes, int repeat)
{
    Request r;
    // Both Waveform overloads share this kind; only a non-empty amplitudes list tells them apart.
    r.kind = Kind::Waveform;
    r.timings.assign(timings.begin(), timings.end());
    r.amplitudes.assign(amplitudes.begin(), amplitudes.end());
    r.repeat = repeat;
    Record(std::move(r));
}

void RecordingVibrationBridge::Vibrate(int64_t milliseconds)
{
    Request r;
    r.kind = Kind::Vibrate;
    r.milliseconds = milliseconds;
    Record(std::move(r));
}

void RecordingVibrationBridge::Vibrate(std::span<const int64_t> pattern, int repeat)
{
    Request r;
    r.kind = Kind::VibratePattern;
    r.timings.assign(pattern.begin(), pattern.end());
    r.repeat = repeat;
    Record(std::move(r));
}

void RecordingVibrationBridge::Cancel()
{
    Request r;
    r.kind = Kind::Cancel;
    Record(std::move(r));
}

const char* ToString(RecordingVibrationBridge::Kind kind)
{
    switch (kind) {
    case RecordingVibrationBridge::Kind::OneShot: return "OneShot";
    case RecordingVibrationBridge::Kind::Waveform: return "Waveform";
    case RecordingVibrationBridge::Kind::Vibrate: return "Vibrate";
    case RecordingVibrationBridge::Kind::VibratePattern: return "VibratePattern";
    case RecordingVibrationBridge::Kind::Cancel: return "Cancel";
    }
    // Reached only by a value outside the enumerators, such as one made by a cast.
    return "?";
}

} // namespace engine
