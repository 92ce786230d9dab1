/*
 * Lays text out and measures its drawn shape. The measured ink can be smaller than the layout,
 * since spaces and line spacing leave no outlines.
 */
#include "lua_host/gui/fonts/text_layout.h"

namespace orx
{

juce::GlyphArrangement LayOutText(const juce::Font& font, const juce::String& text, float width,
                                  juce::Justification justification)
{
    juce::GlyphArrangement glyphs;
    // The y argument is a baseline, so passing the ascent puts the top of the first line at 0.
    glyphs.addJustifiedText(font, text, 0.0f, font.getAscent(), width, justification);
    return glyphs;
}

juce::Rectangle<float> InkBounds(const juce::GlyphArrangement& glyphs)
{
    juce::Path outlines;
    glyphs.createPath(outlines);
    return outlines.getBounds();
}

} // namespace orx
