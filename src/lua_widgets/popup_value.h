#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "lua_widgets/popup_style.h"

namespace orx::ui
{

/** A speech bubble whose arrow points left at the middle of its left edge, showing one line of text centred in the body
    (cut with an ellipsis when too long). `style.width` × kBubbleHeight unscaled pixels. */
class PopupValue : public juce::Component
{
public:
    explicit PopupValue(const PopupStyle& style);
    ~PopupValue() override = default;

    void SetText(const juce::String& newText);
    const juce::String& GetText() const noexcept { return text; }

    void paint(juce::Graphics& g) override;

private:
    juce::Path bubble;
    juce::String text;
    juce::Colour backgroundColour;
    juce::Colour borderColour;
    juce::Colour textColour;
    float borderWidth;
    // A copy: the script's font value may be collected while the bubble shows.
    juce::Font font;
    int width;
};

/** Outline shared by both popups: the body (8, 1, w − 9, h − 2) with 5-pixel corners and an arrow from the middle of
    its left edge to (0, h / 2). */
juce::Path MakePopupBubble(float width, float height);

} // namespace orx::ui
