#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <vector>

#include "engine/haptics/GameControllerVibrationBridge.h"

using engine::GameControllerVibrationBridge;

namespace {

struct Rumble {
    Uint16 low;
    Uint16 high;
    bool operator==(const Rumble&) const = default;
    friend void PrintTo(const Rumble& r, std::ostream* os) { *os << "{" << r.low << ", " << r.high << "}"; }
};

// A controller that SDL drives like a real one and that remembers the motor
// strengths it was given.
class VirtualController {
public:
    explicit VirtualController(bool withRumble)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test Pad";
        desc.userdata = this;
        if (withRumble)
            desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
                static_cast<VirtualController*>(self)->rumbles.push_back({low, high});
                return 0;
            };
        index = SDL_JoystickAttachVirtualEx(&desc);
    }
    ~VirtualController()
    {
        if (index >= 0)
            SDL_JoystickDetachVirtual(index);
    }
    VirtualController(const VirtualController&) = delete;
    VirtualController& operator=(const VirtualController&) = delete;

    int index = -1;
    std::vector<Rumble> rumbles;
};

// Holds the controller subsystem for the test, so that a virtual controller can
// be attached before and after the bridge exists.
class GameControllerBridgeTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError(); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER); }
};

TEST_F(GameControllerBridgeTest, WithoutControllerDoesNothing)
{
    GameControllerVibrationBridge bridge;
    EXPECT_FALSE(bridge.HasVibrator());
    EXPECT_FALSE(bridge.HasAmplitudeControl());
    bridge.OneShot(50, 60);
    bridge.Vibrate(50);
    bridge.Cancel();
}

TEST_F(GameControllerBridgeTest, ControllerWithoutRumbleCountsAsNone)
{
    VirtualController pad(false);
    ASSERT_GE(pad.index, 0) << SDL_GetError();
    GameControllerVibrationBridge bridge;
    EXPECT_FALSE(bridge.HasVibrator());
}

TEST_F(GameControllerBridgeTest, RumblesAtTheAskedStrength)
{
    GameControllerVibrationBridge bridge;
    // Plugged in after the bridge started: the next vibration finds it.
    VirtualController pad(true);
    ASSERT_GE(pad.index, 0) << SDL_GetError();
    EXPECT_TRUE(bridge.HasVibrator());
    EXPECT_TRUE(bridge.HasAmplitudeControl());
    EXPECT_EQ(bridge.ApiLevel(), engine::VibrationBridge::EFFECTS_API_LEVEL);

    // SDL passes a change of strength to the motors, not a repeat of the same
    // one, so each call here asks for a strength different from the last.
    bridge.OneShot(50, 60);
    bridge.Vibrate(75); // the duration-only call runs at full strength
    bridge.OneShot(50, 1);
    bridge.OneShot(0, 60); // nothing to play
    const std::array<int64_t, 4> timings{0, 40, 20, 60};
    const std::array<int, 4> amplitudes{0, 80, 0, 120};
    bridge.Waveform(timings, amplitudes, -1);
    bridge.Cancel();
    const std::vector<Rumble> expected{
        {60 * 257, 60 * 257}, {0xFFFF, 0xFFFF}, {257, 257}, {120 * 257, 120 * 257}, {0, 0},
    };
    EXPECT_EQ(pad.rumbles, expected);
}

TEST_F(GameControllerBridgeTest, LetsGoOfAControllerPulledOut)
{
    GameControllerVibrationBridge bridge;
    {
        VirtualController pad(true);
        ASSERT_GE(pad.index, 0) << SDL_GetError();
        EXPECT_TRUE(bridge.HasVibrator());
    }
    EXPECT_FALSE(bridge.HasVibrator());
    bridge.Vibrate(50);

    VirtualController second(true);
    ASSERT_GE(second.index, 0) << SDL_GetError();
    bridge.Vibrate(50);
    EXPECT_EQ(second.rumbles.size(), 1u);
}

struct StrengthCase {
    int amplitude;
    Uint16 strength;
};

class MotorStrength : public testing::TestWithParam<StrengthCase> {};

TEST_P(MotorStrength, ScalesAmplitudeToTheMotorRange)
{
    EXPECT_EQ(GameControllerVibrationBridge::MotorStrength(GetParam().amplitude), GetParam().strength);
}

INSTANTIATE_TEST_SUITE_P(Amplitudes, MotorStrength,
                         testing::Values(StrengthCase{engine::VibrationBridge::DEFAULT_AMPLITUDE, 0xFFFF},
                                         StrengthCase{-7, 0}, StrengthCase{0, 0}, StrengthCase{1, 257},
                                         StrengthCase{128, 128 * 257}, StrengthCase{255, 0xFFFF},
                                         StrengthCase{900, 0xFFFF}));

} // namespace
