#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx
{

/** The look of the message boxes and of the built-in file browser: the rack's dark grey body, light grey text
    and blue highlight, in Roboto from the product's font folder (the framework's sans-serif when that folder is
    not set). Make one per window and keep it until the window is gone. */
class DialogLook final : public juce::LookAndFeel_V4
{
public:
    DialogLook();

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
};

/** The dialogs' dark grey body: also what a dialog window shows where its content has not painted. */
juce::Colour DialogBodyColour();

} // namespace orx
