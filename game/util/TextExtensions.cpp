/*
 * Rewrites a label's tagged text, storing the result only on success.
 */
#include "game/util/TextExtensions.h"

#include <string>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/TextLabel.h"
#include "game/util/StringExtensions.h"

void TextExtensions::ChangeReplaceTagContent(engine::TextLabel& label, std::string_view newContent)
{
    // Taking the message here keeps the helper from logging it, so it is logged once, with the
    // label.
    std::string error;
    std::string text = StringExtensions::ReplaceTagContentRegex(label.text, REPLACE_TAG_PATTERN, newContent, &error);
    if (!error.empty()) {
        engine::Log::Error(&label, "{}", error);
        return;
    }
    label.text = std::move(text);
}
