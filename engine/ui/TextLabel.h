#pragma once
// A UI text label. The text may carry rich-text tags (<color=...>, <b>); the
// UI toolkit reads them when it draws. Data only until then.

#include <string>

#include "engine/core/Component.h"

namespace engine {

class TextLabel : public Component {
    ENGINE_OBJECT(TextLabel)
public:
    std::string text;
    Color color = Color::Black(); // colour of text without a colour tag
    float fontSize = 36.0f;       // in canvas units
};

} // namespace engine
