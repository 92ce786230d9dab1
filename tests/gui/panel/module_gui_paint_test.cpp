/*
 * Checks drawing by reading pixels back: first a scaled-image draw call on synthetic two-colour
 * images, then whole module panels. The DrawScaledImage cases draw onto a transparent canvas and
 * probe pixels at the expected edges, where an error of one pixel shows. The PanelPaint cases need
 * JUCE, the test art and a set of services in place before a panel is made, which their fixture
 * arranges.
 */
#include "panel_fixture.h"

#include "core/module_factory.h"
#include "resources/look/draw_scaled_image.h"
#include "support/module_rig.h"
#include "support/screenshot.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{

using namespace VoltariumGUI;

/** A 2x image of one colour with a 2-pixel border of another, carrying the cache's "scaling". */
juce::Image FramedImage(int width, int height, float scaling)
{
    juce::Image image(juce::Image::ARGB, width, height, true);
    image.clear(image.getBounds(), juce::Colours::red);
    // For a 20 by 20 image the blue part is 16 by 16 from (2, 2); at half scale the red frame is
    // one canvas pixel wide.
    image.clear(image.getBounds().reduced(2), juce::Colours::blue);
    image.getProperties()->set("scaling", scaling);
    return image;
}

juce::Image Canvas(int width, int height, const std::function<void(juce::Graphics&)>& draw)
{
    juce::Image canvas(juce::Image::ARGB, width, height, true);
    juce::Graphics g(canvas);
    draw(g);
    return canvas;
}

TEST(DrawScaledImage, DrawsAtTheImagesScalingAndOffset)
{
    const juce::Image image = FramedImage(20, 20, 0.5f);
    // At half scale the 20-pixel image covers 10 points from (5, 5).
    juce::Image canvas = Canvas(30, 30, [&](juce::Graphics& g) { DrawScaledImage(g, image, 5.0f, 5.0f); });
    // The image covers canvas pixels 5 to 14 on both axes, so (4, 4) and (15, 15) are the nearest
    // diagonal neighbours outside it.
    EXPECT_EQ(canvas.getPixelAt(4, 4).getAlpha(), 0);
    EXPECT_EQ(canvas.getPixelAt(5, 5), juce::Colours::red);
    EXPECT_EQ(canvas.getPixelAt(10, 10), juce::Colours::blue);
    EXPECT_EQ(canvas.getPixelAt(15, 15).getAlpha(), 0);

    // An offset of (8, 4) image pixels moves it by (4, 2) points; a malformed offset counts as none.
    juce::Image shifted = image.createCopy();
    // Set on the copy itself, so the case does not depend on createCopy carrying the properties
    // along.
    shifted.getProperties()->set("scaling", 0.5f);
    shifted.getProperties()->set("offset", juce::Array<juce::var>{8, 4});
    canvas = Canvas(30, 30, [&](juce::Graphics& g) { DrawScaledImage(g, shifted, 5.0f, 5.0f); });
    EXPECT_EQ(canvas.getPixelAt(8, 6).getAlpha(), 0);
    EXPECT_EQ(canvas.getPixelAt(9, 7), juce::Colours::red);
    shifted.getProperties()->set("offset", juce::Array<juce::var>{8, 4, 1});
    canvas = Canvas(30, 30, [&](juce::Graphics& g) { DrawScaledImage(g, shifted, 5.0f, 5.0f); });
    EXPECT_EQ(canvas.getPixelAt(5, 5), juce::Colours::red);

    // Without "scaling" the image is drawn 1:1.
    const juce::Image plain = FramedImage(6, 6, 0.0f);
    // The property is present but 0 here. At 1:1 the 6-pixel image covers pixels 1 to 6, so (6, 6)
    // is its last corner and (7, 7) the first pixel outside.
    canvas = Canvas(30, 30, [&](juce::Graphics& g) { DrawScaledImage(g, plain, 1.0f, 1.0f); });
    EXPECT_EQ(canvas.getPixelAt(6, 6), juce::Colours::red);
    EXPECT_EQ(canvas.getPixelAt(7, 7).getAlpha(), 0);
}

TEST(DrawScaledImage, TheClipTestSkipsOnlyImagesWhollyOutsideTheClip)
{
    // The image covers pixels 5 to 14. The clip from 16 and the one ending at pixel 4 miss it,
    // while the other two share exactly one pixel with it, (14, 14) and (5, 5). The clip alone
    // would hide the image in the missing cases, so the touching ones are those that catch a test
    // which skips too much.
    const juce::Image image = FramedImage(20, 20, 0.5f);
    int drawn = 0;
    for (const auto& [clip, expectDrawn] :
         {std::pair{juce::Rectangle<int>(16, 16, 10, 10), false}, std::pair{juce::Rectangle<int>(14, 14, 10, 10), true},
          std::pair{juce::Rectangle<int>(0, 0, 5, 5), false}, std::pair{juce::Rectangle<int>(0, 0, 6, 6), true}})
    {
        const juce::Image canvas = Canvas(30, 30, [&](juce::Graphics& g) {
            g.reduceClipRegion(clip);
            DrawScaledImage(g, image, 5.0f, 5.0f, true);
        });
        const bool anything = canvas.getPixelAt(14, 14).getAlpha() != 0 || canvas.getPixelAt(5, 5).getAlpha() != 0;
        EXPECT_EQ(anything, expectDrawn) << clip.toString();
        drawn += anything ? 1 : 0;
    }
    EXPECT_EQ(drawn, 2);
}

struct PanelPaint : testing::Test
{
    PanelPaint() { panel_testing::UsePanelFixtures(); }

    // Declared first, so JUCE is up before the other members and the constructor body, which draws
    // the art, and goes down after them.
    juce::ScopedJuceInitialiser_GUI gui;
    VoltariumTest::ModuleRig rig;
    panel_testing::RackServices services;
};

TEST_F(PanelPaint, APanelWithoutImageIsGreyAndARackPaintedPanelLeavesItsImageToTheRack)
{
    ModuleGUI blank(&services, nullptr, 40, false);
    const juce::Image shot = blank.createComponentSnapshot(blank.getLocalBounds());
    EXPECT_EQ(shot.getPixelAt(20, 200), juce::Colour(ModuleGUI::kBlankPanelColour));

    Voltarium::Module& module = rig.Create("Panner");
    std::unique_ptr<ModuleGUI> panel(
        Voltarium::ModuleFactory::GetInstance().CreateModuleGUI("Panner", &services, &module));
    ASSERT_NE(panel, nullptr);
    // A snapshot of an opaque component has no alpha channel, so without this the zero-alpha check
    // below could not pass.
    panel->setOpaque(false);
    panel->SetPaintsOwnImage(false);
    const juce::Image bare = panel->createComponentSnapshot({0, 0, 10, 10});
    EXPECT_EQ(bare.getPixelAt(5, 5).getAlpha(), 0);
}

TEST_F(PanelPaint, PanelScreenshotsAtOneAndTwoTimes)
{
    Voltarium::Module& voltage = rig.Create("Voltage4");
    Voltarium::Module& panner = rig.Create("Panner");
    voltage.SetInputValue("inValue1", 0.0f);
    voltage.SetInputValue("inValue3", 10.0f);
    voltage.SetInputValue("inValue4", 2.5f);
    panner.SetInputValue("inPan", -3.0f);
    auto& factory = Voltarium::ModuleFactory::GetInstance();
    std::unique_ptr<ModuleGUI> left(factory.CreateModuleGUI("Voltage4", &services, &voltage));
    std::unique_ptr<ModuleGUI> right(factory.CreateModuleGUI("Panner", &services, &panner));
    ASSERT_NE(left, nullptr);
    ASSERT_NE(right, nullptr);
    left->UpdateAutomatableControls();
    right->UpdateAutomatableControls();

    // Side by side, as in a rack row.
    juce::Component row;
    // Margins of 2 left, between and right make the 6; the height is a 345-point panel plus 2
    // above and below. With panels of 120 and 100 the row is 226 wide.
    row.setSize(left->getWidth() + right->getWidth() + 6, 349);
    row.addAndMakeVisible(*left);
    row.addAndMakeVisible(*right);
    left->setTopLeftPosition(2, 2);
    right->setTopLeftPosition(left->getRight() + 2, 2);

    const juce::Image one = kx4::testing::ShootComponent(row, "module_gui_panels_1x.png", 1.0f);
    const juce::Image two = kx4::testing::ShootComponent(row, "module_gui_panels_2x.png", 2.0f);
    EXPECT_EQ(two.getWidth(), one.getWidth() * 2);
    // The top strip is the art's dark title bar at either scale.
    EXPECT_LT(one.getPixelAt(60, 4).getBrightness(), 0.2f);
    EXPECT_LT(two.getPixelAt(120, 8).getBrightness(), 0.2f);
    // This detaches the panels without deleting them; the unique_ptrs still own them.
    row.removeAllChildren();
}

} // namespace
