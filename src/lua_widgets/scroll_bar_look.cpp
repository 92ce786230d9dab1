/*
 * Paints a scroll bar as a single rounded rectangle, with its place from ThumbArea and its colour
 * from ThumbColour, for both orientations.
 */
#include "lua_widgets/scroll_bar_look.h"

#include <algorithm>

namespace orx
{

namespace
{
constexpr float kThumbInset = 2.5f;
} // namespace

juce::Rectangle<float> ScrollBarLook::ThumbArea(int x, int y, int width, int height, bool isVertical, int thumbStart,
                                                int thumbSize) noexcept
{
    // An extent of 12 leaves 7; an extent of 4 would leave -1 and gives 0.
    const auto inset = [](int extent) { return std::max(0.0f, static_cast<float>(extent) - 2.0f * kThumbInset); };
    // `thumbStart` is already a position in the scroll bar, so the bar's y, or x when horizontal,
    // is not added to it.
    if (isVertical)
        return {static_cast<float>(x) + kThumbInset, static_cast<float>(thumbStart) + kThumbInset, inset(width),
                inset(thumbSize)};
    return {static_cast<float>(thumbStart) + kThumbInset, static_cast<float>(y) + kThumbInset, inset(thumbSize),
            inset(height)};
}

juce::Colour ScrollBarLook::ThumbColour(const juce::ScrollBar& scrollBar) const
{
    // A set pointer wins even when the colour it points at is 0, which is then drawn as
    // transparent; 0 means unset for `thumbColour` alone.
    if (thumbColourSource != nullptr)
        return juce::Colour(*thumbColourSource);
    if (thumbColour != 0)
        return juce::Colour(thumbColour);
    // The false keeps the search from climbing to parent components.
    return scrollBar.findColour(juce::ScrollBar::thumbColourId, false);
}

void ScrollBarLook::drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width, int height,
                                  bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    // The size across the bar, before the inset: a bar 12 wide gets corners of radius 3.
    const float breadth = static_cast<float>(isScrollbarVertical ? width : height);
    g.setColour(ThumbColour(scrollBar));
    g.fillRoundedRectangle(ThumbArea(x, y, width, height, isScrollbarVertical, thumbStartPosition, thumbSize),
                           breadth / 4.0f);
}

} // namespace orx
