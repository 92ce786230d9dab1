#include "gui/bubble/bubble_font.h"

namespace VoltariumGUI
{

juce::Font GetBubbleFont()
{
    return juce::Font("Roboto", 10.0f, juce::Font::bold);
}

} // namespace VoltariumGUI
