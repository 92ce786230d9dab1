/*
 * Fills in the inherited menu settings and colour ids once, at construction; the base class does
 * all the drawing from them.
 */
#include "gui/look/voltarium_menu_look.h"

#include "resources/data_files/font_factory.h"

namespace VoltariumGUI
{

namespace
{

const juce::Colour kBody{0xff3b3d3e};
const juce::Colour kText{0xffdfdfdf};
const juce::Colour kHighlight{0xff3d78ac};

} // namespace

VoltariumMenuLook::VoltariumMenuLook()
{
    font = *FontFactory::GetFont("Roboto-Droid-Medium.ttf", 12.0f, juce::Font::plain);
    backgroundColour = kBody;
    setColour(juce::PopupMenu::textColourId, kText);
    // This matches the body, so the corners outside the curved frame do not stand out.
    setColour(juce::PopupMenu::backgroundColourId, kBody);
    setColour(juce::PopupMenu::highlightedTextColourId, kText);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, kHighlight);
}

} // namespace VoltariumGUI
