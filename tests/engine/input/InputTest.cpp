#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "support/WorldFixture.h"

using namespace engine;

namespace {
class InputTest : public WorldTest {
protected:
    Input& input = Input::Of(world);
};
} // namespace

// Edges fed between frames hold through the next frame and are gone after it.
TEST_F(InputTest, EdgesLastOneFrame)
{
    input.FeedPointerDown(Input::MOUSE, {5, 6});
    input.FeedKeyDown(Key::Space);
    input.FeedKeyDown(Key::Space); // a key repeat is not a second press
    ASSERT_EQ(input.Pointers().size(), 1u);
    EXPECT_TRUE(input.Pointers()[0].pressed);
    EXPECT_TRUE(input.GetKeyDown(Key::Space));
    Step();
    ASSERT_NE(input.FindPointer(Input::MOUSE), nullptr);
    EXPECT_FALSE(input.FindPointer(Input::MOUSE)->pressed);
    EXPECT_TRUE(input.FindPointer(Input::MOUSE)->held);
    EXPECT_FALSE(input.GetKeyDown(Key::Space));
    EXPECT_TRUE(input.GetKey(Key::Space));

    input.FeedPointerMove(Input::MOUSE, {7, 8});
    input.FeedPointerUp(Input::MOUSE, {9, 10});
    input.FeedKeyUp(Key::Space);
    const PointerState* p = input.FindPointer(Input::MOUSE);
    EXPECT_TRUE(p->released);
    EXPECT_FALSE(p->held);
    EXPECT_EQ(p->position, (Vec2{9, 10}));
    EXPECT_EQ(p->pressPosition, (Vec2{5, 6}));
    EXPECT_TRUE(input.GetKeyUp(Key::Space));
    Step();
    EXPECT_TRUE(input.Pointers().empty());
    EXPECT_FALSE(input.GetKeyUp(Key::Space));
}

// A finger lifted and put down again before the frame keeps both presses
// apart, so a reader sees the first one's release and the second's press.
TEST_F(InputTest, LiftAndPressAgainWithinAFrameKeepsBothPresses)
{
    input.FeedPointerDown(1, {1, 1});
    Step();
    input.FeedPointerUp(1, {1, 1});
    input.FeedPointerDown(1, {50, 50});
    ASSERT_EQ(input.Pointers().size(), 2u);
    EXPECT_TRUE(input.Pointers()[0].released);
    EXPECT_TRUE(input.Pointers()[1].pressed);
    EXPECT_NE(input.Pointers()[0].pressSerial, input.Pointers()[1].pressSerial);
    EXPECT_EQ(input.FindPointer(1)->pressPosition, (Vec2{50, 50}));
    Step();
    ASSERT_EQ(input.Pointers().size(), 1u);
    EXPECT_TRUE(input.Pointers()[0].held);
}

TEST_F(InputTest, ReleaseAllLetsGoOfEverythingAndTellsAtOnce)
{
    int told = 0;
    input.OnReleasedAll.Subscribe([&] {
        ++told;
        EXPECT_FALSE(input.AnyPointerHeld());
        EXPECT_FALSE(input.GetKey(Key::A));
    });
    input.ReleaseAll(); // nothing held: nothing to tell
    EXPECT_EQ(told, 0);
    input.FeedPointerDown(Input::MOUSE, {1, 1});
    input.FeedPointerDown(2, {3, 3});
    input.FeedKeyDown(Key::A);
    Step();
    input.ReleaseAll();
    EXPECT_EQ(told, 1);
    for (const PointerState& p : input.Pointers())
        EXPECT_TRUE(p.released && p.cancelled) << p.id;
    EXPECT_TRUE(input.GetKeyUp(Key::A));
    // A lost up arriving later changes nothing.
    input.FeedPointerUp(Input::MOUSE, {1, 1});
    Step();
    EXPECT_TRUE(input.Pointers().empty());
}
