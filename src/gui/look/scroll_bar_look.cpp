/*
 * Paints a scroll bar as a single rounded thumb. The colour and the rectangle are worked out at
 * each paint and nothing is cached, so a changed colour shows at the next repaint.
 */
#include "gui/look/scroll_bar_look.h"

#include <algorithm>

namespace orx
{

namespace
{

constexpr float kThumbInset = 2.5f;

} // namespace

juce::Colour ScrollBarLook::ThumbColourFor(const juce::ScrollBar& bar) const
{
    // A set pointer wins even when it points at 0, which gives a fully transparent thumb; 0 means
    // unset only for the look's own colour.
    if (thumbColourSource != nullptr)
        return juce::Colour(*thumbColourSource);
    if (thumbColour != 0)
        return juce::Colour(thumbColour);
    return bar.findColour(juce::ScrollBar::thumbColourId, false);
}

juce::Rectangle<float> ScrollBarLook::ThumbArea(int x, int y, int width, int height, bool isScrollbarVertical,
                                                int thumbStartPosition, int thumbSize) noexcept
{
    // The inset is taken off at both ends, and a thumb shorter than 5 pixels gets length 0, not a
    // negative one. A vertical bar 10 wide at x = 0 with a thumb of 40 at 20 gives x 2.5, y 22.5,
    // width 5 and height 35.
    const auto inset = [](int length) { return std::max(0.0f, static_cast<float>(length) - 2.0f * kThumbInset); };
    if (isScrollbarVertical)
        return {static_cast<float>(x) + kThumbInset, static_cast<float>(thumbStartPosition) + kThumbInset, inset(width),
                inset(thumbSize)};
    return {static_cast<float>(thumbStartPosition) + kThumbInset, static_cast<float>(y) + kThumbInset, inset(thumbSize),
            inset(height)};
}

void ScrollBarLook::drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                                  bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool /*isMouseOver*/,
                                  bool /*isMouseDown*/)
{
    const float breadth = static_cast<float>(isScrollbarVertical ? width : height);
    g.setColour(ThumbColourFor(bar));
    // The radius comes from the full breadth, not the inset one: 10 gives 2.5, half of the 5-pixel
    // thumb, so its ends are fully round.
    g.fillRoundedRectangle(ThumbArea(x, y, width, height, isScrollbarVertical, thumbStartPosition, thumbSize),
                           0.25f * breadth);
}

} // namespace orx
