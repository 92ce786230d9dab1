/*
 * Renders draw lists onto bitmaps through Lua and judges the resulting pixels. Each chunk returns
 * its bitmap, which is copied out of Lua so that it can be examined after the stack is cleared.
 * Supersampled circles are measured against one drawn directly at scale 1, while the blurred and
 * the plain render are checked at single pixels chosen inside, outside and at the edge of the
 * shape. The circles are also written to a PNG for viewing, which no assertion depends on.
 */
#include "lua_host/gui/values/lua_bitmap_value.h"
#include "platform_gui_fixture.h"

#include <string>

namespace kx4::testing
{
namespace
{

class BitmapRenders : public PlatformGUIFixture
{
protected:
    BitmapRenders() { MakeComponent(300, 200); }

    /** A copy of the bitmap the chunk returns. */
    juce::Image Returned(const std::string& code)
    {
        EXPECT_EQ(luaL_dostring(L, code.c_str()), 0) << lua_tostring(L, -1);
        const juce::Image* image = orx::TestBitmapValue(L, -1);
        juce::Image copy = image != nullptr ? image->createCopy() : juce::Image();
        // Clearing the stack drops what may be the last reference to the bitmap, so the copy has
        // to be made first. It also removes the error message a failed chunk leaves behind.
        lua_settop(L, 0);
        return copy;
    }
};

/** Draws a filled circle of the given diameter into a new bitmap of `size` pixels, the list drawn at 1 / scale. */
std::string CircleRender(int size, double scale, const char* filter)
{
    // Coordinates grow as the scale shrinks, so the circle ends up in the same place at any scale.
    // For size 48 and scale 0.25, k is 4: the corner 7.2 is written as 28.8 and the diameter 33.6
    // as 134.4.
    const double k = 1.0 / scale;
    const double d = size * 0.7;
    const double x = size * 0.15;
    return "local b = platformGUI.createBitmap(" + std::to_string(size) + ", " + std::to_string(size) +
           ", 'rgba')\n"
           "platformGUI.renderGCOnBitmap({n = 11, 270, " +
           std::to_string(x * k) + ", " + std::to_string(x * k) + ", " + std::to_string(d * k) + ", " +
           std::to_string(d * k) + ", 40, 160, 255, 255, 0, 6.2831853}, b, " + std::to_string(scale) + ", '" + filter +
           "')\nreturn b";
}

TEST_F(BitmapRenders, SupersampledRendersMatchADirectRender)
{
    const auto render = [this](double scale, const char* filter) { return Returned(CircleRender(48, scale, filter)); };
    const juce::Image direct = render(1.0, "lanczos4");
    ASSERT_EQ(direct.getPixelAt(24, 24), juce::Colour(0xff28a0ff));

    // Seven columns: the direct render and one for each of the six cases below. A case added there
    // needs a wider sheet.
    juce::Image sheet(juce::Image::ARGB, 48 * 7, 48, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colours::white);
    g.drawImageAt(direct, 0, 0);
    int column = 1;
    struct Case
    {
        double scale;
        const char* filter;
        int tolerance;
    };
    // At scale 2 the temporary image is only 24 pixels a side and is enlarged to 48, so its edge
    // is much coarser; hence 110 where the reduced renders are held to 40.
    for (const Case& c : {Case{0.5, "", 40}, Case{0.25, "", 40}, Case{1.0 / 3.0, "lanczos4", 40},
                          Case{1.0 / 3.0, "mitchell", 40}, Case{0.2, "box", 40}, Case{2.0, "catmullrom", 110}})
    {
        const juce::Image supersampled = render(c.scale, c.filter);
        g.drawImageAt(supersampled, 48 * column++, 0);
        int worst = 0;
        for (int y = 0; y < 48; ++y)
        {
            for (int x = 0; x < 48; ++x)
            {
                worst = std::max(worst, std::abs(int(supersampled.getPixelAt(x, y).getAlpha()) -
                                                 int(direct.getPixelAt(x, y).getAlpha())));
            }
        }
        EXPECT_LE(worst, c.tolerance) << c.scale << " " << c.filter;
        const juce::Colour centre = supersampled.getPixelAt(24, 24);
        EXPECT_NEAR(centre.getRed(), 0x28, 2) << c.scale;
        EXPECT_NEAR(centre.getGreen(), 0xa0, 2) << c.scale;
        EXPECT_EQ(centre.getAlpha(), 255) << c.scale;
        // (1, 1) lies about 32 pixels from the centre, far outside the radius of 16.8, so no
        // filter may spread colour that far.
        EXPECT_EQ(supersampled.getPixelAt(1, 1).getAlpha(), 0) << c.scale;
    }

    const juce::File folder = juce::File(VOLTARIUM_SCREENSHOT_DIR).getChildFile("bitmaps");
    folder.createDirectory();
    juce::FileOutputStream out(folder.getChildFile("supersampled-circles.png"));
    // JUCE opens an existing file for writing at its end. Without the rewind and the truncation a
    // second run would append to the old picture.
    out.setPosition(0);
    out.truncate();
    // Low quality resampling picks the nearest pixel, so the threefold enlargement keeps hard
    // pixel edges to look at.
    juce::PNGImageFormat().writeImageToStream(
        sheet.rescaled(sheet.getWidth() * 3, sheet.getHeight() * 3, juce::Graphics::lowResamplingQuality), out);
}

TEST_F(BitmapRenders, BlurredRenderSoftensEdgesAndReplacesTheBitmap)
{
    const juce::Image blurred =
        Returned("local b = platformGUI.createBitmap(40, 40, 'rgba', string.rep('\\255', 40 * 40 * 4))\n"
                 "platformGUI.renderGCOnBluredBitmap({n = 9, 250, 10, 10, 20, 20, 255, 255, 255, 255}, b)\n"
                 "return b");
    EXPECT_EQ(blurred.getPixelAt(20, 20).getAlpha(), 255);
    // The square covers 10 to 30. Two pixels outside its left edge there must be some colour, and
    // just inside, at 10, the alpha must have dropped below full.
    EXPECT_GT(blurred.getPixelAt(8, 20).getAlpha(), 0);
    EXPECT_LT(blurred.getPixelAt(10, 20).getAlpha(), 255);
    EXPECT_EQ(blurred.getPixelAt(2, 2).getAlpha(), 0); // the white the bitmap held is gone
}

TEST_F(BitmapRenders, ScaleOneDrawsOverThePresentContent)
{
    const juce::Image image =
        Returned("local b = platformGUI.createBitmap(10, 10, 'rgb', string.rep('\\0\\0\\255', 100))\n"
                 "platformGUI.renderGCOnBitmap({n = 9, 250, 0, 0, 5, 10, 0, 255, 0, 255}, b)\n"
                 "return b");
    EXPECT_EQ(image.getPixelAt(2, 5), juce::Colour(0xff00ff00));
    // "rgb" rows are copied as they are, so their bytes are in the image's own order: blue, green, red.
    EXPECT_EQ(image.getPixelAt(7, 5), juce::Colour(0xffff0000));
}

} // namespace
} // namespace kx4::testing
