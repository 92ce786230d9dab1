// The level meter's drawing: where the bar of a range lands in the meter image, and the fade that turns earlier
// bars into a trail, on images of any width.

#include "modules/panels/level_gui.h"
#include "modules/panels/vertical_blur.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace
{

using VoltariumGUI::LevelGUI;

TEST(LevelMeter, TheBarCoversTheRangeWithinTheImage)
{
    // A 24 x 180 meter: its image is 48 x 360, and 25 units span 358 pixels.
    constexpr int kWidth = 48;
    constexpr int kHeight = 360;
    constexpr double kScale = (kHeight - 2) * 0.00004;
    struct Case
    {
        const char* what;
        bool unipolar;
        std::int32_t rangeMin, rangeMax;
        float top, height;
    };
    const Case cases[] = {
        {"constant 5 units, unipolar: two pixels at 5/25 above the bottom row", true, 5000, 5000, 359.0f - 71.6f - 1.0f,
         2.0f},
        {"silence, bipolar: two pixels about the middle", false, 0, 0, 179.0f, 2.0f},
        {"full scale, bipolar: the whole height", false, -25000, 25000, 0.0f, 360.0f},
        {"far beyond full scale, unipolar: held at row 1 and past the bottom", true, -1000000, 1000000, 0.0f, 363.0f},
        {"a negative value in unipolar mode sits below the image", true, -3000, -3000, 361.0f, 2.0f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const auto bar = LevelGUI::BarArea(c.unipolar, c.rangeMin, c.rangeMax, kWidth, kHeight, kScale);
        EXPECT_EQ(bar.getX(), 0.0f);
        EXPECT_EQ(bar.getWidth(), static_cast<float>(kWidth));
        EXPECT_NEAR(bar.getY(), c.top, 1e-3);
        EXPECT_NEAR(bar.getHeight(), c.height, 1e-3);
    }
}

TEST(LevelMeter, TheFadeSpreadsTheProfileOverSevenRowsInEveryColumn)
{
    for (int width : {1, 2, 5})
    {
        SCOPED_TRACE(width);
        juce::Image image(juce::Image::ARGB, width, 20, true);
        image.setPixelAt(0, 10, juce::Colour(0xffffffff));
        VoltariumGUI::ApplyVerticalBlur(image);
        for (int x = 0; x < width; ++x)
        {
            // 255 x 18 x 0.95 / 100 at the centre, 255 x 11 x 0.95 / 100 three rows away, nothing beyond.
            EXPECT_EQ(image.getPixelAt(x, 10).getAlpha(), 43);
            EXPECT_EQ(image.getPixelAt(x, 7).getAlpha(), 26);
            EXPECT_EQ(image.getPixelAt(x, 13).getAlpha(), 26);
            EXPECT_EQ(image.getPixelAt(x, 6).getAlpha(), 0);
            EXPECT_EQ(image.getPixelAt(x, 14).getAlpha(), 0);
        }
    }
    // Rows past the edge are left out, so the edges fade faster.
    juce::Image edge(juce::Image::ARGB, 3, 10, true);
    edge.clear(edge.getBounds(), juce::Colour(0xff000000));
    VoltariumGUI::ApplyVerticalBlur(edge);
    EXPECT_EQ(edge.getPixelAt(1, 0).getAlpha(), 255 * (18 + 16 + 14 + 11) * 95 / 10000);
    EXPECT_EQ(edge.getPixelAt(1, 5).getAlpha(), 255 * 95 / 100);
}

} // namespace
