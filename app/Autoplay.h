#pragma once
// The player bot (--autoplay): mines until the stack is full or the zone has
// nothing left in reach, sells at the cart, collects the money on its way,
// buys what it can at the shop (the next pickaxe kind first, then the cheaper
// of head and handle), and goes round again. It plays through what a player
// uses: it holds and releases the movement button and releases the shop
// panel's buttons; it starts the game as the start button would, and moves on
// to the next level when the mine is empty. It reads the game's state once a
// frame and draws no random numbers, so a run is the same every time.

#include <cstdint>

#include "engine/core/Object.h"

namespace engine {
class Component;
class World;
} // namespace engine
class ChangingArea;
class GameManager;
class MineManager;
class MovementButton;
class PlayerController;
class Stacking;
class UpgradePanel;
class UpgradePub;

class Autoplay {
public:
    enum class Goal { Mine, Sell, Shop };

    explicit Autoplay(engine::World& world) : world(world) {}

    // Called once a frame, before the frame runs.
    void Step();

    Goal CurrentGoal() const { return goal; }
    int Purchases() const { return purchases; }

private:
    bool Refresh();
    void Walk();
    void Stop();
    bool InZone(const engine::Component* zone) const;
    bool TryBuy();
    void StepMine();
    void StepSell();
    void StepShop();
    void SetGoal(Goal g);

    engine::World& world;
    engine::Ref<PlayerController> miner;
    engine::Ref<Stacking> stack;
    engine::Ref<MovementButton> button;
    engine::Ref<MineManager> mine;
    engine::Ref<ChangingArea> area;
    engine::Ref<UpgradePub> shop;
    engine::Ref<GameManager> game;

    Goal goal = Goal::Mine;
    bool holding = false;
    int stepFrames = 0;    // frames left of a short step inside the mine zone
    int idleFrames = 0;    // frames stood still in the zone with nothing mined
    int waitFrames = 0;    // frames waited for the current goal
    int buyCooldown = 0;   // frames until the next press of a shop button
    int failedBuys = 0;    // presses in a row that bought nothing
    bool minedThisPass = false;
    bool wasInMine = false;
    int purchases = 0;
};
