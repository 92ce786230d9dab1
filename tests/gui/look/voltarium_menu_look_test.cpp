/*
 * Checks the preset values of VoltariumMenuLook and draws a complete menu with it. The fixture
 * first puts a font file into a temporary folder and points FontFactory at it; the look is built
 * afterwards in each test, when the font can be found. DrawMenu then measures and paints the
 * entries as a menu window would, and the result is saved as a picture and probed at two points.
 */
#include "gui/look/voltarium_menu_look.h"

#include "resources/data_files/font_factory.h"
#include "support/screenshot.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

namespace VoltariumGUI
{
namespace
{

const char* const kRobotoMedium = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf";

// The rack's font folder, made the way the product lays it out.
class VoltariumMenuLookTest : public ::testing::Test
{
protected:
    // A failed copy ends SetUp with a fatal failure, and GoogleTest then skips the test body. A
    // look held as a fixture member would be built before this runs, and so before the font path
    // is set.
    void SetUp() override
    {
        ASSERT_TRUE(juce::File(kRobotoMedium).copyFileTo(fonts.Root().getChildFile("Roboto-Droid-Medium.ttf")))
            << "needs the Debian package fonts-roboto-unhinted";
        FontFactory::SetFontPath(fonts.Path());
    }

    juce::ScopedJuceInitialiser_GUI juce;
    kx4::testing::TempDataFolder fonts;
};

TEST_F(VoltariumMenuLookTest, IsTheRacksDarkPreset)
{
    const VoltariumMenuLook look;
    // This is the family name, not the name of the file.
    EXPECT_EQ(look.font.getTypefaceName(), "Roboto");
    EXPECT_NEAR(look.font.getHeightInPoints(), 12.0f, 1e-4f);
    EXPECT_EQ(look.backgroundColour, juce::Colour(0xff3b3d3e));
    EXPECT_EQ(look.findColour(juce::PopupMenu::textColourId), juce::Colour(0xffdfdfdf));
    EXPECT_EQ(look.findColour(juce::PopupMenu::backgroundColourId), juce::Colour(0xff3b3d3e));
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedTextColourId), juce::Colour(0xffdfdfdf));
    EXPECT_EQ(look.findColour(juce::PopupMenu::highlightedBackgroundColourId), juce::Colour(0xff3d78ac));
    EXPECT_TRUE(look.hasShadow);
    EXPECT_EQ(look.minimumItemWidth, 0);
}

// Entries are written as positional lists, so the order of the fields matters. The flags follow
// the order of drawPopupMenuItem's arguments.
struct MenuEntry
{
    const char* text;
    const char* shortcut;
    bool separator = false;
    bool active = true;
    bool highlighted = false;
    bool ticked = false;
    bool subMenu = false;
};

/** Draws a whole menu the way the framework lays one out: items stacked inside a 2-pixel border, as wide as the
    widest item. */
juce::Image DrawMenu(VoltariumMenuLook& look, const std::vector<MenuEntry>& entries, float scale)
{
    constexpr int kBorder = 2;
    int width = 0, height = 0;
    std::vector<int> heights;
    // Measuring needs its own pass: the rows share the width of the widest entry, which is known
    // once the last one has been asked.
    for (const MenuEntry& entry : entries)
    {
        int itemWidth = 0, itemHeight = 0;
        look.getIdealPopupMenuItemSize(entry.text, entry.separator, 0, itemWidth, itemHeight);
        width = std::max(width, itemWidth);
        heights.push_back(itemHeight);
        height += itemHeight;
    }
    const int windowWidth = width + 2 * kBorder;
    const int windowHeight = height + 2 * kBorder;

    // The menu floats over a strip of the rack's colour so that its frame shows.
    constexpr int kMargin = 12;
    juce::Image image(juce::Image::ARGB, juce::roundToInt((windowWidth + 2 * kMargin) * scale),
                      juce::roundToInt((windowHeight + 2 * kMargin) * scale), true);
    juce::Graphics g(image);
    // Scaling comes before the origin is moved, so the margin and everything after it count in
    // menu units: at scale 2 the 12-unit margin covers 24 pixels.
    g.addTransform(juce::AffineTransform::scale(scale));
    g.fillAll(juce::Colour(0xff5b5e60));
    g.setOrigin(kMargin, kMargin);
    look.drawPopupMenuBackground(g, windowWidth, windowHeight);
    int y = kBorder;
    for (std::size_t i = 0; i < entries.size(); ++i)
    {
        const MenuEntry& entry = entries[i];
        look.drawPopupMenuItem(g, {kBorder, y, width, heights[i]}, entry.separator, entry.active, entry.highlighted,
                               entry.ticked, entry.subMenu, entry.text, entry.shortcut, nullptr, nullptr);
        y += heights[i];
    }
    return image;
}

TEST_F(VoltariumMenuLookTest, DrawsAPanelMenu)
{
    VoltariumMenuLook look;
    const std::vector<MenuEntry> entries{
        {"Duplicate Module", "Ctrl+D"},
        {"Delete Module", "Del", false, true, true},
        {"", "", true},
        {"Snap to Grid", "", false, true, false, true},
        {"Show Cables", "", false, true, false, true},
        {"Cable Colour", "", false, true, false, false, true},
        {"", "", true},
        {"Paste Settings", "Ctrl+V", false, false},
        {"Open Help Page", ""},
    };
    const juce::Image menu = DrawMenu(look, entries, 2.0f);

    // The ticks, the sub-menu arrow, the shortcuts and the disabled row are left to this picture;
    // the checks below look at two background pixels.
    kx4::testing::SaveScreenshot(menu, "voltarium_menu_look.png");

    // The highlighted row is the rack's blue; a plain row's body is the dark grey.
    const int row = 2 + 17 + 8; // the middle of the second item, in menu units
    // Six units in lies right of the highlight's side margin and left of the text, so no glyph can
    // cover it. Adding the 12-unit margin and doubling gives pixel (36, 78).
    EXPECT_EQ(menu.getPixelAt((12 + 6) * 2, (12 + row) * 2), juce::Colour(0xff3d78ac));
    EXPECT_EQ(menu.getPixelAt((12 + 6) * 2, (12 + row - 17) * 2), juce::Colour(0xff3b3d3e));
}

} // namespace
} // namespace VoltariumGUI
