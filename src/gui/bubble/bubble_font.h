#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VoltariumGUI
{

/** The font of the value bubble's text, from the product's font folder. */
juce::Font GetBubbleFont();

} // namespace VoltariumGUI
