#include "engine/input/Input.h"

namespace engine {

Input::Input(World&) { pointers.reserve(8); }

PointerState* Input::Find(int id)
{
    for (PointerState& p : pointers)
        if (p.id == id && p.held)
            return &p;
    return nullptr;
}

const PointerState* Input::FindPointer(int id) const
{
    // The latest entry: a finger lifted and put down again within one frame
    // has two.
    for (size_t i = pointers.size(); i-- > 0;)
        if (pointers[i].id == id)
            return &pointers[i];
    return nullptr;
}

bool Input::AnyPointerHeld() const
{
    for (const PointerState& p : pointers)
        if (p.held)
            return true;
    return false;
}

void Input::FeedPointerDown(int id, Vec2 position)
{
    if (PointerState* held = Find(id)) {
        // A second down without an up between: the platform lost the up.
        held->position = position;
        return;
    }
    // A pointer released earlier this frame and pressed again gets a second
    // entry, so that readers still see the first press's release.
    pointers.push_back({});
    PointerState* p = &pointers.back();
    p->id = id;
    p->position = position;
    p->pressPosition = position;
    p->pressSerial = nextSerial++;
    p->held = true;
    p->pressed = true;
    p->cancelled = false;
}

void Input::FeedPointerMove(int id, Vec2 position)
{
    if (PointerState* p = Find(id))
        p->position = position;
}

void Input::FeedPointerUp(int id, Vec2 position)
{
    PointerState* p = Find(id);
    if (!p)
        return;
    p->position = position;
    p->held = false;
    p->released = true;
}

void Input::FeedKeyDown(Key key)
{
    KeyState& k = keys[Index(key)];
    if (k.held || Index(key) == 0)
        return; // key repeat
    k.held = true;
    k.pressed = true;
}

void Input::FeedKeyUp(Key key)
{
    KeyState& k = keys[Index(key)];
    if (!k.held)
        return;
    k.held = false;
    k.released = true;
}

void Input::ReleaseAll()
{
    bool any = false;
    for (PointerState& p : pointers) {
        if (!p.held)
            continue;
        p.held = false;
        p.released = true;
        p.cancelled = true;
        any = true;
    }
    for (KeyState& k : keys) {
        if (!k.held)
            continue;
        k.held = false;
        k.released = true;
        any = true;
    }
    if (any)
        OnReleasedAll.Invoke();
}

void Input::OnEndOfFrame(World&)
{
    std::erase_if(pointers, [](const PointerState& p) { return !p.held; });
    for (PointerState& p : pointers) {
        p.pressed = false;
        p.released = false;
    }
    for (KeyState& k : keys) {
        k.pressed = false;
        k.released = false;
    }
}

} // namespace engine
