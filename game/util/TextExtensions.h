#pragma once
// Text helpers on UI text labels.

#include <string_view>

namespace engine {
class TextLabel;
}

class TextExtensions {
public:
    static constexpr const char* REPLACE_TAG_PATTERN = "(?<=<r>)(.*)(?=</r>)";

    // On each line of the label's text, everything between the first "<r>"
    // and the last "</r>" becomes `newContent` (the tags stay; an empty pair
    // gets `newContent` between them). A text that is not UTF-8 is left as it
    // is, with an error logged.
    static void ChangeReplaceTagContent(engine::TextLabel& label, std::string_view newContent);
};
