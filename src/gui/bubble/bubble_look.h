#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace VoltariumGUI
{

/** Draws the value bubble's body: a dark speech bubble with a thin light outline and a short arrow. The framework
    hands its placement (the content rectangle and the arrow tip) only to the look, so the body is drawn here. */
class BubbleLook : public juce::LookAndFeel_V4
{
public:
    static constexpr juce::uint32 kBackgroundColour = 0xff181817;
    static constexpr juce::uint32 kOutlineColour = 0xffd1d1cd;

    void drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& content) override;
};

} // namespace VoltariumGUI
