#pragma once

#include <juce_graphics/juce_graphics.h>

namespace VoltariumGUI
{

/** The look of a text display. */
struct TextStyle
{
    juce::uint32 textColour = 0xff000000;
    juce::uint32 backgroundColour = 0;
    const char* fontName = "RobotoDroidBold.ttf"; // a file of the font folder
    float fontHeight = 10.5f;
    int fontStyleFlags = 0; // juce::Font's style flags, passed with the name
    int width = 0;
    int height = 12;
    int justification = juce::Justification::centred;
};

/** The style text displays start from; the caller sets the width. */
TextStyle MakeDefaultTextStyle();

} // namespace VoltariumGUI
