/*
 * Lets the page's script read the running game in a browser build. InstallWebBridge stores the
 * world and defines Module.minerProbe, which calls miner_probe, which has Probe collect the state
 * as JSON text; the script side then parses that text into an object. Other builds get an empty
 * InstallWebBridge.
 */
#include "WebBridge.h"

#ifdef __EMSCRIPTEN__

#include <emscripten.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "LiveComponents.h"
#include "StateDump.h"
#include "engine/camera/Screen.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/ui/RectTransform.h"
#include "game/mining/MovementButton.h"
#include "game/mining/PlayerController.h"

namespace {

using app::FindLive;

engine::World* bridgeWorld = nullptr;

std::string Probe(engine::World& world)
{
    nlohmann::json out;
    // With exceptions switched off, text that does not parse gives a discarded value instead of
    // throwing.
    out["state"] = nlohmann::json::parse(DumpState(world), nullptr, false);
    if (PlayerController* miner = FindLive<PlayerController>(world)) {
        const engine::Vec3 p = miner->GetObject().GetTransform().Position();
        out["player"] = {p.x, p.y, p.z};
    }
    // A button's centre as a fraction of the canvas, from its top left
    // (screen pixels count up from the bottom).
    const auto centre = [&](const char* key, engine::SceneObject& o) {
        auto* rect = o.GetComponent<engine::RectTransform>();
        if (!rect || !o.ActiveInHierarchy())
            return;
        engine::Vec2 corners[4];
        rect->GetScreenCorners(corners);
        float x = 0, y = 0;
        // Averages the four corners: a centre at (100, 200) on a 400 by 800 canvas gives 0.25 and
        // 1 - 0.25 = 0.75.
        for (const engine::Vec2& c : corners) {
            x += c.x / 4;
            y += c.y / 4;
        }
        const float w = static_cast<float>(engine::Screen::Width());
        const float h = static_cast<float>(engine::Screen::Height());
        if (w > 0 && h > 0)
            out[key] = {x / w, 1.0f - y / h};
    };
    if (MovementButton* button = FindLive<MovementButton>(world))
        centre("movementButton", button->GetObject());
    // The start panel's button, while the game waits to start.
    for (const auto& o : world.Objects())
        if (o->Name() == "PlayButton" && o->GetScene() && o->GetScene()->IsValid() && !o->GetScene()->IsTemplateStore()) {
            centre("playButton", *o);
            break;
        }
    return out.dump();
}

} // namespace

extern "C" EMSCRIPTEN_KEEPALIVE const char* miner_probe()
{
    // Static, so the returned pointer outlives the call; the next call overwrites the text. Before
    // a world is installed the page gets null.
    static std::string text;
    text = bridgeWorld ? Probe(*bridgeWorld) : "null";
    return text.c_str();
}

EM_JS(void, MinerInstallProbe, (), {
    Module.minerProbe = function() { return JSON.parse(UTF8ToString(Module.ccall('miner_probe', 'number', [], []))); };
});

void InstallWebBridge(engine::World& world)
{
    // Only the address is kept, so the world has to outlive the page's calls.
    bridgeWorld = &world;
    MinerInstallProbe();
}

#else

void InstallWebBridge(engine::World&) {}

#endif
