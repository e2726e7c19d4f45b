#pragma once
// The shop's prices and level rules, as pure functions.

#include <span>
#include <string>

namespace ShopRules {

// The price of going from `level` to `level + 1`; false when the part is at
// (or, from a corrupt store, past) its maximum or the table has no entry.
bool NextLevelPrice(int level, int maxLevel, std::span<const float> prices, float& price);

// An offer is bought when the balance is not below the price.
inline bool CanAfford(float money, float price) { return !(money < price); }

// The new kind's level after the old kind's levels are carried over: one free
// level for each step i < oldLevel with i <= newMax, none past the maximum.
int CarriedLevel(int oldLevel, int newLevel, int newMax);

// The panel's price text of a part: "Maxed" at the maximum, else the price in
// its shortest decimal form followed by "$" ("150$", "12.5$").
std::string UpgradePriceText(int level, int maxLevel, std::span<const float> prices);

// The kind offer's text: the next kind's price followed by "$".
std::string PickaxePriceText(int price);

inline constexpr const char* MAXED_TEXT = "Maxed";

} // namespace ShopRules
