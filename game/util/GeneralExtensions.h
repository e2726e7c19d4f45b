#pragma once
// Small text helpers shared by the UI counters.

#include <string>
#include <string_view>

class GeneralExtensions {
public:
    // The coin counter's short form: the amount divided by a power of a
    // thousand picked from the length of its shortest text, rounded half away
    // from zero, with the suffix "", "k", "m", "b" or "t", in bold, between
    // `prepend` and `append`: 1500 -> "<b>2k</b>".
    static std::string ToShorthandMoney(float amount, std::string_view append = {}, std::string_view prepend = {});

    // Length of the shortest text of `amount` in the invariant culture: its
    // digits (and sign) for ordinary values, the exponent form ("1E+07") from
    // 10,000,000 on and below 0.00001.
    static int ShortestTextLength(float amount);
};
