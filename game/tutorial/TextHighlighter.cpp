/*
 * Builds one rich-text string from three pieces and a colour, and puts it on a label. Compose is
 * the single source of that string: OnAfterDeserialize uses it early to prepare glyphs and reserve
 * room, and DefineText uses it again on the first frame to fill the label. Both calls must build
 * the same text, or the preparation would be for the wrong characters.
 */
#include "game/tutorial/TextHighlighter.h"

#include "engine/ui/TextLabel.h"

using namespace engine;

ENGINE_DEFINE_TYPE(TextHighlighter, engine::Component)
{
    t.Field<&TextHighlighter::tapText>("tapText");
    t.Field<&TextHighlighter::firstPart>("firstPart");
    t.Field<&TextHighlighter::highlight>("highlight");
    t.Field<&TextHighlighter::secondPart>("secondPart");
    t.Field<&TextHighlighter::textColor>("textColor");
    t.Field<&TextHighlighter::highlightColor>("highlightColor");
    t.Method<&TextHighlighter::DefineText>("DefineText");
}

std::string TextHighlighter::Compose(std::string_view firstPart, std::string_view highlight,
                                     std::string_view secondPart, std::string_view highlightColor)
{
    std::string text;
    // The 18 counts the fixed characters: 8 in " <color=", 1 in ">", 9 in "</color> ". "Hold",
    // "to", "move" in "yellow" give 4 + 2 + 4 + 6 + 18 = 34, the exact final length.
    text.reserve(firstPart.size() + highlight.size() + secondPart.size() + highlightColor.size() + 18);
    text.append(firstPart).append(" <color=").append(highlightColor).append(">");
    text.append(highlight).append("</color> ").append(secondPart);
    return text;
}

void TextHighlighter::DefineText()
{
    TextLabel* label = tapText.Get();
    if (!label)
        return;
    label->color = textColor;
    label->text = Compose(firstPart, highlight, secondPart, highlightColor);
}

void TextHighlighter::OnAfterDeserialize()
{
    // In either style: the label's own may not have been read in yet.
    const std::string text = Compose(firstPart, highlight, secondPart, highlightColor);
    TextLabel::PrepareGlyphs(text, FontStyle::Regular, true);
    TextLabel::PrepareGlyphs(text, FontStyle::Bold, true);
    if (TextLabel* label = tapText.Get())
        label->Reserve(text.size());
}
