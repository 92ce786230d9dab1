#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>

namespace orx
{

/** The scroll bars of the editor's scrollable views and of panels with scrolling text: a rounded thumb inset by
    2.5 px, without track, buttons or highlight. Everything else is drawn as LookAndFeel_V4 draws it.

    The thumb colour is, in this order: the value `SetThumbColourSource` points at (read at every paint), the
    look's own colour when not 0, or the scroll bar's own thumbColourId (not inherited from its parents). */
class ScrollBarLook : public juce::LookAndFeel_V4
{
public:
    ScrollBarLook() = default;
    ~ScrollBarLook() override = default;

    /** A 32-bit ARGB value owned by someone else, which must outlive the look's use; null unsets it. */
    void SetThumbColourSource(const std::uint32_t* argb) noexcept { _thumbColourSource = argb; }
    /** The look's own ARGB thumb colour; 0 unsets it. */
    void SetThumbColour(std::uint32_t argb) noexcept { _thumbColour = argb; }

    /** The thumb colour this look paints on that scroll bar now. */
    juce::Colour ThumbColourFor(const juce::ScrollBar& bar) const;

    /** The thumb rectangle for a bar's area and thumb span, as drawn. */
    static juce::Rectangle<float> ThumbArea(int x, int y, int width, int height, bool isScrollbarVertical,
                                            int thumbStartPosition, int thumbSize);

    void drawScrollbar(juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height,
                       bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                       bool isMouseDown) override;

private:
    const std::uint32_t* _thumbColourSource = nullptr;
    std::uint32_t _thumbColour = 0;
};

} // namespace orx
