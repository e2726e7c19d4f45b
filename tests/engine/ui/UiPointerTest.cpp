#include <gtest/gtest.h>

#include <string>

#include "engine/core/TypeRegistry.h"
#include "engine/input/Input.h"
#include "engine/platform/PlatformEvents.h"
#include "engine/scene/SceneBuilder.h"
#include "engine/scene/SceneDocument.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/TextLabel.h"
#include "support/UiFixture.h"

using namespace engine;

namespace {

// Writes what reaches it, and what the app's pause does, into one log.
class Recorder : public Component, public PointerHandler {
    ENGINE_OBJECT(Recorder)
public:
    std::string* heard = nullptr;
    void Note(const std::string& what) { *heard += GetObject().Name() + ":" + what + " "; }
    void OnPointerDown(const PointerEventData& d) override { Note("down" + std::to_string(d.pointerId)); }
    void OnPointerUp(const PointerEventData& d) override
    {
        Note((d.cancelled ? "cancel" : "up") + std::to_string(d.pointerId));
    }
    void OnPointerClick(const PointerEventData& d) override { Note("click" + std::to_string(d.pointerId)); }
    void OnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }
    void Clicked() { Note("method"); }
};

class UiPointerTest : public UiFixture {
protected:
    void SetUp() override
    {
        UiFixture::SetUp();
        UseScreen(720, 1280); // one unit, one pixel; the canvas centre at (360, 640)
    }
    Recorder* Target(const char* name, SceneObject* parent, Vec2 position, Vec2 size)
    {
        SceneObject* o = Centered(name, parent, position, size);
        o->AddComponent<Image>();
        auto* r = o->AddComponent<Recorder>();
        r->heard = &heard;
        return r;
    }
    Input& input = Input::Of(world);
    std::string heard;
};

} // namespace

ENGINE_DEFINE_TYPE(Recorder, Component)
{
    t.Method<&Recorder::Clicked>("Clicked");
}

// The topmost element under the pointer takes the press; a label on a
// button passes it to the button; the release reaches the pressed element
// even off it, and a click needs the release over it again.
TEST_F(UiPointerTest, PressAndReleaseReachTheRightElement)
{
    Target("Below", nullptr, {0, 0}, {400, 400});
    Recorder* button = Target("Button", nullptr, {0, 0}, {200, 100});
    SceneObject* label = Centered("Label", &button->GetObject(), {0, 0}, {150, 50});
    label->AddComponent<TextLabel>()->text = "Go";
    Step();

    input.FeedPointerDown(Input::MOUSE, {360, 640}); // on the label
    Step();
    input.FeedPointerUp(Input::MOUSE, {370, 650});
    Step();
    EXPECT_EQ(heard, "Button:down0 Button:up0 Button:click0 ");

    heard.clear();
    input.FeedPointerDown(Input::MOUSE, {360, 640});
    Step();
    input.FeedPointerMove(Input::MOUSE, {360, 800}); // off the button, onto Below
    input.FeedPointerUp(Input::MOUSE, {360, 800});
    Step();
    EXPECT_EQ(heard, "Button:down0 Button:up0 ");

    heard.clear();
    input.FeedPointerDown(Input::MOUSE, {360, 800}); // Below, outside the button
    input.FeedPointerUp(Input::MOUSE, {360, 800});
    input.FeedPointerDown(Input::MOUSE, {0, 0}); // nothing there
    Step();
    EXPECT_EQ(heard, "Below:down0 Below:up0 Below:click0 ");
}

// A finger and the mouse at once each keep their own element.
TEST_F(UiPointerTest, TouchAndMouseAtOnce)
{
    Target("Left", nullptr, {-200, 0}, {100, 100});
    Target("Right", nullptr, {200, 0}, {100, 100});
    Step();
    input.FeedPointerDown(1, {160, 640});
    input.FeedPointerDown(Input::MOUSE, {560, 640});
    Step();
    input.FeedPointerUp(Input::MOUSE, {560, 640});
    Step();
    input.FeedPointerUp(1, {560, 640}); // the finger lifts over the other one
    Step();
    EXPECT_EQ(heard, "Left:down1 Right:down0 Right:up0 Right:click0 Left:up1 ");
}

// Going to the background releases what is held first (no click), then the
// pause comes; coming back presses nothing.
TEST_F(UiPointerTest, ReleaseAfterTheAppWentToTheBackground)
{
    Target("Button", nullptr, {0, 0}, {200, 100});
    auto& platform = world.System<PlatformEvents>();
    Step();
    input.FeedPointerDown(2, {360, 640});
    Step();
    platform.SetPaused(true);
    EXPECT_EQ(heard, "Button:down2 Button:cancel2 Button:pause ");
    Step();
    platform.SetPaused(false);
    input.FeedPointerUp(2, {360, 640}); // the platform's late up changes nothing
    Step(2);
    EXPECT_EQ(heard, "Button:down2 Button:cancel2 Button:pause Button:resume ");
}

// A button that is not interactable (itself or through a group) neither
// presses nor clicks, and still keeps the pointer from what is under it.
TEST_F(UiPointerTest, NotInteractableButtonsDoNothingAndBlock)
{
    Recorder* below = Target("Below", nullptr, {0, 0}, {400, 400});
    SceneObject* b = Centered("Button", nullptr, {0, 0}, {200, 100});
    b->AddComponent<Image>();
    auto* button = b->AddComponent<Button>();
    int clicks = 0;
    button->onClick.listeners.Subscribe([&] { ++clicks; });
    const auto click = [&] {
        input.FeedPointerDown(Input::MOUSE, {360, 640});
        Step();
        EXPECT_EQ(button->IsPressed(), button->IsInteractable());
        input.FeedPointerUp(Input::MOUSE, {360, 640});
        Step();
    };
    Step();
    click();
    EXPECT_EQ(clicks, 1);
    button->SetInteractable(false);
    click();
    button->SetInteractable(true);
    b->AddComponent<CanvasGroup>()->interactable = false;
    click();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(heard, "");
    // A group that does not block lets the pointer through to what is under it.
    b->GetComponent<CanvasGroup>()->blocksRaycasts = false;
    Step(); // pointers meet the UI as last laid out, as the player saw it
    click();
    EXPECT_EQ(heard, "Below:down0 Below:up0 Below:click0 ");
    (void)below;
}

// A click runs the named methods and object actions authored in the scene
// file, in order; a method the target lacks is reported and skipped.
TEST_F(UiPointerTest, ClickRunsTheAuthoredTargets)
{
    const std::string text = R"({"objects": [
      {"id": 1, "name": "Canvas", "components": [{"class": "Canvas"}, {"class": "RectTransform"}]},
      {"id": 2, "name": "Button", "parent": 1, "components": [
        {"class": "RectTransform", "fields": {"sizeDelta": [200, 100]}},
        {"class": "Image"},
        {"class": "Button", "fields": {"onClick": {"calls": [
          {"target": {"component": 31}, "method": "Clicked"},
          {"object": {"object": 4}, "method": "Hide"},
          {"target": {"component": 31}, "method": "NoSuchMethod"},
          {"target": {"component": 31}, "method": "Clicked"}
        ]}}}
      ]},
      {"id": 3, "name": "Listener", "components": [{"id": 31, "class": "Recorder"}]},
      {"id": 4, "name": "Panel"}
    ]})";
    TypeModule probes;
    probes.name = "UiProbes";
    probes.types = {&Recorder::StaticType()};
    TypeRegistry::Get().AddModule(std::move(probes));
    SceneFileError error;
    auto doc = SceneDocument::Parse(text, "scenes/Click.json", SceneDocument::Kind::Scene, error);
    ASSERT_TRUE(doc) << error.Message();
    std::vector<SceneObject*> roots;
    {
        World::ActivationBatch batch(world);
        ASSERT_TRUE(SceneBuilder::Build(*doc, world, {}, roots, error)) << error.Message();
    }
    for (SceneObject* r : roots)
        if (auto* rec = r->GetComponent<Recorder>())
            rec->heard = &heard;
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "has no method \"NoSuchMethod\""));
    Step();
    input.FeedPointerDown(Input::MOUSE, {360, 640});
    input.FeedPointerUp(Input::MOUSE, {360, 640});
    Step();
    EXPECT_EQ(heard, "Listener:method Listener:method ");
    ASSERT_EQ(roots.size(), 3u);
    EXPECT_EQ(roots[2]->Name(), "Panel");
    EXPECT_FALSE(roots[2]->ActiveSelf());
    EXPECT_TRUE(log.Contains(LogLevel::Error, "Button \"Button\": an event call is skipped: Recorder on \"Listener\" "
                                              "has no method \"NoSuchMethod\""));
}
