#include "game/economy/StackRules.h"

namespace StackRules {

Placement Place(Counters c, int maxPerRaw, std::span<const Entry> list, bool isLarge, float stackHeight,
                float baseHeight)
{
    // Row change.
    if (c.stackCount >= maxPerRaw) {
        c.rowSlots.push_back(c.stackCount);
        c.stackCount = 0;
        c.zCount += 1.0f;
    }
    // A large crystal starts a level of its own: over an odd count the free
    // right slot becomes a hole; over an even one it owes its second slot.
    if (isLarge) {
        if (c.stackCount % 2 != 0)
            c.stackCount += 1;
        else
            c.addToCountAfterStack = true;
    }

    Placement p;
    const int s = c.stackCount;
    bool placed = false;
    if (s != 0 && s % 2 != 0 && !isLarge && !list.empty() && list.back().isLarge) {
        // The hole beside the crystal under the last large one.
        for (int j = static_cast<int>(list.size()) - 1; j >= 0; --j) {
            if (!list[static_cast<size_t>(j)].isLarge) {
                p.height = list[static_cast<size_t>(j)].height;
                p.fillAfter = j;
                placed = true;
                break;
            }
        }
    }
    if (!placed) {
        if (s == 0 || list.empty()) {
            p.height = baseHeight;
        } else {
            int reference = s - (isLarge ? 2 : 1);
            // A reference past the list can only come from counters that
            // disagree with it; the nearest entry keeps the stack standing.
            if (reference < 0)
                reference = 0;
            if (reference >= static_cast<int>(list.size()))
                reference = static_cast<int>(list.size()) - 1;
            const Entry& ref = list[static_cast<size_t>(reference)];
            p.height = ref.height;
            if (s % 2 == 0)
                p.height += ref.stackHeight + stackHeight;
        }
    }

    c.stackCount += 1;
    if (isLarge) {
        if (c.addToCountAfterStack) {
            c.addToCountAfterStack = false;
            c.stackCount += 1;
        }
        p.side = Side::Centre;
    } else {
        p.side = c.stackCount % 2 != 0 ? Side::Left : Side::Right;
    }
    return p;
}

void StepBackRow(Counters c, int maxPerRaw)
{
    if (c.stackCount <= 0 && c.zCount > 0.0f) {
        c.zCount -= 1.0f;
        if (c.rowSlots.empty()) {
            c.stackCount = maxPerRaw;
        } else {
            c.stackCount = c.rowSlots.back();
            c.rowSlots.pop_back();
        }
    }
}

void GiveBackSlot(Counters c, int maxPerRaw)
{
    StepBackRow(c, maxPerRaw);
    if (c.stackCount > 0)
        c.stackCount -= 1;
}

} // namespace StackRules
