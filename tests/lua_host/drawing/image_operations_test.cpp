/*
 * Runs drawing lists that place images on the canvas, then reads pixels back to check position,
 * scaling and opacity. The images reach the lists as Lua globals, so each must be set before the
 * chunk naming it runs. The canvas keeps its ink from one run to the next, so a test clears it
 * before drawing a new case.
 */
#include "drawing_fixture.h"
#include "lua_host/gui/values/font_bitmap_registration.h"
#include "platform/luaintf/LuaIntf.h"

namespace orx::testing
{
namespace
{

class ImageTest : public DrawingTest
{
protected:
    // The base constructor has already opened the Lua state and made the bitmap metatable, which
    // SetBitmap needs here.
    ImageTest()
    {
        // 20 x 10: left half red, right half half-transparent blue.
        juce::Image picture = Blank(20, 10);
        picture.clear({0, 0, 10, 10}, kRed);
        picture.clear({10, 0, 10, 10}, kBlue.withAlpha(0.5f));
        SetBitmap("picture", picture);
    }

    void SetScaledBitmap(const char* name, int width, int height, float scaling)
    {
        juce::Image image = Blank(width, height);
        image.clear(image.getBounds(), kGreen);
        // Set before the bitmap value is made from the image, so that the value carries it.
        image.getProperties()->set("scaling", scaling);
        SetBitmap(name, image);
    }
};

TEST_F(ImageTest, DrawImageScalesTheSourceRectangleIntoTheDestination)
{
    // The red half, 10 x 10, stretched to 40 x 20 at (5, 5).
    Draw("return { 300, picture, 5, 5, 40, 20, 0, 0, 10, 10, 255, n = 100 }");
    EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(5, 5, 40, 20));
    // The last pixel inside the destination (5 + 40 - 1, 5 + 20 - 1): pure red shows that the blue
    // beside the source rectangle does not bleed in.
    EXPECT_EQ(At(44, 24), kRed);

    // Alpha 128 halves the image's own alpha; the blue half is already half transparent.
    canvas.clear(canvas.getBounds());
    Draw("return { 300, picture, 0, 0, 20, 10, 0, 0, 20, 10, 128, n = 100 }");
    EXPECT_NEAR(At(5, 5).getAlpha(), 128, 2);
    EXPECT_NEAR(At(15, 5).getAlpha(), 64, 2);

    // The opacity stays on the context until a colour is set.
    canvas.clear(canvas.getBounds());
    Draw("return { 300, picture, 0, 0, 20, 10, 0, 0, 20, 10, 128, 1300, 0, 20, picture, 1, "
         "250, 0, 40, 5, 5, 0, 255, 0, 255, n = 100 }");
    EXPECT_EQ(At(5, 25), kRed) << "DrawImageAt sets its own opacity";
    EXPECT_EQ(At(2, 42), kGreen);
}

TEST_F(ImageTest, FillImageAlphaPaintsTheImageShapeInTheColour)
{
    Draw("return { 310, picture, 10, 10, 40, 20, 0, 0, 20, 10, 0, 255, 0, 255, n = 100 }");
    EXPECT_EQ(InkBounds(canvas), juce::Rectangle<int>(10, 10, 40, 20));
    EXPECT_EQ(At(15, 15), kGreen);
    // Twice the source size, so x = 45 falls in source column 17, in the blue half: its colour is
    // replaced and only its alpha is kept.
    EXPECT_EQ(At(45, 25).getGreen(), 255);
    EXPECT_NEAR(At(45, 25).getAlpha(), 128, 2);
}

TEST_F(ImageTest, ImagesAtAPointHonourTheirScaling)
{
    SetScaledBitmap("double", 40, 20, 0.5f);
    // 40 x 20 pixels at scaling 0.5 cover 20 x 10, ending at x = 30.5 and y = 20. The empty areas
    // checked start at 31 and 21, which leaves room for a partly covered edge.
    Draw("return { 1300, 10.5, 10, double, 1, n = 100 }");
    EXPECT_EQ(At(15, 15), kGreen);
    EXPECT_FALSE(Inked({31, 0, 69, 100}));
    EXPECT_FALSE(Inked({0, 21, 100, 79}));

    canvas.clear(canvas.getBounds());
    Draw("return { 1300, 0, 0, picture, 0.5, n = 100 }");
    EXPECT_NEAR(At(5, 5).getAlpha(), 128, 2);
}

TEST_F(ImageTest, FittedImagesKeepTheirAspectRatioAndAreCentredOnTheSpareAxis)
{
    struct Case
    {
        int width, height;
        float scaling;
        const char* box;
        juce::Rectangle<int> drawn;
    };
    // 40 x 80 already fills the height of its 80 x 80 box, so the spare width of 40 is halved and
    // x is 10 + 20 = 30. The 25 high image starts at 12.5 and ends at 37.5, touching 26 rows from
    // row 12.
    const Case cases[] = {
        {100, 50, 1.0f, "0, 0, 100, 100", {0, 25, 99, 50}},
        {40, 80, 1.0f, "10, 10, 80, 80", {30, 10, 40, 80}},
        // Scaling 0.5: 200 x 100 pixels count as 100 x 50; fitted into 50 x 50 they shrink to 50 x 25.
        {200, 100, 0.5f, "0, 0, 50, 50", {0, 12, 50, 26}},
        {30, 30, 1.0f, "20, 20, 60, 60", {20, 20, 60, 60}},
    };
    for (const Case& c : cases)
    {
        canvas.clear(canvas.getBounds());
        SetScaledBitmap("image", c.width, c.height, c.scaling);
        Draw(std::string("return { 1305, ") + c.box + ", image, 1, n = 100 }");
        EXPECT_EQ(InkBounds(canvas), c.drawn) << c.box;
    }

    // A box without area draws nothing.
    canvas.clear(canvas.getBounds());
    Draw("return { 1305, 10, 10, 0, 50, picture, 1, n = 100 }");
    EXPECT_FALSE(Inked(canvas.getBounds()));
}

TEST_F(ImageTest, FrameworkImageValuesDrawLikeBitmaps)
{
    RegisterTextWidthAndPlatformImage(L, "platformGUI");
    juce::Image image = Blank(20, 10);
    image.clear(image.getBounds(), kGreen);
    image.getProperties()->set("scaling", 0.5f);
    // As native code hands an image to scripts: a read-only reference.
    const juce::Image& readOnly = image;
    LuaIntf::push(L, readOnly);
    lua_setglobal(L, "framework");

    Draw("return { 1300, 10, 10, framework, 1, 1305, 50, 10, 40, 40, framework, 1, n = 100 }");
    // 20 x 10 at scaling 0.5 covers 10 x 5 from (10, 10), so (19, 14) is its last pixel and (20,
    // 15) lies just outside.
    EXPECT_EQ(At(19, 14), kGreen);
    EXPECT_EQ(At(20, 15), kNone);
    EXPECT_EQ(At(60, 25), kGreen);
    EXPECT_EQ(At(60, 15), kNone) << "fitted 10 x 5 into 40 x 40: 40 x 20, 10 down";
}

} // namespace
} // namespace orx::testing
