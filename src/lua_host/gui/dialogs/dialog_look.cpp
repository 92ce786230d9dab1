/*
 * Gives the dialogs one dark palette and their fonts by overriding the framework's look. The
 * constructor feeds the palette to the colour scheme and then to single colour ids. The font
 * methods share one helper, which falls back to the framework's sans-serif while no font folder is
 * set.
 */
#include "lua_host/gui/dialogs/dialog_look.h"

#include "resources/data_files/font_factory.h"

namespace orx
{
namespace
{

const juce::Colour kBody{0xff3b3d3e};
const juce::Colour kField{0xff2a2c2d};
const juce::Colour kOutline{0xff5c5f61};
const juce::Colour kText{0xffdfdfdf};
const juce::Colour kHighlight{0xff3d78ac};

juce::Font Roboto(const char* file, float height)
{
    // Before the scripts have named the font folder (a program that could not start), nothing is searched for.
    if (!FontFactory::HasFontPath())
        return juce::Font(juce::Font::getDefaultSansSerifFontName(), height, juce::Font::plain);
    return *FontFactory::GetFont(file, height, juce::Font::plain);
}

} // namespace

juce::Colour DialogBodyColour()
{
    return kBody;
}

// The scheme takes its colours by position: window, widget and menu background, outline, default
// text, default fill, highlighted text, highlighted fill, menu text.
DialogLook::DialogLook(Frame frame)
    : juce::LookAndFeel_V4(juce::LookAndFeel_V4::ColourScheme(kBody, kField, kBody, kOutline, kText, kHighlight,
                                                              juce::Colours::white, kHighlight, kText)),
      frame_(frame)
{
    setColour(juce::AlertWindow::backgroundColourId, kBody);
    setColour(juce::AlertWindow::textColourId, kText);
    setColour(juce::AlertWindow::outlineColourId, kOutline);
    setColour(juce::TextButton::buttonColourId, kField);
    setColour(juce::TextButton::textColourOffId, kText);
}

int DialogLook::getAlertBoxWindowFlags()
{
    // The frame flags are added to the framework's own, so a framed box keeps those too.
    const int flags = juce::LookAndFeel_V4::getAlertBoxWindowFlags();
    return frame_ == Frame::native
               ? flags | juce::ComponentPeer::windowHasTitleBar | juce::ComponentPeer::windowHasCloseButton
               : flags;
}

juce::Font DialogLook::getAlertWindowTitleFont()
{
    return Roboto("Roboto-Droid-Medium.ttf", 17.0f);
}

juce::Font DialogLook::getAlertWindowMessageFont()
{
    return Roboto("Roboto-Droid-Regular.ttf", 15.0f);
}

juce::Font DialogLook::getAlertWindowFont()
{
    return Roboto("Roboto-Droid-Regular.ttf", 13.0f);
}

juce::Font DialogLook::getTextButtonFont(juce::TextButton&, int buttonHeight)
{
    // The text takes 60% of the button's height, capped at 15: height 20 gives 12, and from 25 up
    // it stays 15.
    return Roboto("Roboto-Droid-Medium.ttf", std::min(15.0f, static_cast<float>(buttonHeight) * 0.6f));
}

void DialogLook::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& background,
                                      bool highlighted, bool down)
{
    juce::LookAndFeel_V4::drawButtonBackground(g, button, background, highlighted, down);
    if (!button.hasKeyboardFocus(false))
        return;
    g.setColour(kHighlight);
    g.drawRoundedRectangle(button.getLocalBounds().toFloat().reduced(1.0f), 5.5f, 2.0f);
}

} // namespace orx
