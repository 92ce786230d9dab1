// Draws a scaled editor component whose scripts paint through a drawing list, with its resize corner shown:
// screenshots/component/scaled-editor.png, for a person to judge.

#include "component_fixture.h"

#include "support/screenshot.h"

namespace
{

class LuaComponentScreenshotTest : public kx4::testing::LuaComponentFixture
{};

TEST_F(LuaComponentScreenshotTest, ScaledEditorPaintsItsScriptsListAtTwiceTheSize)
{
    Run(R"(
        function callbacks.onPaint(x, y, w, h)
            local list = { 1250, 0, 0, 240, 150, 0x202428FF,     -- panel
                           1250, 0, 0, 240, 24, 0x3A4048FF,      -- title bar
                           1250, 12, 36, 100, 100, 0x8C2F39FF,   -- a red module
                           1250, 124, 36, 104, 48, 0x2F6F8CFF,   -- a blue module
                           1250, 124, 92, 104, 44, 0xD9A441FF }  -- a yellow module
            list.n = #list
            return list
        end
    )");
    juce::Component wrapper;
    auto editor = Make(240, 150, 2.0f);
    wrapper.setSize(480, 300);
    wrapper.addAndMakeVisible(*editor);
    editor->SetResizeCornerShown(true);

    const auto image = kx4::testing::ShootComponent(wrapper, "component/scaled-editor.png", 1.0f);
    EXPECT_EQ(image.getPixelAt(2 * 20, 2 * 100).getRed(), 0x8C);  // red module, scaled
    EXPECT_EQ(image.getPixelAt(2 * 200, 2 * 50).getBlue(), 0x8C); // blue module, scaled
    EXPECT_EQ(image.getPixelAt(2 * 230, 2 * 30).getRed(), 0x20);  // panel beside the modules
    EXPECT_EQ(image.getPixelAt(2 * 5, 2 * 5).getRed(), 0x3A);     // title bar
    wrapper.removeChildComponent(editor.get());
}

} // namespace
