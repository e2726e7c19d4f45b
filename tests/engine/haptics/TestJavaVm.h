#pragma once
// The one Java VM of this test binary (a VM cannot be started twice in a
// process), and the stand-in Android classes of java/ driven through it.
//
// The VM runs with -Xcheck:jni, which warns about a JNI call made while an
// exception is pending and about local references piling up beyond a frame's
// capacity. Its output is captured, so a test can assert that the code under
// test drew no warning.

#include <jni.h>

#include <string>

namespace TestJavaVm {

JavaVM* Vm();
JNIEnv* Env();
// What the VM has printed since the last call, and forgets it.
std::string TakeOutput();

} // namespace TestJavaVm

// The stand-ins of java/: android.os.Vibrator, android.os.VibrationEffect,
// android.os.Build.VERSION and android.app.Activity.
namespace StandIns {

enum class Device {
    NoService,         // getSystemService("vibrator") answers null
    NoVibrator,        // the service reports no vibrator
    Vibrator,          // a vibrator without amplitude control
    AmplitudeVibrator, // a vibrator with amplitude control
};

// Forgets recorded calls, failures and tracked objects.
void Reset();
void SetApiLevel(int level);
// A new activity (a local reference) offering `device`.
jobject NewActivity(Device device);
void FailServiceLookup(jobject activity, const char* message);
// The vibrator's calls since the last take, joined with "; ".
std::string TakeCalls();
void FailNextVibrate(const char* message);
void FailNextEffect(const char* message);
// Effects and activities still reachable after a garbage collection.
int LiveEffects();
int LiveActivities();

} // namespace StandIns
