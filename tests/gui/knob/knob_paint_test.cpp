/*
 * Paints knobs into images and compares single pixels at places worked out from the knob's
 * geometry. The suite first writes a generated body bitmap into a temporary folder and points
 * ImageFactory at it, so a style can find it by name. Shoot then renders a knob at a chosen scale,
 * saves the picture and hands it back for sampling. The tests after that cover how a knob is
 * fitted into its frame, where warnings on stderr and the resulting bounds are checked instead of
 * pixels.
 */
#include "gui/knob/knob_fixture.h"
#include "resources/data_files/image_factory.h"
#include "support/screenshot.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

namespace
{

using namespace VoltariumGUI;

const juce::Colour kPanel(0xff3a3d42);

// A knob body like the generated panel art will have: a shaded disc with a rim, stored at twice its size.
juce::Image MakeBodyImage(int diameter)
{
    // A 34-point body becomes 68 pixels wide, which goes with the @2x in the file name it is
    // stored under.
    const int pixels = diameter * 2;
    juce::Image image(juce::Image::ARGB, pixels, pixels, true);
    juce::Graphics g(image);
    const juce::Rectangle<float> disc = image.getBounds().toFloat().reduced(1.0f);
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xffd8dde3), disc.getCentreX(), disc.getY(),
                                           juce::Colour(0xff8a929c), disc.getCentreX(), disc.getBottom(), false));
    g.fillEllipse(disc);
    g.setColour(juce::Colour(0xff2c2f33));
    // The stroke is centred on its path, so a 2-pixel line on an ellipse pulled in by 1 pixel ends
    // exactly at the edge of the filled disc.
    g.drawEllipse(disc.reduced(1.0f), 2.0f);
    return image;
}

struct KnobPaint : testing::Test
{
    static void SetUpTestSuite()
    {
        data = new kx4::testing::TempDataFolder();
        const juce::File file = data->Folder("bitmaps").getChildFile("test-knob@2x.png");
        // The stream is closed when this function returns, so the file is complete before the
        // first test loads it.
        juce::FileOutputStream out(file);
        juce::PNGImageFormat().writeImageToStream(MakeBodyImage(34), out);
        ImageFactory::SetBitmapPath(data->Path("bitmaps"));
    }
    static void TearDownTestSuite()
    {
        delete data;
        data = nullptr;
    }

    // Paints the knob on a panel-coloured background at `scale` and writes it into the screenshots folder.
    static juce::Image Shoot(Knob& knob, const char* name, float scale)
    {
        juce::Image shot(juce::Image::ARGB, juce::roundToInt(knob.getWidth() * scale),
                         juce::roundToInt(knob.getHeight() * scale), true);
        {
            // The Graphics object lives in its own scope so that drawing has finished before the
            // image is saved and sampled.
            juce::Graphics g(shot);
            g.fillAll(kPanel);
            // Lets the knob paint in its own points: at scale 4 its 34 points cover 136 pixels.
            // Samples must therefore multiply point coordinates by the same scale.
            g.addTransform(juce::AffineTransform::scale(scale));
            knob.paint(g);
        }
        kx4::testing::SaveScreenshot(shot, name);
        return shot;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    static kx4::testing::TempDataFolder* data;
};

kx4::testing::TempDataFolder* KnobPaint::data = nullptr;

TEST_F(KnobPaint, ThePointerFollowsTheTravelFromMinus150To150Degrees)
{
    struct Case
    {
        double position;
        float degrees;
    };
    // Both ends and the centre of the 300-degree travel, with 0 degrees pointing straight up and
    // positive angles running clockwise.
    for (const Case c : {Case{0.0, -150.0f}, Case{0.5, 0.0f}, Case{1.0, 150.0f}})
    {
        KnobStyle style = PlainStyle();
        style.pointerColour = 0xffffffff;
        style.pointerThickness = 3.0f;
        Knob knob(style);
        // The range is still 0 to 1, so the value is also the position.
        knob.SetValue(c.position, false);
        const juce::Image shot = Shoot(knob, "knob_pointer.png", 4.0f);
        // Sample the middle of the pointer, at 0.31 of the radius, in the expected direction.
        const float angle = c.degrees * juce::MathConstants<float>::pi / 180.0f;
        const float r = 17.0f * 0.31f;
        // 17 is both the centre and the radius of the 34-point knob. Because angles start at the
        // top, x takes the sine and y subtracts the cosine. For -150 degrees r is 5.27, which
        // gives the point (14.4, 21.6) and the pixel (57, 86), at the lower left.
        const int x = juce::roundToInt((17.0f + r * std::sin(angle)) * 4.0f);
        const int y = juce::roundToInt((17.0f - r * std::cos(angle)) * 4.0f);
        EXPECT_EQ(shot.getPixelAt(x, y), juce::Colour(0xffffffff)) << c.position;
        // And not on the opposite side.
        const int ox = juce::roundToInt((17.0f - r * std::sin(angle)) * 4.0f);
        // The same distance mirrored through the centre, so a pointer drawn across the whole
        // diameter or turned by 180 degrees fails.
        const int oy = juce::roundToInt((17.0f + r * std::cos(angle)) * 4.0f);
        EXPECT_EQ(shot.getPixelAt(ox, oy), kPanel) << c.position;
    }
}

TEST_F(KnobPaint, APointerOfZeroLengthStillShowsADot)
{
    KnobStyle style = PlainStyle();
    style.pointerColour = 0xffffffff;
    style.pointerThickness = 4.0f;
    // Equal start and end leave a line without length, so what shows comes from the line's
    // thickness alone.
    style.pointerStart = style.pointerEnd = 0.5f;
    Knob knob(style);
    knob.SetValue(0.5, false); // straight up: the dot is at (17, 8.5)
    const juce::Image shot = Shoot(knob, "knob_dot.png", 4.0f);
    // Row 34 is the dot's height of 8.5 points at 4 pixels a point.
    EXPECT_EQ(shot.getPixelAt(17 * 4, 34), juce::Colour(0xffffffff));
}

TEST_F(KnobPaint, DrawsItsBitmapOrItsRingAt1xAnd2x)
{
    KnobStyle bitmap = DefaultKnobStyle();
    bitmap.imageName = "test-knob";
    bitmap.pointerColour = 0xff1e2125;
    bitmap.pointerThickness = 2.5f;
    KnobStyle ring = PlainStyle();
    ring.ringColour = 0xff494949;
    ring.ringThickness = 2.0f;
    ring.pointerColour = 0xffe8e8e8;
    ring.pointerEnd = 0.3f;
    ring.pointerStart = 0.85f;

    Knob withBitmap(bitmap);
    Knob withRing(ring);
    ASSERT_TRUE(withBitmap.GetImage().isValid());
    // The values keep the pointers away from the sampled pixels: 0.3 turns to -60 degrees, left of
    // the top, and 0.8 to 90 degrees, away from the lower left.
    withBitmap.SetValue(0.3, false);
    withRing.SetValue(0.8, false);
    for (const float scale : {1.0f, 2.0f})
    {
        const bool twice = scale == 2.0f;
        const juce::Image body = Shoot(withBitmap, twice ? "knob_bitmap_2x.png" : "knob_bitmap_1x.png", scale);
        const juce::Image fill = Shoot(withRing, twice ? "knob_ring_2x.png" : "knob_ring_1x.png", scale);
        // The body's light top and the ring's fill, each away from the pointer.
        EXPECT_GT(body.getPixelAt(juce::roundToInt(17 * scale), juce::roundToInt(4 * scale)).getBrightness(), 0.7f);
        EXPECT_EQ(fill.getPixelAt(juce::roundToInt(10 * scale), juce::roundToInt(24 * scale)),
                  juce::Colour(0xff494949));
    }
    // A missing bitmap leaves the vector pointer on the panel.
    KnobStyle missing = DefaultKnobStyle();
    missing.imageName = "no-such-knob";
    // The failed look-up may print a message. It is captured and dropped, since only the picture
    // matters here.
    testing::internal::CaptureStderr();
    Knob withoutBitmap(missing);
    testing::internal::GetCapturedStderr();
    EXPECT_FALSE(withoutBitmap.GetImage().isValid());
    const juce::Image bare = Shoot(withoutBitmap, "knob_missing_bitmap.png", 2.0f);
    // This pixel is 1 point in from the corner, outside the round body, so the background must
    // show through.
    EXPECT_EQ(bare.getPixelAt(2, 2), kPanel);
    // In place of the bitmap a plain body that the black pointer stands out on: light, right of the pointer at
    // -150 degrees.
    EXPECT_GT(bare.getPixelAt(2 * 27, 2 * 17).getPerceivedBrightness(), 0.6f);
    // The knob was never given a value, so it rests at the start of its travel. At 0.4 of the
    // radius the sample falls on pixel (27, 46).
    const float angle = -150.0f * juce::MathConstants<float>::pi / 180.0f;
    EXPECT_LT(bare.getPixelAt(juce::roundToInt(2 * (17 + 17 * 0.4f * std::sin(angle))),
                              juce::roundToInt(2 * (17 - 17 * 0.4f * std::cos(angle))))
                  .getPerceivedBrightness(),
              0.2f);
}

TEST_F(KnobPaint, ALeftAlignedKnobSitsAtTheFrameLeftEdge)
{
    KnobStyle style = PlainStyle();
    style.ringColour = 0xff7a7f86;
    style.ringThickness = 1.0f;
    for (const bool left : {false, true})
    {
        Knob knob(style);
        knob.SetLeftAligned(left);
        knob.setBounds(0, 0, 60, 40);
        // Centring puts the 34-point body at (60 - 34) / 2 = 13 points from the left.
        knob.AdjustBounds();
        const juce::Image shot = Shoot(knob, left ? "knob_left_aligned.png" : "knob_centred.png", 2.0f);
        // The body spans 3..37 at the left edge, 13..47 centred.
        EXPECT_EQ(shot.getPixelAt(2 * 8, 2 * 20) != kPanel, left);
        // 42 lies within 13..47 but beyond 37, so only the centred body covers it, just as 8 is
        // covered only by the left-aligned one.
        EXPECT_EQ(shot.getPixelAt(2 * 42, 2 * 20) != kPanel, !left);
    }
}

TEST_F(KnobPaint, FittingGrowsTheKnobToItsBitmapAndKeepsTheFrame)
{
    KnobStyle style = DefaultKnobStyle();
    style.imageName = "test-knob";
    Knob knob(style);
    juce::Component panel;
    // The child is added hidden and the panel doesn't own it. The panel is declared later, so it
    // goes first and lets go of the knob.
    panel.addChildComponent(knob);
    knob.setBounds(100, 50, 30, 30); // a frame smaller than the 34-point bitmap

    testing::internal::CaptureStderr();
    knob.AdjustBounds();
    const std::string warnings = testing::internal::GetCapturedStderr();
    EXPECT_NE(warnings.find("doesn't fit the component's frame vertically"), std::string::npos);
    EXPECT_NE(warnings.find("doesn't fit the component's frame horizontally"), std::string::npos);
    // Both directions warn, but only the height grows, from 30 to 34. The width stays at 30, and
    // GetFrameHeight still reports the height asked for.
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(100, 50, 30, 34));
    EXPECT_EQ(knob.GetFrameHeight(), 30);

    testing::internal::CaptureStderr();
    knob.AdjustBounds(); // a second fit starts again from the frame
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(100, 50, 30, 34));
    knob.RestoreBounds();
    EXPECT_EQ(knob.getBounds(), juce::Rectangle<int>(100, 50, 30, 30));
}

TEST(AdjustableBounds, RefusesAnObjectThatIsNoComponent)
{
    struct Bare : AdjustableBounds
    {
    } bare;
    // The inner handler checks the text and throws again, because EXPECT_THROW looks only at the
    // type and needs the exception to leave the block.
    EXPECT_THROW(
        {
            try
            {
                bare.AdjustBounds();
            }
            catch (const std::runtime_error& error)
            {
                EXPECT_STREQ(error.what(), "AdjustableBounds object must be a juce::Component");
                throw;
            }
        },
        std::runtime_error);
}

} // namespace
