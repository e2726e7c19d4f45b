/*
 * Turns scripted presses and releases into calls on the game. Press and Release both go through
 * Deliver, which calls the pointer handlers of a named element by reflection and hands points and
 * keys to the pointsAndKeys callback. FeedEngineInput makes such a callback, feeding the engine's
 * own input.
 */
#include "WorldInput.h"

#include <cstdlib>

#include "engine/camera/Screen.h"
#include "engine/core/Component.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"

engine::SceneObject* WorldInput::FindElement(const std::string& name) const
{
    for (const auto& o : world.Objects()) {
        const engine::Scene* scene = o->GetScene();
        if (!scene || !scene->IsValid() || !scene->IsLoaded() || scene->IsTemplateStore())
            continue;
        if (o->ActiveInHierarchy() && o->Name() == name)
            return o.get();
    }
    return nullptr;
}

bool WorldInput::Deliver(const InputTargetSpec& target, bool press)
{
    if (target.kind != InputTargetSpec::Kind::Element)
        return pointsAndKeys ? pointsAndKeys(target, press) : false;
    // Looked up anew for each event, so a release goes to whichever active object has the name by
    // then, and fails if there is none.
    engine::SceneObject* element = FindElement(target.name);
    if (!element)
        return false;
    // A control that only reacts to releases (a shop button) still counts as
    // pressed, so the script's press and release stay a pair.
    bool handles = false;
    std::vector<engine::ObjectHandle> receivers;
    for (const auto& c : element->Components()) {
        const engine::TypeInfo& type = c->Type();
        const engine::MethodInfo* down = type.FindMethod("OnPointerDown");
        const engine::MethodInfo* up = type.FindMethod("OnPointerUp");
        handles = handles || (down && down->invoke) || (up && up->invoke);
        const engine::MethodInfo* m = press ? down : up;
        if (m && m->invoke && !m->isStatic)
            receivers.push_back(c->Handle());
    }
    // Collected first, as handles: a handler may add or destroy components.
    for (engine::ObjectHandle h : receivers) {
        // A component destroyed by an earlier handler no longer resolves and is skipped.
        engine::Object* c = engine::Object::Resolve(h);
        if (!c)
            continue;
        // Only handles were kept, so the method is looked up again; this component's type was
        // found to have it while collecting.
        const engine::MethodInfo* m = c->Type().FindMethod(press ? "OnPointerDown" : "OnPointerUp");
        m->invoke(c);
    }
    return handles;
}

bool WorldInput::Press(const InputTargetSpec& target) { return Deliver(target, true); }
bool WorldInput::Release(const InputTargetSpec& target) { return Deliver(target, false); }

namespace {

engine::Key KeyNamed(const std::string& name)
{
    using engine::Key;
    static const std::pair<const char*, Key> NAMED[] = {
        {"Space", Key::Space}, {"Enter", Key::Return}, {"Escape", Key::Escape}, {"Tab", Key::Tab},
        {"Backspace", Key::Backspace}, {"Left", Key::Left}, {"Right", Key::Right}, {"Up", Key::Up},
        {"Down", Key::Down}};
    for (const auto& [n, k] : NAMED)
        if (name == n)
            return k;
    // Relies on the letters following each other in Key: "C" is Key::A + 2. Lower case letters
    // match nothing.
    if (name.size() == 1 && name[0] >= 'A' && name[0] <= 'Z')
        return static_cast<Key>(static_cast<int>(Key::A) + (name[0] - 'A'));
    if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Num0) + (name[0] - '0'));
    // A lone "F" was already taken as a letter. "F5" gives F1 + 5 - 1, while "F13" falls outside 1
    // to 12 and ends as Unknown.
    if (name.size() >= 2 && name[0] == 'F') {
        const int n = std::atoi(name.c_str() + 1);
        if (n >= 1 && n <= 12)
            return static_cast<Key>(static_cast<int>(Key::F1) + n - 1);
    }
    return Key::Unknown; // Shift, Ctrl, Alt: the engine reads no modifier keys
}

} // namespace

std::function<bool(const InputTargetSpec& target, bool press)> FeedEngineInput(engine::World& world)
{
    // Press and release share one pointer id, so a release ends the touch that the press began.
    constexpr int FINGER = 1;
    // The world is captured by reference and must outlive the returned function.
    return [&world](const InputTargetSpec& target, bool press) {
        engine::Input& input = engine::Input::Of(world);
        if (target.kind == InputTargetSpec::Kind::Point) {
            // Flips y: "point 360 1100" on a screen 1200 high lands at (360, 100).
            const engine::Vec2 at{target.x, static_cast<float>(engine::Screen::Height()) - target.y};
            if (press)
                input.FeedPointerDown(FINGER, at);
            else
                input.FeedPointerUp(FINGER, at);
            return true;
        }
        const engine::Key key = KeyNamed(target.name);
        if (key == engine::Key::Unknown)
            return false;
        if (press)
            input.FeedKeyDown(key);
        else
            input.FeedKeyUp(key);
        return true;
    };
}
