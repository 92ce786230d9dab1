#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace orx
{

/** The scroll bars of the editor's scrollable views and of panels with scrolling text: a rounded thumb inset by
    2.5 px, without track, buttons or highlight. Everything else is drawn as LookAndFeel_V4 draws it.

    The thumb colour is, in this order: the value `thumbColourSource` points at (so that its owner can change it),
    the look's own `thumbColour` when not 0, or the scroll bar's own thumbColourId (not inherited from its
    parents). */
class ScrollBarLook : public juce::LookAndFeel_V4
{
public:
    ScrollBarLook() = default;
    ~ScrollBarLook() override = default;

    /** An ARGB colour owned by someone else, read at every paint; it must outlive the look's use. Null: unset. */
    const std::uint32_t* thumbColourSource = nullptr;
    /** The look's own ARGB thumb colour; 0 means unset. */
    std::uint32_t thumbColour = 0;

    /** The thumb colour this look paints on that scroll bar now. */
    juce::Colour ThumbColourFor(const juce::ScrollBar& bar) const;

    /** The thumb rectangle for a bar's area and thumb span, as drawn. */
    static juce::Rectangle<float> ThumbArea(int x, int y, int width, int height, bool isScrollbarVertical,
                                            int thumbStartPosition, int thumbSize) noexcept;

    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;
};

} // namespace orx
