#pragma once
// Where the next crystal goes on the stack, and how the slot counters move,
// as pure functions: Stacking feeds them its counters and a view of its list.
//
// Vocabulary: a row stands `offsetZ` further back than the one before it;
// within a row slots count from 0, even slots on the left, odd ones on the
// right, slots 2k and 2k+1 making level k. A large crystal takes a whole
// level in the centre and stands in the list twice.

#include <span>
#include <vector>

namespace StackRules {

// The counters the stack keeps between placements.
struct Counters {
    int& stackCount;            // slots used in the current row
    float& zCount;              // rows before the current one
    bool& addToCountAfterStack; // a large crystal still owes its second slot
    // Slots each finished row really holds, oldest first: a row that a large
    // crystal overfilled holds one more than the row size, and the unload
    // must step back into it with that count.
    std::vector<int>& rowSlots;
};

// One entry of the stack's list as placement sees it.
struct Entry {
    bool isLarge = false;
    float stackHeight = 0.0f;
    float height = 0.0f; // world height of the landed crystal
};

enum class Side { Left, Right, Centre };

struct Placement {
    float height = 0.0f; // the world height of the target
    Side side = Side::Left;
    int fillAfter = -1;  // hole filling: the crystal enters the list right after this entry
};

// Places one crystal: row change, the large crystal's slot rules, the height
// from the entry two (large) or one slot below, hole filling beside a large
// crystal, and the side. `baseHeight` is the stack point's world height.
Placement Place(Counters counters, int maxPerRaw, std::span<const Entry> list, bool isLarge, float stackHeight,
                float baseHeight);

// The row step-back of the unload: at the start of a row with rows before it,
// go back one row and restore the slots that row holds.
void StepBackRow(Counters counters, int maxPerRaw);

// One slot given back by the unload: the step-back, then one slot less. The
// count never goes below 0.
void GiveBackSlot(Counters counters, int maxPerRaw);

// The holder that carries the newest entry of a list of `entries`.
inline int HolderIndex(int entries) { return (entries + 1) / 2 - 1; }

} // namespace StackRules
