/*
 * Checks where ScrollBarLook places the thumb, which colour it picks and what it paints.
 */
#include "gui/look/scroll_bar_look.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace orx
{
namespace
{

TEST(ScrollBarLook, ThumbIsInsetByTwoAndAHalfPixelsAndNeverNegative)
{
    // Each side loses 2.5 pixels, so a length shrinks by 5: 60 becomes 55 and 10 becomes 5. In the
    // last case 4 - 5 and 3 - 5 would be negative and are held at 0, while the corner is still
    // moved in by 2.5.
    const struct
    {
        bool vertical;
        int x, y, width, height, start, size;
        juce::Rectangle<float> expected;
    } cases[] = {
        {true, 0, 0, 10, 200, 40, 60, {2.5f, 42.5f, 5.0f, 55.0f}},
        {false, 0, 90, 200, 10, 40, 60, {42.5f, 92.5f, 55.0f, 5.0f}},
        {true, 3, 0, 4, 200, 0, 3, {5.5f, 2.5f, 0.0f, 0.0f}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScrollBarLook::ThumbArea(c.x, c.y, c.width, c.height, c.vertical, c.start, c.size), c.expected);
}

TEST(ScrollBarLook, ThumbColourComesFromTheSourceThenTheOwnColourThenTheBar)
{
    juce::ScrollBar bar(true);
    bar.setColour(juce::ScrollBar::thumbColourId, juce::Colour(0xff112233));
    ScrollBarLook look;
    EXPECT_EQ(look.ThumbColourFor(bar), juce::Colour(0xff112233));

    look.thumbColour = 0xff3d78ac;
    EXPECT_EQ(look.ThumbColourFor(bar), juce::Colour(0xff3d78ac));

    std::uint32_t shared = 0xffaabbcc;
    // The look keeps the address, not the value, so the variable has to live as long as the look
    // paints with it.
    look.thumbColourSource = &shared;
    EXPECT_EQ(look.ThumbColourFor(bar), juce::Colour(0xffaabbcc));
    shared = 0xff010203; // read at every paint
    EXPECT_EQ(look.ThumbColourFor(bar), juce::Colour(0xff010203));
}

TEST(ScrollBarLook, DrawsOnlyTheRoundedThumb)
{
    juce::ScrollBar bar(true);
    ScrollBarLook look;
    look.thumbColour = 0xff3d78ac;
    juce::Image image(juce::Image::ARGB, 10, 100, true);
    {
        juce::Graphics g(image);
        // Start 20 and size 40 put the thumb at 22.5 to 57.5 down the bar and 2.5 to 7.5 across
        // it. The last two arguments report the mouse as over the bar and pressed.
        look.drawScrollbar(g, bar, 0, 0, 10, 100, true, 20, 40, true, true);
    }
    EXPECT_EQ(image.getPixelAt(5, 40), juce::Colour(0xff3d78ac));
    // No track outside the thumb, no highlight when the mouse is over it.
    EXPECT_EQ(image.getPixelAt(5, 5).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(5, 90).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(1, 40).getAlpha(), 0);
    // Rounded corners: the thumb's corner pixel is not fully covered.
    EXPECT_LT(image.getPixelAt(2, 22).getAlpha(), 255);
}

} // namespace
} // namespace orx
