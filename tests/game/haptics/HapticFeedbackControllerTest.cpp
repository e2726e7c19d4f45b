#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/haptics/RecordingVibrationBridge.h"
#include "game/audio/Feedback.h"
#include "game/audio/HapticFeedbackController.h"
#include "support/WorldFixture.h"

using engine::LogLevel;
using engine::RecordingVibrationBridge;
using Kind = RecordingVibrationBridge::Kind;

namespace {

constexpr double FRAME = 1.0 / 60.0;

struct Settings {
    bool useHaptic = true;
    bool limitHapticsCount = false;
    int hapticPerSecond = 10;
};

// Controllers vibrate a recording bridge that stamps each request with the
// stepped clock's real time.
class HapticTest : public WorldTest {
protected:
    void SetUp() override
    {
        bridge->now = [this] { return clock.Now(); };
        HapticFeedbackController::SetBridgeFactory([this] {
            ++bridgesMade;
            return bridge;
        });
    }
    void TearDown() override { HapticFeedbackController::SetBridgeFactory({}); }

    // A controller with its authored values in place before its creation step,
    // as a scene load would have them.
    HapticFeedbackController* Spawn(Settings s = {}, const char* name = "Haptics")
    {
        engine::World::ActivationBatch batch(world); // its components come to life on return
        auto* c = Make(name)->AddComponent<HapticFeedbackController>();
        c->useHaptic = s.useHaptic;
        c->limitHapticsCount = s.limitHapticsCount;
        c->hapticPerSecond = s.hapticPerSecond;
        return c;
    }

    std::vector<double> Times() const
    {
        std::vector<double> times;
        for (const auto& r : bridge->requests)
            times.push_back(r.realTime);
        return times;
    }

    std::shared_ptr<RecordingVibrationBridge> bridge = std::make_shared<RecordingVibrationBridge>();
    int bridgesMade = 0;
};

// --- the strength table, on every kind of device

struct StrengthCase {
    int strength;
    HapticPulse pulse;
};

struct DeviceCase {
    const char* name;
    int apiLevel;
    bool amplitudeControl;
    Kind expected; // the effect call, or the duration-only one
};

class HapticDevices : public HapticTest, public testing::WithParamInterface<std::tuple<DeviceCase, StrengthCase>> {};

TEST_P(HapticDevices, PlayTheStrengthTableTheWayTheDeviceAllows)
{
    const auto& [device, strength] = GetParam();
    bridge->apiLevel = device.apiLevel;
    bridge->amplitudeControl = device.amplitudeControl;
    HapticFeedbackController* haptics = Spawn();

    EXPECT_EQ(HapticFeedbackController::PulseForStrength(strength.strength), strength.pulse);
    haptics->MakeHapticFeedback(strength.strength);

    ASSERT_EQ(bridge->requests.size(), 1u);
    const RecordingVibrationBridge::Request& r = bridge->requests[0];
    EXPECT_EQ(r.kind, device.expected) << ToString(r.kind);
    EXPECT_EQ(r.milliseconds, strength.pulse.milliseconds);
    // The duration-only call has no amplitude to pass.
    EXPECT_EQ(r.amplitude, device.expected == Kind::OneShot ? strength.pulse.amplitude : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, HapticDevices,
    testing::Combine(testing::Values(DeviceCase{"Api25", 25, true, Kind::Vibrate},
                                     DeviceCase{"Api26WithoutAmplitude", 26, false, Kind::Vibrate},
                                     DeviceCase{"Api26WithAmplitude", 26, true, Kind::OneShot},
                                     DeviceCase{"Api33WithAmplitude", 33, true, Kind::OneShot}),
                     testing::Values(StrengthCase{-3, {25, 50}}, StrengthCase{0, {25, 50}}, StrengthCase{1, {50, 60}},
                                     StrengthCase{2, {75, 75}}, StrengthCase{7, {75, 75}})),
    [](const auto& info) {
        const int s = std::get<1>(info.param).strength;
        return std::string(std::get<0>(info.param).name) + "_Strength" + (s < 0 ? "Minus" : "") + std::to_string(s < 0 ? -s : s);
    });

TEST_F(HapticTest, AsksForTheApiLevelAtEveryVibration)
{
    HapticFeedbackController* haptics = Spawn();
    haptics->MakeHapticFeedback(1);
    // Nothing is cached after creation: a level read differently later is
    // followed at the next vibration.
    bridge->apiLevel = 25;
    haptics->MakeHapticFeedback(1);
    ASSERT_EQ(bridge->requests.size(), 2u);
    EXPECT_EQ(bridge->requests[0].kind, Kind::OneShot);
    EXPECT_EQ(bridge->requests[1].kind, Kind::Vibrate);
}

// --- the gate and the rate limit

struct RateCase {
    const char* name;
    Settings settings;
    int framesBetweenCalls;
    int calls;
    std::vector<double> vibrations; // real seconds since the first call
};

class HapticRateLimit : public HapticTest, public testing::WithParamInterface<RateCase> {};

TEST_P(HapticRateLimit, LetsThroughOnlyWhatTheSettingsAllow)
{
    const RateCase& c = GetParam();
    HapticFeedbackController* haptics = Spawn(c.settings);
    for (int i = 0; i < c.calls; ++i) {
        haptics->MakeHapticFeedback(1);
        Step(c.framesBetweenCalls);
    }
    const std::vector<double> times = Times();
    ASSERT_EQ(times.size(), c.vibrations.size());
    for (size_t i = 0; i < times.size(); ++i)
        EXPECT_NEAR(times[i], c.vibrations[i], 1e-9) << "vibration " << i;
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HapticRateLimit,
    testing::Values(
        // A call every 0.1 s against 4 a second: each vibration holds the next
        // back for 0.25 s of frame time.
        RateCase{"FourPerSecond", {true, true, 4}, 6, 8, {0.0, 0.3, 0.6}},
        RateCase{"LimitOff", {true, false, 4}, 1, 4, {0.0, FRAME, 2 * FRAME, 3 * FRAME}},
        RateCase{"LimitOffWithZeroPerSecond", {true, false, 0}, 1, 3, {0.0, FRAME, 2 * FRAME}},
        // An endless delay: the first vibration is the last.
        RateCase{"ZeroPerSecond", {true, true, 0}, 60, 5, {0.0}},
        RateCase{"HapticsOff", {false, true, 4}, 6, 8, {}},
        RateCase{"HapticsOffWithoutLimit", {false, false, 4}, 1, 4, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(HapticTest, SwitchedOffLeavesTheTimerAlone)
{
    HapticFeedbackController* haptics = Spawn({true, true, 4});
    haptics->MakeHapticFeedback(1);
    EXPECT_FLOAT_EQ(HapticFeedbackController::hapticTimer, 0.25f);

    haptics->useHaptic = false;
    Step(30);
    haptics->MakeHapticFeedback(1);
    EXPECT_FLOAT_EQ(HapticFeedbackController::hapticTimer, 0.25f);

    // Back on, the rest of the delay still holds.
    haptics->useHaptic = true;
    haptics->MakeHapticFeedback(1);
    EXPECT_EQ(bridge->requests.size(), 1u);
    Step(16);
    haptics->MakeHapticFeedback(1);
    EXPECT_EQ(bridge->requests.size(), 2u);
}

TEST_F(HapticTest, TheRateLimitCountsGameTime)
{
    HapticFeedbackController* haptics = Spawn({true, true, 4});
    haptics->MakeHapticFeedback(1);
    world.time.timeScale = 0.5f;
    Step(18); // 0.3 s of real time, 0.15 s of game time
    haptics->MakeHapticFeedback(1);
    EXPECT_EQ(bridge->requests.size(), 1u);
    Step(14); // another 0.117 s of game time
    haptics->MakeHapticFeedback(1);
    EXPECT_EQ(bridge->requests.size(), 2u);
}

// --- one instance

TEST_F(HapticTest, ADuplicateIsReportedAndRemoved)
{
    HapticFeedbackController* first = Spawn({true, true, 4}, "First");
    first->MakeHapticFeedback(1);
    ASSERT_EQ(HapticFeedbackController::Instance(), first);

    Spawn({true, true, 1}, "Second");
    EXPECT_EQ(log.Count(LogLevel::Info, "Haptic Feedback Object Already Exists"), 1);
    EXPECT_EQ(HapticFeedbackController::Instance(), first);
    // The duplicate still runs the rest of its creation: the shared delay and
    // timer take its values, so the live instance may vibrate at once, and
    // from then on once a second.
    EXPECT_FLOAT_EQ(HapticFeedbackController::hapticDelay, 1.0f);
    EXPECT_FLOAT_EQ(HapticFeedbackController::hapticTimer, 0.0f);
    EXPECT_EQ(bridgesMade, 2);
    first->MakeHapticFeedback(1);
    EXPECT_EQ(bridge->requests.size(), 2u);
    EXPECT_FLOAT_EQ(HapticFeedbackController::hapticTimer, 1.0f);

    Step();
    std::vector<HapticFeedbackController*> live;
    world.FindComponents(live, true);
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0], first);
    EXPECT_EQ(world.Objects().size(), 1u);
}

TEST_F(HapticTest, TheNextControllerTakesOverFromADestroyedOne)
{
    EXPECT_EQ(HapticFeedbackController::Instance(), nullptr);
    HapticFeedbackController* first = Spawn({true, true, 4});
    engine::Destroy(&first->GetObject());
    Step();
    EXPECT_EQ(HapticFeedbackController::Instance(), nullptr);

    HapticFeedbackController* second = Spawn({true, true, 2});
    EXPECT_EQ(HapticFeedbackController::Instance(), second);
    EXPECT_FALSE(log.Contains(LogLevel::Info, "Already Exists"));
    EXPECT_FLOAT_EQ(HapticFeedbackController::hapticDelay, 0.5f);
}

TEST_F(HapticTest, WithoutABridgeChosenRumblesNothingQuietly)
{
    // No game controller is connected here: the default bridge finds none.
    HapticFeedbackController::SetBridgeFactory({});
    HapticFeedbackController* haptics = Spawn();
    haptics->MakeHapticFeedback(2);
    Step();
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

TEST_F(HapticTest, FeedbackVibratesTheSceneControllerAndIsQuietWithoutOne)
{
    Feedback::Vibrate();
    Step();
    EXPECT_EQ(bridge->requests.size(), 0u) << "no controller yet: nothing to vibrate";
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    Spawn();
    Feedback::Vibrate();
    Step();
    EXPECT_EQ(bridge->requests.size(), 1u) << "one feedback call, one vibration";
}

// --- sequences

struct SequenceCase {
    const char* name;
    float duration;
    int perSecond;
    size_t requests;
};

class HapticSequence : public HapticTest, public testing::WithParamInterface<SequenceCase> {};

TEST_P(HapticSequence, SpacesItsRequestsInRealTime)
{
    const SequenceCase& c = GetParam();
    HapticFeedbackController* haptics = Spawn({true, false, 4});
    // Game time stands still; the sequence runs on real time regardless.
    world.time.timeScale = 0;
    haptics->MakeHapticSequence(c.duration, c.perSecond, 1);
    Step(150);

    const std::vector<double> times = Times();
    ASSERT_EQ(times.size(), c.requests);
    if (!times.empty()) {
        EXPECT_EQ(times[0], 0.0) << "the first request is made at once";
    }
    const double delay = 1.0 / c.perSecond;
    for (size_t i = 1; i < times.size(); ++i) {
        // A wait ends in the first frame at or after its time.
        EXPECT_GE(times[i] - times[i - 1], delay - 1e-6) << "request " << i;
        EXPECT_LT(times[i] - times[i - 1], delay + FRAME + 1e-6) << "request " << i;
    }
    for (const auto& r : bridge->requests)
        EXPECT_EQ(r.milliseconds, 50);
}

INSTANTIATE_TEST_SUITE_P(Lengths, HapticSequence,
                         testing::Values(SequenceCase{"OneSecondAtTen", 1.0f, 10, 10},
                                         SequenceCase{"QuarterSecondAtTen", 0.25f, 10, 3},
                                         SequenceCase{"HalfSecondAtFour", 0.5f, 4, 2},
                                         SequenceCase{"ZeroPerSecond", 1.0f, 0, 0},
                                         SequenceCase{"ZeroDuration", 0.0f, 10, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(HapticTest, SequenceRequestsPassThroughTheRateLimit)
{
    HapticFeedbackController* haptics = Spawn({true, true, 4});
    haptics->MakeHapticSequence(1.0f, 10, 1);
    Step(90);
    const std::vector<double> times = Times();
    ASSERT_GE(times.size(), 3u);
    EXPECT_LT(times.size(), 10u);
    for (size_t i = 1; i < times.size(); ++i)
        EXPECT_GE(times[i] - times[i - 1], 0.25 - 1e-6) << "vibration " << i;
}

TEST_F(HapticTest, SequenceStopsWithItsController)
{
    HapticFeedbackController* haptics = Spawn();
    haptics->MakeHapticSequence(1.0f, 10, 1);
    Step(20);
    engine::Destroy(&haptics->GetObject());
    Step(); // the destroy takes effect at the end of this frame
    const size_t before = bridge->requests.size();
    ASSERT_GT(before, 0u);
    Step(90);
    EXPECT_EQ(bridge->requests.size(), before);
}

} // namespace
