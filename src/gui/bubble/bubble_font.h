#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VoltariumGUI
{

/** The font of the value bubble's text: the product's bold face at 10 points. */
juce::Font GetBubbleFont();

} // namespace VoltariumGUI
