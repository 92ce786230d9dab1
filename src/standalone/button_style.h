#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Look of the standalone program's status-bar button: a flat rectangle without rounding or outline, in the
    program's one font. */
class ButtonStyle : public juce::LookAndFeel_V4
{
public:
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                              bool isHighlighted, bool isDown) override;
    juce::Font getTextButtonFont(juce::TextButton& button, int buttonHeight) override;
};
