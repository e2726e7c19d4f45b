#pragma once
// A world with one screen-space canvas (reference 720 x 1280) on a screen of
// the test's size, and a shorthand for elements placed in it.

#include "engine/camera/Screen.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "support/WorldFixture.h"

class UiFixture : public WorldTest {
protected:
    void UseScreen(int w, int h) { engine::Screen::SetSize(w, h); }
    void SetUp() override
    {
        UseScreen(360, 640);
        root = Make("Canvas");
        canvas = root->AddComponent<engine::Canvas>();
        root->AddComponent<engine::RectTransform>();
    }

    // An element under `parent` (the canvas when null) with its anchors,
    // position and size (canvas units).
    engine::SceneObject* Element(const char* name, engine::SceneObject* parent, engine::Vec2 anchorMin,
                                 engine::Vec2 anchorMax, engine::Vec2 position, engine::Vec2 size)
    {
        engine::SceneObject* o = Make(name);
        o->GetTransform().SetParent(&(parent ? parent : root)->GetTransform(), false);
        auto* rt = o->AddComponent<engine::RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->anchoredPosition = position;
        rt->sizeDelta = size;
        return o;
    }
    engine::SceneObject* Centered(const char* name, engine::SceneObject* parent, engine::Vec2 position,
                                  engine::Vec2 size)
    {
        return Element(name, parent, {0.5f, 0.5f}, {0.5f, 0.5f}, position, size);
    }
    engine::UiSystem& Ui() { return engine::UiSystem::Of(world); }

    engine::SceneObject* root = nullptr;
    engine::Canvas* canvas = nullptr;
};
