#pragma once
// A tutorial panel's text with one word in a colour of its own:
// "Hold <color=yellow>to</color> move".

#include <string>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {
class TextLabel;
}

class TextHighlighter : public engine::Component {
    ENGINE_OBJECT(TextHighlighter)
public:
    // The label's text: `firstPart`, a space, the coloured `highlight`, a space, `secondPart`.
    static std::string Compose(std::string_view firstPart, std::string_view highlight, std::string_view secondPart,
                               std::string_view highlightColor);

    void DefineText();

    void OnFirstFrame() override { DefineText(); }
    // The text's glyphs are measured, and the label makes room for it, when
    // the panel is read in, shown or not.
    void OnAfterDeserialize() override;

    engine::Ref<engine::TextLabel> tapText;
    std::string firstPart;
    std::string highlight;
    std::string secondPart;
    engine::Color textColor = engine::Color::White();
    std::string highlightColor = "yellow"; // as the colour tag takes it: a name or #RRGGBB
};
