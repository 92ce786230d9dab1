#include "gui/sketch/control_sheet.h"
#include "gui/sketch/sketch_art.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace VoltariumGUI::Testing
{
namespace
{

const auto* const kArt = ::testing::AddGlobalTestEnvironment(new SketchArtEnvironment);

juce::Colour At(const juce::Image& shot, float x, float y, float scale)
{
    return shot.getPixelAt(juce::roundToInt(x * scale), juce::roundToInt(y * scale));
}

// Bitmaps drawn at half their pixel size blend neighbouring pixels a little.
::testing::AssertionResult Near(juce::Colour actual, juce::uint32 expected)
{
    const juce::Colour want(expected);
    const auto apart = [](juce::uint8 a, juce::uint8 b) { return std::abs(int(a) - int(b)); };
    if (apart(actual.getRed(), want.getRed()) <= 40 && apart(actual.getGreen(), want.getGreen()) <= 40 &&
        apart(actual.getBlue(), want.getBlue()) <= 40)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual.toDisplayString(true) << " is not near "
                                         << want.toDisplayString(true);
}

TEST(SketchPaint, EveryControlOverItsPanelArtAt1xAnd2x)
{
    juce::ScopedJuceInitialiser_GUI gui;
    ControlSheet sheet;
    for (const float scale : {1.0f, 2.0f})
    {
        const juce::Image shot =
            sheet.Shoot(scale == 1.0f ? "sketch_controls_1x.png" : "sketch_controls_2x.png", scale);
        ASSERT_EQ(shot.getWidth(), juce::roundToInt(310 * scale));

        // A lit lamp shows its bitmap's colour at its centre; a lamp at 0 shows the panel.
        EXPECT_EQ(At(shot, 35, 73, scale), juce::Colour(0xffff3b30)) << scale;
        EXPECT_EQ(At(shot, 117, 73, scale), juce::Colour(ControlSheet::kPanelColour)) << scale;
        // A pressed button shows its "-down" bitmap, a released one its "-up" bitmap.
        EXPECT_TRUE(Near(At(shot, 26, 124, scale), 0xff8cf26e)) << scale;
        EXPECT_TRUE(Near(At(shot, 52, 124, scale), 0xff7a5228)) << scale;
        // A positive meter at 7 fills from the bottom; a negative one at 7 hangs from the top.
        EXPECT_EQ(At(shot, 211, 79, scale), juce::Colour(0xff9be14c)) << scale;
        EXPECT_EQ(At(shot, 221, 66, scale), juce::Colour(0xff9be14c)) << scale;
        // The modern knob's dot at 0.3 of the travel: -60 degrees, 0.737 of the radius from the centre.
        EXPECT_EQ(At(shot, 31.0f - 14.0f * 0.866f, 31.0f - 14.0f * 0.5f, scale), juce::Colour(0xffededed)) << scale;
    }
}

} // namespace
} // namespace VoltariumGUI::Testing
