#pragma once
// What the page can ask the game in a browser build: Module.minerProbe()
// returns a JSON text with the state dump (docs/state-dump.md), the miner's
// position and where the movement button is on the canvas. The browser test
// drives the game through the page and checks it with this. Nothing on a
// desktop.

namespace engine {
class World;
}

void InstallWebBridge(engine::World& world);
