#pragma once
// The phone's vibrator, reached through JNI: the activity's
// getSystemService("vibrator"), Build.VERSION.SDK_INT, VibrationEffect from API
// level 26 and the duration-only vibrate below it.
//
// Every Java call is checked for an exception; one that was thrown is cleared
// and logged as an error, and the call does nothing (queries answer false or
// 0). Without a vibrator service, or when the device reports no vibrator, every
// vibration does nothing.
//
// Only AndroidVibrationBridge.cpp sees jni.h; the JNI types are passed in here
// as opaque pointers, the way the platform layer hands them out.

#include <memory>

#include "engine/haptics/VibrationBridge.h"

namespace engine {

class AndroidVibrationBridge final : public VibrationBridge {
public:
    // `javaVm` is the process's JavaVM*; `activity` a jobject for the current
    // activity (any kind of reference, valid for the duration of the call: the
    // bridge keeps its own). Calls must come from a thread attached to the VM
    // (the game's main thread); from any other they log an error and do nothing.
    AndroidVibrationBridge(void* javaVm, void* activity);
    ~AndroidVibrationBridge() override;
#ifdef __ANDROID__
    // On the activity and VM the platform layer (SDL) runs the game in.
    static std::shared_ptr<AndroidVibrationBridge> ForCurrentActivity();
#endif
    AndroidVibrationBridge(const AndroidVibrationBridge&) = delete;
    AndroidVibrationBridge& operator=(const AndroidVibrationBridge&) = delete;

    // Read afresh on every call: a fresh class handle, released after the read.
    int ApiLevel() override;
    bool HasVibrator() override;
    bool HasAmplitudeControl() override;
    int DefaultAmplitude() override;

    void OneShot(int64_t milliseconds, int amplitude) override;
    void Waveform(std::span<const int64_t> timings, int repeat) override;
    void Waveform(std::span<const int64_t> timings, std::span<const int> amplitudes, int repeat) override;
    void Vibrate(int64_t milliseconds) override;
    void Vibrate(std::span<const int64_t> pattern, int repeat) override;
    void Cancel() override;

private:
    struct Jni;
    std::unique_ptr<Jni> jni;
};

} // namespace engine
