#include "game/util/GeneralExtensions.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

namespace {
constexpr const char* SUFFIXES[] = {"", "k", "m", "b", "t"};
constexpr int SUFFIX_COUNT = static_cast<int>(std::size(SUFFIXES));
} // namespace

int GeneralExtensions::ShortestTextLength(float amount)
{
    char buffer[64];
    const float magnitude = std::fabs(amount);
    // The invariant culture writes plain digits in this band and the exponent
    // form outside it; both with the fewest digits that read back the same.
    const bool plain = magnitude == 0.0f || (magnitude >= 1e-5f && magnitude < 1e7f);
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, amount,
                                      plain ? std::chars_format::fixed : std::chars_format::scientific);
    return static_cast<int>(result.ptr - buffer);
}

std::string GeneralExtensions::ToShorthandMoney(float amount, std::string_view append, std::string_view prepend)
{
    const int length = ShortestTextLength(amount);
    int index = (length + (length > 4 ? 1 : 0)) / 4;
    // Amounts past the last suffix keep the largest one rather than reading
    // past the table.
    if (index >= SUFFIX_COUNT)
        index = SUFFIX_COUNT - 1;
    const float divisor = std::pow(10.0f, 3.0f * static_cast<float>(index));
    const long long shown = std::llround(static_cast<double>(amount / divisor));
    return fmt::format("{0}<b>{1}{2}</b>{3}", prepend, shown, SUFFIXES[index], append);
}
