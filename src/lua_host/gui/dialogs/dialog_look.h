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
    /** Whether a message box is a window of its own that a window manager frames, with a title bar and a close
        button, as the program's main window is: a box that belongs to no other window needs that to be moved. */
    enum class Frame
    {
        none,
        native
    };

    explicit DialogLook(Frame frame = Frame::none);

    int getAlertBoxWindowFlags() override;
    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;
    juce::Font getTextButtonFont(juce::TextButton&, int buttonHeight) override;
    /** The framework's button, ringed in the highlight while it has the keyboard focus: Return and Space press
        that button, so the user sees which one they would press. */
    void drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background, bool highlighted,
                              bool down) override;

private:
    Frame frame_;
};

/** The dialogs' dark grey body: also what a dialog window shows where its content has not painted. */
juce::Colour DialogBodyColour();

} // namespace orx
