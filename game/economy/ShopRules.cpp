/*
 * Works out prices, carried levels and panel texts from the arguments alone.
 */
#include "game/economy/ShopRules.h"

#include <fmt/format.h>

namespace ShopRules {

bool NextLevelPrice(int level, int maxLevel, std::span<const float> prices, float& price)
{
    // The negative test must precede the cast, which would turn -1 into a huge index. On false,
    // price is left untouched.
    if (level >= maxLevel || level < 0 || static_cast<size_t>(level) >= prices.size())
        return false;
    price = prices[static_cast<size_t>(level)];
    return true;
}

int CarriedLevel(int oldLevel, int newLevel, int newMax)
{
    // From old level 3, new level 0 and maximum 2, the steps give 1, 2, 2.
    for (int i = 0; i < oldLevel; ++i)
        if (i <= newMax && newLevel < newMax)
            ++newLevel;
    return newLevel;
}

std::string UpgradePriceText(int level, int maxLevel, std::span<const float> prices)
{
    if (level == maxLevel)
        return MAXED_TEXT;
    float price = 0.0f;
    // A level without a price also reads as maxed.
    if (!NextLevelPrice(level, maxLevel, prices, price))
        return MAXED_TEXT;
    return fmt::format("{}$", price);
}

std::string PickaxePriceText(int price) { return fmt::format("{}$", price); }

} // namespace ShopRules
