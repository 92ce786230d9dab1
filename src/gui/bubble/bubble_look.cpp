/*
 * Draws the bubble as a single path, filled first and then stroked, so the outline stays visible
 * on top of the fill.
 */
#include "gui/bubble/bubble_look.h"

#include <algorithm>

namespace VoltariumGUI
{

void BubbleLook::drawBubble(juce::Graphics& g, juce::BubbleComponent& /*bubble*/, const juce::Point<float>& tip,
                            const juce::Rectangle<float>& content)
{
    // Half-pixel inset so the one-pixel outline lands on whole pixels.
    const juce::Rectangle<float> body(content.getX() + 0.5f, content.getY() + 0.5f,
                                      std::max(content.getWidth() - 1.0f, 0.0f),
                                      std::max(content.getHeight() - 1.0f, 0.0f));
    // The tip counts as a one-point square, so this area covers the body and the end of the arrow.
    const juce::Rectangle<float> area = content.getUnion(juce::Rectangle<float>(tip.x, tip.y, 1.0f, 1.0f));
    // A 60 x 28 body gives min(15, 12, 5.6) = 5.6, so a flat bubble gets a slim arrow.
    const float arrowBase = std::min({15.0f, 0.2f * body.getWidth(), 0.2f * body.getHeight()});

    juce::Path outline;
    outline.addBubble(body, area, tip, 1.5f, arrowBase);
    g.setColour(juce::Colour(kBackgroundColour));
    g.fillPath(outline);
    g.setColour(juce::Colour(kOutlineColour));
    g.strokePath(outline, juce::PathStrokeType(1.0f));
}

} // namespace VoltariumGUI
