/*
 * Lays the label's text out afresh for each measurement and each paint through one shared helper,
 * so the height given for a width fits the lines drawn at that width.
 */
#include "standalone/setup_notice.h"

#include <cmath>

namespace orx
{

SetupNotice::SetupNotice()
{
    setJustificationType(juce::Justification::topLeft);
    setInterceptsMouseClicks(false, false);
}

juce::TextLayout SetupNotice::layoutFor(float width) const
{
    juce::AttributedString text;
    text.setWordWrap(juce::AttributedString::byWord);
    text.setJustification(juce::Justification::topLeft);
    text.append(getText(), getFont(), findColour(textColourId));
    juce::TextLayout layout;
    layout.createLayout(text, width);
    return layout;
}

int SetupNotice::getHeightForWidth(int width) const
{
    // An empty notice takes no room, not even the descender margin.
    if (getText().isEmpty())
        return 0;
    // Some faces draw their descenders a little below the measure the layout goes by.
    constexpr int kDescenderRoom = 3;
    // Rounded up before the margin: a layout 30.2 high gives 31 + 3 = 34.
    return static_cast<int>(std::ceil(layoutFor(static_cast<float>(width)).getHeight())) + kDescenderRoom;
}

void SetupNotice::paint(juce::Graphics& g)
{
    layoutFor(static_cast<float>(getWidth())).draw(g, getLocalBounds().toFloat());
}

} // namespace orx
