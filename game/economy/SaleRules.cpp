/*
 * Fills the caller's vector with bundle values, replacing whatever it held.
 */
#include "game/economy/SaleRules.h"

namespace SaleRules {

void Bundles(std::span<const int> crystalValues, std::vector<int>& bundles)
{
    bundles.clear();
    if (crystalValues.size() <= static_cast<size_t>(MAX_BUNDLES)) {
        bundles.assign(crystalValues.begin(), crystalValues.end());
        return;
    }
    float sum = 0.0f;
    for (int v : crystalValues)
        sum += static_cast<float>(v);
    // Eleven crystals worth 7 sum to 77; 77 / 10 is 7.7, so each bundle gets 7.
    const int share = static_cast<int>(sum / static_cast<float>(MAX_BUNDLES));
    bundles.assign(static_cast<size_t>(MAX_BUNDLES), share);
}

} // namespace SaleRules
