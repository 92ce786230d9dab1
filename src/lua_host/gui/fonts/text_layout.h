#pragma once

#include <juce_graphics/juce_graphics.h>

namespace orx
{

/** The text laid out in the font as the scripts measure it: first baseline at the font's ascent, x from 0, lines
    broken to fit the width, each line placed by the horizontal justification, top-aligned. */
juce::GlyphArrangement LayOutText(const juce::Font& font, const juce::String& text, float width,
                                  juce::Justification justification);

/** The bounding box of the glyph outlines (ink), empty when there is no ink. */
juce::Rectangle<float> InkBounds(const juce::GlyphArrangement& glyphs);

} // namespace orx
