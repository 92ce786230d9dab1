#pragma once

#include <cstdint>

#include <juce_gui_basics/juce_gui_basics.h>

namespace orx
{

/** Scroll bars drawn as a bare rounded thumb: no track, no buttons, no highlight on hover or press.

    The thumb colour comes from the first of: the colour `thumbColourSource` points at (read at every paint, so its
    owner can change it), the look's own `thumbColour` when not 0, else the scroll bar's own
    `juce::ScrollBar::thumbColourId`. Everything else is drawn as `juce::LookAndFeel_V4` draws it. */
class ScrollBarLook : public juce::LookAndFeel_V4
{
public:
    ScrollBarLook() = default;
    ~ScrollBarLook() override = default;

    /** An ARGB colour owned by someone else, or null. */
    const std::uint32_t* thumbColourSource = nullptr;
    /** ARGB; 0 means unset. */
    std::uint32_t thumbColour = 0;

    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& scrollBar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;

    /** The thumb's rectangle inside a bar: inset by 2.5 pixels on every side, never of negative size. */
    static juce::Rectangle<float> ThumbArea(int x, int y, int width, int height, bool isVertical, int thumbStart,
                                            int thumbSize) noexcept;

private:
    juce::Colour ThumbColour(const juce::ScrollBar& scrollBar) const;
};

} // namespace orx
