#pragma once
// The money a cartload of crystals turns into, as pure functions.

#include <span>
#include <vector>

namespace SaleRules {

// One crystal's value: its own mineral's price times the pickaxe's multiplier.
inline int CrystalValue(int price, int multiplier) { return price * multiplier; }

// The bundles of one sale, written into `bundles` (cleared first): one per
// crystal worth its own value for 1 to 10 crystals; for 11 or more exactly 10
// bundles sharing the sum, each truncated toward zero (so up to 9 coins of
// the remainder are dropped); none for an empty cart.
void Bundles(std::span<const int> crystalValues, std::vector<int>& bundles);

inline constexpr int MAX_BUNDLES = 10;

} // namespace SaleRules
