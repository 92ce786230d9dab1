// Run in a binary of its own: without any bitmap, every control draws its vector form. The image cache remembers
// missing names for the whole process, so these cannot share a binary with the bitmap tests.

#include "gui/sketch/control_sheet.h"
#include "support/temp_data_folder.h"

#include "resources/data_files/font_factory.h"
#include "resources/data_files/image_factory.h"

#include <gtest/gtest.h>

namespace VoltariumGUI::Testing
{
namespace
{

TEST(SketchFallbackPaint, EveryControlWithoutBitmapsAt1xAnd2x)
{
    juce::ScopedJuceInitialiser_GUI gui;
    kx4::testing::TempDataFolder empty;
    ImageFactory::SetBitmapPath(empty.Path());
    ASSERT_TRUE(juce::File("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Medium.ttf")
                    .copyFileTo(empty.Root().getChildFile("Roboto-Droid-Medium.ttf")));
    FontFactory::SetFontPath(empty.Path());

    ::testing::internal::CaptureStderr();
    ControlSheet sheet;
    const std::string missing = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(missing.find("MomentaryButton::SetImage: failed to load sketch-push-button-green-modern-up"),
              std::string::npos);

    for (const float scale : {1.0f, 2.0f})
    {
        const juce::Image shot =
            sheet.Shoot(scale == 1.0f ? "sketch_controls_fallback_1x.png" : "sketch_controls_fallback_2x.png", scale);
        ASSERT_EQ(shot.getWidth(), juce::roundToInt(310 * scale));
    }
}

} // namespace
} // namespace VoltariumGUI::Testing
