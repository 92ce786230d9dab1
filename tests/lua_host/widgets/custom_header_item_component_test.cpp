/*
 * Checks a popup menu's header item in two ways: the size it asks for, measured against an
 * ordinary item of the same look, and the pixels it paints into a blank image.
 */
#include "lua_widgets/custom_header_item_component.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include "gui/look/context_menu_look.h"

namespace orx::ui
{
namespace
{

TEST(CustomHeaderItemComponent, IsAQuarterWiderThanAnItemAndSeventeenPixelsHigh)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ContextMenuLook look;
    look.font = juce::Font(30.0f);
    CustomHeaderItemComponent header("Oscillators");
    header.setLookAndFeel(&look);
    int itemWidth = 0;
    int itemHeight = 0;
    look.getIdealPopupMenuItemSize("Oscillators", false, -1, itemWidth, itemHeight);
    int width = 0;
    int height = 0;
    header.getIdealSize(width, height);
    EXPECT_EQ(width, itemWidth + itemWidth / 4);
    // Fixed, however large the look's font is; 30 here would need more.
    EXPECT_EQ(height, 17);
    header.setLookAndFeel(nullptr);
}

TEST(CustomHeaderItemComponent, DrawsItsTextInTheHeaderColourWithinTheItem)
{
    juce::ScopedJuceInitialiser_GUI juce;
    ContextMenuLook look;
    look.font = juce::Font(30.0f); // shrunk to fit the item
    look.setColour(juce::PopupMenu::headerTextColourId, juce::Colour(0xffaaaaaa));
    // Twenty wide letters at size 30 cannot fit the 104 pixels between the margins (120 - 6 - 10),
    // so the text has to be squeezed.
    CustomHeaderItemComponent header("MMMMMMMMMMMMMMMMMMMM");
    header.setLookAndFeel(&look);
    header.setSize(120, 17);
    juce::Image image(juce::Image::ARGB, 120, 17, true);
    {
        juce::Graphics g(image);
        header.paint(g);
    }
    header.setLookAndFeel(nullptr);

    int inked = 0;
    for (int y = 0; y < 17; ++y)
    {
        for (int x = 0; x < 120; ++x)
        {
            const juce::Colour pixel = image.getPixelAt(x, y);
            if (pixel.getAlpha() == 0)
                continue;
            ++inked;
            // Smoothed glyph edges are partly transparent and may not keep the exact colour, so
            // only opaque pixels are compared.
            if (pixel.getAlpha() == 0xff)
            {
                EXPECT_EQ(pixel, juce::Colour(0xffaaaaaa)) << x << ", " << y;
            }
            // Left margin 6, right margin 10.
            EXPECT_GE(x, 6);
            EXPECT_LT(x, 110);
        }
    }
    // Without this, a header that drew nothing would pass the loop.
    EXPECT_GT(inked, 50);
}

} // namespace
} // namespace orx::ui
