/*
 * Asks the factory again on each call and returns its own copy of the font.
 */
#include "gui/bubble/bubble_font.h"

#include "gui/bubble/value_bubble.h"
#include "resources/data_files/font_factory.h"

namespace VoltariumGUI
{

juce::Font GetBubbleFont()
{
    return *FontFactory::GetFont(ValueBubble::kFontFile, ValueBubble::kFontHeight, 0);
}

} // namespace VoltariumGUI
