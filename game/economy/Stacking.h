#pragma once
// The crystal stack on the miner's back: chooses each mined crystal's slot
// (left or right column, large crystals in the centre, a new row further back
// when a row is full), sends it flying there, hangs landed crystals on the
// swaying holders and keeps the crystal counter up to date.
//
// Public fields other components write:
//   gemList    Stacking; Gem::AfterStackChanges (appends a landed crystal,
//              twice for a large one); ChangingArea::UnloadCrystals (drops
//              entries of destroyed crystals)
//   the slot counters (stackCount, zCount, ...) are written by Stacking
//   alone, through StackRules; others go through AddToStack,
//   CancelPlacement, GiveBackSlot and StepBackRow

#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"
#include "game/core/ServiceDependencyBehaviour.h"
#include "game/economy/StackRules.h"
#include "game/mining/MiningFwd.h"

namespace engine {
class DampedTransform;
class SceneObject;
} // namespace engine
class StackingPoint;
class UiManager;

class Stacking : public ServiceDependencyBehaviour<Stacking> {
    ENGINE_OBJECT(Stacking)
public:
    void OnCreate() override;
    // Reserves the next slot and starts the crystal's flight to it.
    void AddToStack(Gem* gem);
    bool CheckIfStacked(const Gem* gemToCheck) const;
    // The crystal placed last has landed (it is in the list by now).
    void Landed(Gem* gem);
    // Whether `gem` is on the stack and not still flying to it: a hole filler
    // is listed from its placement on, before it lands.
    bool HasLanded(const Gem* gem) const;
    // The flight of the crystal placed last was cancelled before it landed:
    // its entries leave the list and the slot counters are as before its
    // placement. False, changing nothing, for any other crystal.
    bool CancelPlacement(Gem* gem);
    // Crystals on the stack or flying to it, a large one counted once.
    int CrystalCount() const;
    // Writes CrystalCount() to the crystal counter.
    void UpdateGemCountOnUI();
    // Hangs the newest entry on the holder of its level.
    void WobbleObject();
    // The column bases, from the stack point's world position and right.
    void GetSides();
    // The unload's give-back of one slot of `gem` (step back a row when the
    // current one is used up, one slot less, one entry of `gem` off the list).
    void GiveBackSlot(Gem* gem);
    // The row step-back alone.
    void StepBackRow();
    StackRules::Counters Counters() { return {stackCount, zCount, addToCountAfterStack, rowSlots}; }

    engine::Ref<UiManager> dUiManager; // dependency
    engine::Ref<engine::SceneObject> stackingPoint; // origin of the stack, parent of flying crystals
    engine::Ref<StackingPoint> stackingPointSc;     // holds the holders
    engine::Ref<engine::SceneObject> rig;           // kept for the rig; not read
    float offsetX = 0.3f;   // sideways distance of the columns
    float offsetZ = 0.3f;   // distance between rows, backwards
    int maxPerRaw = 10;     // slots per row
    int gemLimit = 20;      // capacity in list entries
    engine::Ref<engine::SceneObject> dampedTransform; // kept for the rig; not read
    engine::Vec3 leftPos;
    engine::Vec3 rightPos;
    engine::Vec3 stackPosition; // working vector of a placement; zero between placements
    int stackCount = 0;
    float zCount = 0.0f;
    bool addToCountAfterStack = false;
    std::vector<engine::Ref<engine::SceneObject>> wobbleLines;        // not read
    std::vector<engine::Ref<engine::DampedTransform>> dampedTransforms; // not read
    std::vector<engine::Ref<Gem>> gemList; // landed crystals in slot order; a large one twice
    // Slots each finished row holds (see StackRules::Counters).
    std::vector<int> rowSlots;

private:
    // The list as placement sees it, in a reused buffer.
    std::span<const StackRules::Entry> Entries();
    std::vector<StackRules::Entry> entryScratch;
    // Room in the lists for a full stack (once more after the limit grows).
    void ReserveForLimit();

    // The crystal placed last while it flies, and the counters before its
    // placement. Placements never overlap: the next one waits for a landing
    // or a cancel.
    engine::Ref<Gem> inFlight;
    struct Before {
        int stackCount = 0;
        float zCount = 0.0f;
        bool addToCountAfterStack = false;
        size_t rowSlots = 0;
    } beforeInFlight;
};
