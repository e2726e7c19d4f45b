#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <thread>

#include "TestJavaVm.h"
#include "engine/core/Log.h"
#include "engine/haptics/AndroidVibrationBridge.h"

using engine::AndroidVibrationBridge;
using engine::LogLevel;
using StandIns::Device;

namespace {

// Each test runs in a local frame of its own with little room to spare: a
// bridge call that leaves a local reference behind shows up as a JVM warning
// within a few calls, and so does a JNI call made over a pending exception.
class AndroidBridgeTest : public testing::Test {
protected:
    // Has to hold the test's own few references, such as the activity, yet stay small enough for a
    // leak to overflow it quickly.
    static constexpr jint FRAME_CAPACITY = 16;

    void SetUp() override
    {
        env = TestJavaVm::Env();
        ASSERT_NE(env, nullptr);
        ASSERT_EQ(env->PushLocalFrame(FRAME_CAPACITY), JNI_OK);
        StandIns::Reset();
        // Drops whatever the VM printed before, so that a warning found in TearDown belongs to
        // this test.
        TestJavaVm::TakeOutput();
    }

    void TearDown() override
    {
        // Goes first so that the JNI calls made while the bridge is destroyed also fall under the
        // checks below.
        bridge.reset();
        EXPECT_FALSE(env->ExceptionCheck()) << "the bridge left a Java exception pending";
        // Keeps a pending exception from spilling over into the next test.
        env->ExceptionClear();
        // Releases the local references the test still holds. Null means that no reference is
        // carried out to the outer frame.
        env->PopLocalFrame(nullptr);
        const std::string jvm = TestJavaVm::TakeOutput();
        EXPECT_EQ(jvm.find("WARNING"), std::string::npos) << jvm.substr(0, 1500);
    }

    // A bridge on a new activity at `apiLevel`; forgets the calls made while it
    // was set up.
    AndroidVibrationBridge& Open(Device device, int apiLevel = 26)
    {
        // Set before the bridge is built, so that its constructor already sees the wanted level.
        StandIns::SetApiLevel(apiLevel);
        // A local reference that lives in the test's frame, unless the test deletes it sooner.
        activity = StandIns::NewActivity(device);
        bridge = std::make_unique<AndroidVibrationBridge>(TestJavaVm::Vm(), activity);
        // Kept so that tests can check what construction asked of Java, while their own TakeCalls
        // starts from an empty record.
        setupCalls = StandIns::TakeCalls();
        return *bridge;
    }

    JNIEnv* env = nullptr;
    engine::MemoryLogSink log;
    jobject activity = nullptr;
    std::unique_ptr<AndroidVibrationBridge> bridge;
    std::string setupCalls;
};

// --- devices: API levels 25 and 26+, with and without amplitude control

struct DeviceCase {
    // Becomes the test's name suffix, so it may hold only letters, digits and underscores.
    const char* name;
    int apiLevel;
    Device device;
    bool amplitudeControl; // what the bridge should answer
    int defaultAmplitude;
    // Calls are joined by "; " in the order they were made. Amplitude control came with API level
    // 26, so at 25 the bridge answers without asking Java.
    const char* queryCalls;   // on the Java side, for HasVibrator and HasAmplitudeControl
    const char* oneShotCalls; // for OneShot(50, 60) then Vibrate(75)
};

class AndroidBridgeDevices : public AndroidBridgeTest, public testing::WithParamInterface<DeviceCase> {};

TEST_P(AndroidBridgeDevices, AnswersAndVibratesAsTheDeviceAllows)
{
    const DeviceCase& c = GetParam();
    AndroidVibrationBridge& b = Open(c.device, c.apiLevel);
    // Construction asks once whether there is a vibrator. The same call shows up again in the
    // query record below, so HasVibrator asks the device afresh.
    EXPECT_EQ(setupCalls, "hasVibrator");

    EXPECT_EQ(b.ApiLevel(), c.apiLevel);
    EXPECT_TRUE(b.HasVibrator());
    EXPECT_EQ(b.HasAmplitudeControl(), c.amplitudeControl);
    EXPECT_EQ(b.DefaultAmplitude(), c.defaultAmplitude);
    // Taken before vibrating, so that the queries and the vibrations are compared separately.
    EXPECT_EQ(StandIns::TakeCalls(), c.queryCalls);

    // At level 25 only the second call leaves a trace, "vibrate 75": a one-shot with an amplitude
    // is dropped there and not turned into a plain 50 ms vibration.
    b.OneShot(50, 60);
    b.Vibrate(75);
    EXPECT_EQ(StandIns::TakeCalls(), c.oneShotCalls);
    // Below API level 26 nothing may reach the effect classes: the stand-ins
    // throw there, and the bridge would log it.
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// The Api25 row uses a device that does have amplitude control and still expects false, so the API
// level alone decides there. The two rows at 26 differ only in the device, so there the device
// decides.
INSTANTIATE_TEST_SUITE_P(
    Levels, AndroidBridgeDevices,
    testing::Values(
        DeviceCase{"Api25", 25, Device::AmplitudeVibrator, false, -1, "hasVibrator", "vibrate 75"},
        DeviceCase{"Api26WithoutAmplitude", 26, Device::Vibrator, false, -1, "hasVibrator; hasAmplitudeControl",
                   "vibrate effect oneShot 50 60; vibrate 75"},
        DeviceCase{"Api26WithAmplitude", 26, Device::AmplitudeVibrator, true, -1, "hasVibrator; hasAmplitudeControl",
                   "vibrate effect oneShot 50 60; vibrate 75"},
        DeviceCase{"Api34WithAmplitude", 34, Device::AmplitudeVibrator, true, -1, "hasVibrator; hasAmplitudeControl",
                   "vibrate effect oneShot 50 60; vibrate 75"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AndroidBridgeTest, ReadsTheApiLevelAfreshOnEveryCall)
{
    // The level moves from 26 up to 30 and then down to 25, so a value remembered from
    // construction or from the first call would fail.
    AndroidVibrationBridge& b = Open(Device::Vibrator, 26);
    StandIns::SetApiLevel(30);
    EXPECT_EQ(b.ApiLevel(), 30);
    StandIns::SetApiLevel(25);
    EXPECT_EQ(b.ApiLevel(), 25);
}

// --- the other operations, on both sides of API level 26

struct OperationCase {
    const char* name;
    // A plain function pointer; the lambdas in the table capture nothing and therefore convert to
    // it.
    void (*run)(AndroidVibrationBridge&);
    const char* callsAt26;
    const char* callsAt25;
};

class AndroidBridgeOperations : public AndroidBridgeTest, public testing::WithParamInterface<OperationCase> {};

TEST_P(AndroidBridgeOperations, ReachTheMatchingJavaCall)
{
    const OperationCase& c = GetParam();
    for (int level : {26, 25}) {
        SCOPED_TRACE(level);
        // Clears what the previous level left behind. Reset also puts the level back to 26, so it
        // must come before Open sets the level for this pass.
        StandIns::Reset();
        c.run(Open(Device::AmplitudeVibrator, level));
        EXPECT_EQ(StandIns::TakeCalls(), level == 26 ? c.callsAt26 : c.callsAt25);
        bridge.reset();
    }
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

// Entries alternate between pause and vibration in milliseconds: wait 0, run 40, pause 20, run 60.
// AMPLITUDES pairs with them entry by entry, with 0 for the pauses, so the two must keep the same
// length.
constexpr std::array<int64_t, 4> TIMINGS{0, 40, 20, 60};
constexpr std::array<int, 4> AMPLITUDES{0, 80, 0, 255};

// A repeat index names the entry to loop from, so 2 starts again at the 20 ms pause, while -1
// plays once. Pattern and Cancel use Java calls found on both sides of level 26 and so expect the
// same text in both columns.
INSTANTIATE_TEST_SUITE_P(
    All, AndroidBridgeOperations,
    testing::Values(
        OperationCase{"OneShotAtDefaultAmplitude", [](AndroidVibrationBridge& b) { b.OneShot(30, b.DefaultAmplitude()); },
                      "vibrate effect oneShot 30 -1", ""},
        OperationCase{"Waveform", [](AndroidVibrationBridge& b) { b.Waveform(TIMINGS, 2); },
                      "vibrate effect waveform 0,40,20,60 repeat 2", ""},
        OperationCase{"WaveformWithAmplitudes", [](AndroidVibrationBridge& b) { b.Waveform(TIMINGS, AMPLITUDES, -1); },
                      "vibrate effect waveform 0,40,20,60 amplitudes 0,80,0,255 repeat -1", ""},
        OperationCase{"Pattern", [](AndroidVibrationBridge& b) { b.Vibrate(TIMINGS, -1); },
                      "vibrate pattern 0,40,20,60 repeat -1", "vibrate pattern 0,40,20,60 repeat -1"},
        OperationCase{"Cancel", [](AndroidVibrationBridge& b) { b.Cancel(); }, "cancel", "cancel"},
        OperationCase{"HasVibrator", [](AndroidVibrationBridge& b) { EXPECT_TRUE(b.HasVibrator()); }, "hasVibrator",
                      "hasVibrator"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- no vibrator

struct AbsentCase {
    const char* name;
    Device device;
    const char* setupCalls;
};

class AndroidBridgeWithoutVibrator : public AndroidBridgeTest, public testing::WithParamInterface<AbsentCase> {};

TEST_P(AndroidBridgeWithoutVibrator, DoesNothing)
{
    const AbsentCase& c = GetParam();
    AndroidVibrationBridge& b = Open(c.device, 26);
    // Without the service there is no vibrator object to ask; a device that reports none is asked
    // once.
    EXPECT_EQ(setupCalls, c.setupCalls);
    // A missing vibrator is a normal state of a device, so it is logged as information and the
    // error count must stay at zero.
    EXPECT_TRUE(log.Contains(LogLevel::Info, "vibrations are skipped"));

    EXPECT_FALSE(b.HasVibrator());
    EXPECT_FALSE(b.HasAmplitudeControl());
    b.OneShot(50, 60);
    b.Vibrate(50);
    b.Waveform(TIMINGS, AMPLITUDES, -1);
    b.Vibrate(TIMINGS, 0);
    b.Cancel();
    EXPECT_EQ(StandIns::TakeCalls(), "");
    // The API level does not depend on the vibrator.
    EXPECT_EQ(b.ApiLevel(), 26);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, AndroidBridgeWithoutVibrator,
                         testing::Values(AbsentCase{"NoService", Device::NoService, ""},
                                         AbsentCase{"ReportsNone", Device::NoVibrator, "hasVibrator"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AndroidBridgeTest, WithoutActivityDoesNothing)
{
    // Built by hand because Open always supplies an activity. Unlike a missing vibrator, a missing
    // activity is logged as an error.
    AndroidVibrationBridge b(TestJavaVm::Vm(), nullptr);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "no current activity"));
    EXPECT_FALSE(b.HasVibrator());
    b.Vibrate(50);
    EXPECT_EQ(StandIns::TakeCalls(), "");
}

TEST_F(AndroidBridgeTest, RefusesThreadsTheVmDoesNotKnow)
{
    AndroidVibrationBridge& b = Open(Device::AmplitudeVibrator, 26);
    // Attaching the worker on the quiet would leave it attached after it ends,
    // and the VM would then wait for it forever at shutdown.
    std::thread worker([&b] {
        b.Vibrate(50);
        // With no JNI environment for this thread the bridge cannot read the level and answers 0.
        EXPECT_EQ(b.ApiLevel(), 0);
    });
    // The log and the recorded calls are read only after the worker has ended, so the two threads
    // never use them at once.
    worker.join();
    // One message for Vibrate and one for ApiLevel.
    EXPECT_EQ(log.Count(LogLevel::Error, "a thread the Java VM does not know"), 2);
    EXPECT_EQ(StandIns::TakeCalls(), "");
    // The refusal concerns the calling thread only; the same bridge still works from the thread
    // that made it.
    b.Vibrate(50);
    EXPECT_EQ(StandIns::TakeCalls(), "vibrate 50");
}

// --- Java exceptions are cleared and logged, and the bridge carries on

struct FailureCase {
    const char* name;
    void (*arrange)(); // makes the next call of one kind throw
    void (*run)(AndroidVibrationBridge&);
    const char* logged;
    const char* callsAfterRecovery; // the same call made again
};

class AndroidBridgeFailures : public AndroidBridgeTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(AndroidBridgeFailures, AreClearedLoggedAndSurvived)
{
    const FailureCase& c = GetParam();
    AndroidVibrationBridge& b = Open(Device::AmplitudeVibrator, 26);
    // Arranged after Open, so that nothing done during setup can use up the failure.
    c.arrange();
    c.run(b);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
    // The streamed text checks for an empty log first, because back() on an empty container is
    // undefined.
    EXPECT_TRUE(log.Contains(LogLevel::Error, c.logged)) << (log.entries.empty() ? "" : log.entries.back().message);
    EXPECT_EQ(StandIns::TakeCalls(), "");

    // The arranged failure is spent by now, so the same call must reach Java, and the error count
    // must stay at 1.
    c.run(b);
    EXPECT_EQ(StandIns::TakeCalls(), c.callsAfterRecovery);
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

// EffectFactory and EffectVibrate make the same OneShot call but fail at different steps, first
// when the effect is built and then when it is played. The logged text must name the Java method
// that threw.
INSTANTIATE_TEST_SUITE_P(
    Calls, AndroidBridgeFailures,
    testing::Values(
        FailureCase{"DurationOnly", [] { StandIns::FailNextVibrate("motor stalled"); },
                    [](AndroidVibrationBridge& b) { b.Vibrate(50); },
                    "Vibrator.vibrate(long) threw java.lang.IllegalStateException: motor stalled", "vibrate 50"},
        FailureCase{"EffectFactory", [] { StandIns::FailNextEffect("no effects today"); },
                    [](AndroidVibrationBridge& b) { b.OneShot(50, 60); },
                    "VibrationEffect.createOneShot threw java.lang.IllegalStateException: no effects today",
                    "vibrate effect oneShot 50 60"},
        FailureCase{"EffectVibrate", [] { StandIns::FailNextVibrate("busy"); },
                    [](AndroidVibrationBridge& b) { b.OneShot(50, 60); },
                    "Vibrator.vibrate(VibrationEffect) threw java.lang.IllegalStateException: busy",
                    "vibrate effect oneShot 50 60"},
        FailureCase{"Pattern", [] { StandIns::FailNextVibrate("busy"); },
                    [](AndroidVibrationBridge& b) { b.Vibrate(TIMINGS, -1); },
                    "Vibrator.vibrate(long[], int) threw java.lang.IllegalStateException: busy",
                    "vibrate pattern 0,40,20,60 repeat -1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AndroidBridgeTest, RefusedArgumentsAreLoggedNotThrown)
{
    AndroidVibrationBridge& b = Open(Device::AmplitudeVibrator, 26);
    // Android accepts a one-shot only with a positive duration and an amplitude of 1 to 255 or the
    // default -1. Here first the amplitude and then the duration is refused.
    b.OneShot(50, 0);
    b.OneShot(0, 60);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_EQ(log.Count(LogLevel::Error, "java.lang.IllegalArgumentException"), 2);
    b.OneShot(50, 60);
    // Only the valid call is on record, so the refused ones never got as far as the vibrator.
    EXPECT_EQ(StandIns::TakeCalls(), "vibrate effect oneShot 50 60");
}

TEST_F(AndroidBridgeTest, AFailedServiceLookupLeavesAnInertBridge)
{
    // Open leaves no gap between making the activity and building the bridge, and the failure has
    // to be planted exactly there, so the steps are written out.
    StandIns::SetApiLevel(26);
    activity = StandIns::NewActivity(Device::AmplitudeVibrator);
    StandIns::FailServiceLookup(activity, "not allowed");
    AndroidVibrationBridge b(TestJavaVm::Vm(), activity);
    EXPECT_FALSE(env->ExceptionCheck());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "getSystemService(\"vibrator\") threw java.lang.SecurityException: not allowed"));
    b.Vibrate(50);
    EXPECT_FALSE(b.HasVibrator());
    EXPECT_EQ(StandIns::TakeCalls(), "");
}

// --- references

TEST_F(AndroidBridgeTest, LongRunsKeepNoLocalReferences)
{
    // Thousands of calls inside a frame with room for sixteen: one leaked
    // reference per call would draw the JVM's local-capacity warning (checked
    // in TearDown) and keep every effect alive.
    AndroidVibrationBridge& b = Open(Device::AmplitudeVibrator, 26);
    // Each round builds three effects, one for the one-shot and two for the waveforms, so 6000
    // pass through in all.
    for (int i = 0; i < 2000; ++i) {
        b.OneShot(50, 60);
        b.Waveform(TIMINGS, AMPLITUDES, -1);
        b.Waveform(TIMINGS, 1);
        b.Vibrate(TIMINGS, -1);
        b.Vibrate(25);
        EXPECT_EQ(b.ApiLevel(), 26);
        EXPECT_TRUE(b.HasAmplitudeControl());
        // Empties the record every hundred rounds so that it does not grow throughout the run.
        if (i % 100 == 0)
            StandIns::TakeCalls();
    }
    StandIns::FailNextVibrate("failing paths must not leak either");
    // The first round has a valid amplitude, so its effect is built and the arranged vibrate
    // failure strikes. The other 199 pass amplitude 0 and are refused while the effect is built.
    // Both failing paths together log 200 errors.
    for (int i = 0; i < 200; ++i)
        b.OneShot(50, i == 0 ? 60 : 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 200);
    EXPECT_EQ(StandIns::LiveEffects(), 0);
}

TEST_F(AndroidBridgeTest, LetsGoOfTheActivityWhenDestroyed)
{
    Open(Device::AmplitudeVibrator, 26);
    // The test's own reference has to go first, or it would keep the activity alive whatever the
    // bridge does.
    env->DeleteLocalRef(activity);
    activity = nullptr;
    EXPECT_EQ(StandIns::LiveActivities(), 1) << "the bridge keeps its own reference while it lives";
    bridge.reset();
    EXPECT_EQ(StandIns::LiveActivities(), 0);
}

} // namespace
