// The cables as drawn: one cable's shape and strokes, the resting cables with their plugs at wire opacity 1 and
// 0, the hovered jack's cables, and a pulled bundle with the multi-channel hint. The pictures go to
// screenshots/cables/ for a person to judge; the checks read a few pixels.

#include "cable_rack.h"

#include "gui/cables/cable_colours.h"
#include "support/screenshot.h"

#include <cstdlib>

namespace VoltariumGUI::testing
{
namespace
{

using kx4::testing::SaveScreenshot;

const CableColour& Grey()
{
    return CableColours()[kPulledCableColour];
}

/** Same colour within a rounding step or two per channel. */
bool Near(juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs(a.getRed() - b.getRed()) <= tolerance && std::abs(a.getGreen() - b.getGreen()) <= tolerance &&
           std::abs(a.getBlue() - b.getBlue()) <= tolerance && std::abs(a.getAlpha() - b.getAlpha()) <= tolerance;
}

TEST(CableDrawing, ACableIsStraightWhenItCannotSagAndHangsFiftyPixelsBelowItsLowerEndOtherwise)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::Image picture(juce::Image::ARGB, 200, 130, true);
    {
        juce::Graphics g(picture);
        // The rack's bottom edge right below the ends: no room to sag.
        ConnectionHandler::DrawWire(g, {20.5f, 30.5f}, {180.5f, 30.5f}, 34.5f, Grey(), 1.0f, false);
        // Room enough: the bend's control point lies 50 below, so the middle hangs 25 below the ends.
        ConnectionHandler::DrawWire(g, {20.5f, 60.5f}, {180.5f, 60.5f}, 1000.0f, Grey(), 1.0f, false);
    }
    SaveScreenshot(picture, "cables/wire-shapes.png");

    // Straight: the light core on the line, the shadow 4 below, nothing further away.
    EXPECT_TRUE(Near(picture.getPixelAt(100, 30), Grey().light));
    EXPECT_TRUE(Near(picture.getPixelAt(100, 34), juce::Colour(0x44000000)));
    EXPECT_EQ(picture.getPixelAt(100, 38).getAlpha(), 0);
    EXPECT_EQ(picture.getPixelAt(100, 25).getAlpha(), 0);
    // Sagging: the ends at 60.5, the middle at 85.5.
    EXPECT_TRUE(Near(picture.getPixelAt(21, 60), Grey().light));
    EXPECT_TRUE(Near(picture.getPixelAt(100, 85), Grey().light));
    EXPECT_EQ(picture.getPixelAt(100, 60).getAlpha(), 0);

    juce::Image faded(juce::Image::ARGB, 200, 130, true);
    {
        juce::Graphics g(faded);
        ConnectionHandler::DrawWire(g, {20.5f, 30.5f}, {180.5f, 30.5f}, 34.5f, Grey(), 0.0f, false);
    }
    EXPECT_EQ(faded.getPixelAt(100, 30).getAlpha(), 0);
}

/** An LFO and a VCA in row 1; the sine output cabled into the VCA's first input. */
struct RestingCable : CableRack
{
    RestingCable()
    {
        Place("lfo", "LFO", 1);
        Place("vca", "VCA2Ch", 1);
        sine = JackNamed("lfo.outSine");
        input = JackNamed("vca.inSignal1");
    }

    juce::Image Shoot(const juce::String& name)
    {
        const juce::Image shot = rack->createComponentSnapshot(kArea, true, 1.0f);
        SaveScreenshot(shot, "cables/" + name + ".png");
        return shot;
    }

    juce::Colour At(const juce::Image& shot, juce::Point<float> inRack) const
    {
        const juce::Point<int> p = inRack.toInt() - kArea.getPosition();
        return shot.getPixelAt(p.x, p.y);
    }

    /** The middle of the sagging cable from the input down to the lower output and back up. */
    juce::Point<float> Middle() const
    {
        const juce::Point<float> a = CentreInRack(input);
        const juce::Point<float> b = CentreInRack(sine);
        const juce::Point<float> control{
            (a.x + b.x) * 0.5f, std::min(static_cast<float>(rack->getHeight()) - 4.0f, std::max(a.y, b.y) + 50.0f)};
        return (a + control * 2.0f + b) / 4.0f;
    }

    static inline const juce::Rectangle<int> kArea{0, 140, 300, 347};
    Jack* sine;
    Jack* input;
};

TEST(CableDrawing, OpacityZeroHidesTheRestingCablesButNotThePlugsOrTheHoveredJacksCables)
{
    RestingCable rack;
    const juce::Image bare = rack.Shoot("no-cable");
    rack.Plug({"lfo.outSine>vca.inSignal1"});
    const juce::Image shown = rack.Shoot("resting-opacity-255");
    rack.cables().SetWireOpacity(0.0f);
    rack.cables().MarkWiresDirty(false);
    const juce::Image hidden = rack.Shoot("resting-opacity-0");
    rack.cables().mouseEnter(rack.EventOn(*rack.input, rack.CentreInRack(rack.input), 0));
    const juce::Image hovered = rack.Shoot("resting-opacity-0-hovered");

    const juce::Point<float> middle = rack.Middle();
    EXPECT_NE(rack.At(shown, middle), rack.At(bare, middle)) << "the cable shows";
    EXPECT_EQ(rack.At(hidden, middle), rack.At(bare, middle)) << "the cable is gone";
    EXPECT_EQ(rack.At(hovered, middle), rack.At(shown, middle)) << "the hovered jack's cable at full strength";

    // Above each anchor only the plug: it stays whatever the opacity.
    for (Jack* end : {rack.sine, rack.input})
    {
        const juce::Point<float> plug = rack.CentreInRack(end) - juce::Point<float>(0.0f, 6.0f);
        EXPECT_NE(rack.At(shown, plug), rack.At(bare, plug));
        EXPECT_EQ(rack.At(hidden, plug), rack.At(shown, plug));
    }

    // Shown again, from the picture redrawn then.
    rack.cables().mouseExit(rack.EventOn(*rack.rack, {}, 0));
    rack.cables().SetWireOpacity(1.0f);
    rack.cables().MarkWiresDirty(false);
    EXPECT_EQ(rack.At(rack.Shoot("resting-opacity-255-again"), middle), rack.At(shown, middle));
}

TEST(CableDrawing, APulledBundleIsGreyWithDashedCompanionsAndAHintAboveTheTargetJack)
{
    CableRack rack;
    rack.Place("a", "VCA2Ch", 1);
    rack.Place("b", "VCA2Ch", 1);
    const juce::Rectangle<int> area{0, 140, 200, 347};
    const juce::Image before = rack.rack->createComponentSnapshot(area, true, 1.0f);

    Jack* target = rack.JackNamed("b.inSignal1");
    rack.Press(rack.JackNamed("a.outSignal1"));
    rack.DragTo(rack.CentreInRack(target));
    const juce::Image pulling = rack.rack->createComponentSnapshot(area, true, 1.0f);
    SaveScreenshot(pulling, "cables/pulling-bundle.png");
    rack.DragTo(rack.CentreInRack(target) + juce::Point<float>(1.0f, 0.0f), CableRack::kShift);
    SaveScreenshot(rack.rack->createComponentSnapshot(area, true, 1.0f), "cables/pulling-bundle-shift.png");

    auto at = [&area](const juce::Image& shot, juce::Point<float> inRack) {
        const juce::Point<int> p = inRack.toInt() - area.getPosition();
        return shot.getPixelAt(p.x, p.y);
    };
    // The hint sits centred 10 pixels above the jack under the mouse.
    const auto& cables = rack.cables();
    ASSERT_GT(cables.GetHintWidth(), 0);
    const juce::Point<float> hint =
        rack.CentreInRack(target) - juce::Point<float>(0.0f, 10.0f + static_cast<float>(cables.GetHintHeight()) / 2.0f);
    EXPECT_NE(at(pulling, hint), at(before, hint));
    // The pulled cable is grey: its light core where it leaves the output, going down and right.
    const juce::Colour core =
        at(pulling, rack.CentreInRack(rack.JackNamed("a.outSignal1")) + juce::Point<float>(3.0f, 3.0f));
    EXPECT_LE(std::abs(core.getRed() - core.getBlue()), 12) << core.toString();
    EXPECT_GT(core.getBrightness(), 0.5f) << core.toString();

    rack.ReleaseAt(rack.CentreInRack(target), 0);
}

} // namespace
} // namespace VoltariumGUI::testing
