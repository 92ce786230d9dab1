/*
 * Paints a button as one filled rectangle whose shade alone shows focus, disabling, hovering and
 * pressing, and sets its text in the standalone font whatever the button's height.
 */
#include "standalone/button_style.h"

#include "standalone/setup_fonts.h"

#include <algorithm>

void ButtonStyle::drawButtonBackground(juce::Graphics& g, juce::Button& button, const juce::Colour& backgroundColour,
                                       bool isHighlighted, bool isDown)
{
    juce::Colour colour = backgroundColour.withMultipliedSaturation(button.hasKeyboardFocus(true) ? 1.3f : 0.9f)
                              .withMultipliedAlpha(button.isEnabled() ? 1.0f : 0.5f);
    if (isDown || isHighlighted)
        colour = colour.contrasting(isDown ? 0.2f : 0.05f);
    g.setColour(colour);
    // Half a pixel is left free on each side; the lower bound of zero keeps an empty button from
    // giving a negative size.
    g.fillRect(0.5f, 0.5f, std::max(0.0f, static_cast<float>(button.getWidth()) - 1.0f),
               std::max(0.0f, static_cast<float>(button.getHeight()) - 1.0f));
}

juce::Font ButtonStyle::getTextButtonFont(juce::TextButton&, int)
{
    return orx::standaloneFont();
}
