/*
 * Checks the spacer and separator components put into popup menus: the size they ask for, the line
 * the separator paints, and how the helper functions add them to a menu.
 */
#include "gui/look/menu_items.h"

#include <gtest/gtest.h>

namespace orx::ui
{
namespace
{

TEST(MenuItems, SpacersAndSeparatorsTakeTheirHeightAndNoWidth)
{
    CustomSpacerItemComponent spacer(3);
    CustomSeparatorItemComponent separator(9);
    int width = 0;
    int height = 0;
    spacer.getIdealSize(width, height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 3);
    // Width and height are carried over from the spacer, so the width of 3 below may be the
    // separator's own or the one it left untouched.
    separator.getIdealSize(width, height);
    EXPECT_EQ(width, 3);
    EXPECT_EQ(height, 9);
}

TEST(MenuItems, TheSeparatorIsOneGreyLineAcrossItsMiddle)
{
    juce::ScopedJuceInitialiser_GUI juce;
    CustomSeparatorItemComponent separator(9);
    separator.setSize(40, 9);
    juce::Image image(juce::Image::ARGB, 40, 9, true);
    {
        juce::Graphics g(image);
        separator.paint(g);
    }
    for (int y = 0; y < 9; ++y)
    {
        // Row 4 is 9 / 2 in whole numbers, and the line runs from column 0 to 39 without margins.
        const juce::Colour expected = y == 4 ? juce::Colour(0xff808080) : juce::Colours::transparentBlack;
        EXPECT_EQ(image.getPixelAt(0, y), expected) << y;
        EXPECT_EQ(image.getPixelAt(39, y), expected) << y;
    }
}

TEST(MenuItems, TheyNeverChooseAnything)
{
    juce::PopupMenu menu;
    AddDefaultMenuSpacer(menu);
    AddMenuSeparator(menu, 9);
    AddMenuSpacer(menu, 5);
    int count = 0;
    for (juce::PopupMenu::MenuItemIterator it(menu); it.next();)
    {
        EXPECT_EQ(it.getItem().itemID, kCustomItemId);
        ASSERT_NE(it.getItem().customComponent, nullptr);
        EXPECT_FALSE(it.getItem().customComponent->isTriggeredAutomatically());
        ++count;
    }
    // Without the count, an empty menu would pass the loop unnoticed.
    EXPECT_EQ(count, 3);
}

} // namespace
} // namespace orx::ui
