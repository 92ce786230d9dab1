/*
 * Draws single menu items and the menu background with ContextMenuLook and checks the pixels and
 * sizes that come out. The fixture sets a known font and known colours, DrawItem renders one row,
 * and InkBounds and MaxAlpha reduce the picture to where something was drawn and how strongly.
 * Starting from a transparent image is what makes those two measures work, since untouched pixels
 * have alpha 0.
 */
#include "gui/look/context_menu_look.h"

#include <gtest/gtest.h>

namespace orx::ui
{
namespace
{

// Items are drawn into a transparent image so that every pixel the look touches shows.
class ContextMenuLookTest : public ::testing::Test
{
protected:
    ContextMenuLookTest()
    {
        look.font = juce::Font(12.0f);
        look.setColour(juce::PopupMenu::textColourId, juce::Colours::white);
        look.setColour(juce::PopupMenu::highlightedTextColourId, juce::Colours::white);
        look.setColour(juce::PopupMenu::highlightedBackgroundColourId, juce::Colour(0xff3d78ac));
        look.setColour(juce::PopupMenu::backgroundColourId, juce::Colour(0xff101010));
    }

    juce::Image DrawItem(int height, const juce::String& text, bool isActive = true, bool isHighlighted = false,
                         bool isSeparator = false)
    {
        // An image needs at least one row, so height 0 still gets one, while the look is handed
        // the true height below. The height-0 case can then check that nothing was painted.
        juce::Image image(juce::Image::ARGB, 200, std::max(height, 1), true);
        juce::Graphics g(image);
        look.drawPopupMenuItem(g, {0, 0, 200, height}, isSeparator, isActive, isHighlighted, false, false, text, {},
                               nullptr, nullptr);
        return image;
    }

    // Smallest box around the pixels with any alpha; an untouched image gives an empty rectangle.
    // As usual for JUCE rectangles, getRight() is one past the last inked column.
    static juce::Rectangle<int> InkBounds(const juce::Image& image)
    {
        juce::Rectangle<int> bounds;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                if (image.getPixelAt(x, y).getAlpha() > 0)
                {
                    // The first inked pixel starts the box, so the initial empty rectangle at the
                    // origin does not take part in the union.
                    bounds = bounds.isEmpty() ? juce::Rectangle<int>(x, y, 1, 1)
                                              : bounds.getUnion(juce::Rectangle<int>(x, y, 1, 1));
                }
            }
        }
        return bounds;
    }

    // Glyph edges are antialiased and vary, but a fully covered pixel keeps the alpha of the text
    // colour, so the maximum measures the opacity the text was drawn with.
    static int MaxAlpha(const juce::Image& image)
    {
        int alpha = 0;
        for (int y = 0; y < image.getHeight(); ++y)
        {
            for (int x = 0; x < image.getWidth(); ++x)
            {
                alpha = std::max(alpha, static_cast<int>(image.getPixelAt(x, y).getAlpha()));
            }
        }
        return alpha;
    }

    // Must stay ahead of the look: members are built in this order and destroyed in reverse, so
    // JUCE is running for the look's whole life.
    juce::ScopedJuceInitialiser_GUI juce;
    ContextMenuLook look;
};

// The light line lies directly under the dark one. For heights from 2 up the dark row is height /
// 2 - 1 in whole numbers: 9 gives 3, 10 gives 4, 2 gives 0. At height 1 the dark line takes row 0
// and no row is left for the light one.
struct SeparatorCase
{
    int height;
    int darkRow;  // -1: none
    int lightRow; // -1: none
};

class SeparatorTest : public ContextMenuLookTest, public ::testing::WithParamInterface<SeparatorCase>
{};

TEST_P(SeparatorTest, DrawsADarkAndALightLineInsideTheItem)
{
    const SeparatorCase c = GetParam();
    const juce::Image image = DrawItem(c.height, {}, true, false, true);
    for (int y = 0; y < image.getHeight(); ++y)
    {
        const juce::Colour expected = y == c.darkRow    ? juce::Colour(0x33000000)
                                      : y == c.lightRow ? juce::Colour(0x66ffffff)
                                                        : juce::Colour(0x00000000);
        EXPECT_EQ(image.getPixelAt(100, y).getARGB(), expected.getARGB()) << "row " << y;
        // The lines leave 5 pixels free at each end.
        EXPECT_EQ(image.getPixelAt(4, y).getAlpha(), 0) << "row " << y;
        // Columns 5 and 194 are the first and last of the line: 200 - 2 x 5 = 190 pixels.
        EXPECT_EQ(image.getPixelAt(5, y).getARGB(), expected.getARGB()) << "row " << y;
        EXPECT_EQ(image.getPixelAt(194, y).getARGB(), expected.getARGB()) << "row " << y;
        EXPECT_EQ(image.getPixelAt(195, y).getAlpha(), 0) << "row " << y;
    }
}

// The height becomes the test's name, and GoogleTest needs unique names within a suite, so a
// height can be listed just once.
INSTANTIATE_TEST_SUITE_P(Heights, SeparatorTest,
                         ::testing::Values(SeparatorCase{9, 3, 4}, SeparatorCase{10, 4, 5}, SeparatorCase{2, 0, 1},
                                           SeparatorCase{1, 0, -1}, SeparatorCase{0, -1, -1}),
                         [](const auto& info) { return "Height" + std::to_string(info.param.height); });

TEST_F(ContextMenuLookTest, TextShrinksOnlyInRowsTooLowForTheFont)
{
    const juce::String text = "MMMMMMMMMM";
    const int widthAt17 = InkBounds(DrawItem(17, text)).getWidth();
    const int widthAt13 = InkBounds(DrawItem(13, text)).getWidth();
    const int widthAt30 = InkBounds(DrawItem(30, text)).getWidth();
    // 17 x 0.769 = 13.1 keeps the 12-pixel font; 13 x 0.769 = 10 shrinks it; a tall row does not enlarge it.
    EXPECT_EQ(widthAt30, widthAt17);
    EXPECT_NEAR(static_cast<double>(widthAt13) / widthAt17, 10.0 / 12.0, 0.03);
    // The text starts after the 18-pixel margin.
    EXPECT_GE(InkBounds(DrawItem(17, text)).getX(), 20);
}

TEST_F(ContextMenuLookTest, DisabledItemsAreDrawnAtThirtyPercent)
{
    EXPECT_EQ(MaxAlpha(DrawItem(17, "Paste", true)), 255);
    // 0.3 x 255 = 76.5, so alphas from 75 to 78 pass.
    EXPECT_NEAR(MaxAlpha(DrawItem(17, "Paste", false)), 0.3 * 255, 2);
}

TEST_F(ContextMenuLookTest, KeysSitDimmerAtTheRightClearOfTheEdge)
{
    juce::Image image(juce::Image::ARGB, 200, 17, true);
    {
        // The inner scope ends the drawing context before the pixels are read.
        juce::Graphics g(image);
        look.drawPopupMenuItem(g, {0, 0, 200, 17}, false, true, false, false, false, {}, "Ctrl+Shift+S", nullptr,
                               nullptr);
    }
    const juce::Rectangle<int> ink = InkBounds(image);
    EXPECT_LE(ink.getRight(), 200 - 2 - 8);
    // The keys end at 200 - 2 - 8 = 190. The last glyph may carry a little blank space of its own,
    // hence the two pixels of slack.
    EXPECT_GE(ink.getRight(), 200 - 2 - 8 - 2);
    EXPECT_GT(ink.getX(), 100) << "the keys stand at the right";
    EXPECT_NEAR(MaxAlpha(image), 0.65 * 255, 2);
}

TEST_F(ContextMenuLookTest, HighlightFillsTheRowInsideTwoPixelMargins)
{
    const juce::Image image = DrawItem(17, "", true, true);
    EXPECT_EQ(image.getPixelAt(1, 8).getAlpha(), 0);
    EXPECT_EQ(image.getPixelAt(2, 8), juce::Colour(0xff3d78ac));
    // Row 16 is the last of the 17, so the fill reaches the bottom of the row: the margins are at
    // the sides.
    EXPECT_EQ(image.getPixelAt(197, 16), juce::Colour(0xff3d78ac));
    EXPECT_EQ(image.getPixelAt(198, 8).getAlpha(), 0);
}

TEST_F(ContextMenuLookTest, BackgroundIsAFramedBodyInTheWindowColour)
{
    // Differs from the window colour 0xff101010 set in the fixture, so the corner and the body can
    // be told apart.
    look.backgroundColour = juce::Colour(0xff3b3d3e);
    juce::Image image(juce::Image::ARGB, 120, 80, true);
    {
        juce::Graphics g(image);
        look.drawPopupMenuBackground(g, 120, 80);
    }
    EXPECT_EQ(image.getPixelAt(0, 0), juce::Colour(0xff101010));
    EXPECT_EQ(image.getPixelAt(60, 40), juce::Colour(0xff3b3d3e));
    // The grey frame runs along the body's edge, one pixel in from the window's, and is lighter than both.
    for (const juce::Point<int> edge : {juce::Point<int>(60, 1), juce::Point<int>(1, 40), juce::Point<int>(60, 78)})
    {
        // The body's red is 0x3b and the window's 0x10, so a value above 0x50 can come from
        // neither.
        EXPECT_GT(image.getPixelAt(edge.x, edge.y).getRed(), 0x50) << edge.toString();
    }
}

TEST_F(ContextMenuLookTest, ItemsAre17PixelsHighAndNoNarrowerThanTheMinimum)
{
    int width = 0, height = 0;
    look.getIdealPopupMenuItemSize("Delete", false, 0, width, height);
    EXPECT_EQ(height, 17);
    const int naturalWidth = width;

    look.minimumItemWidth = 300;
    look.getIdealPopupMenuItemSize("Delete", false, 0, width, height);
    EXPECT_EQ(width, 300);
    look.getIdealPopupMenuItemSize("", true, 0, width, height);
    EXPECT_EQ(width, 300);
    EXPECT_EQ(height, 10); // separators keep the framework's height

    // The minimum is a floor, not a fixed width: one pixel below the natural width it has no
    // effect.
    look.minimumItemWidth = naturalWidth - 1;
    look.getIdealPopupMenuItemSize("Delete", false, 0, width, height);
    EXPECT_EQ(width, naturalWidth);
}

TEST_F(ContextMenuLookTest, DropShadowFollowsItsSetting)
{
    EXPECT_EQ(look.getMenuWindowFlags(), 256);
    look.hasShadow = false;
    EXPECT_EQ(look.getMenuWindowFlags(), 0);
}

} // namespace
} // namespace orx::ui
