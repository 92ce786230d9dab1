// A knob on a panel inside a scaled scripted editor, behind a viewport: its value bubble goes into the editor, so
// it is scaled with it and not cut off by the viewport. screenshots/component/editor-knob-bubble.png shows it.

#include "component_fixture.h"

#include "gui/bubble/value_bubble.h"
#include "gui/formatters/shared_formatters.h"
#include "gui/knob/knob.h"
#include "resources/components/bubble_parent.h"
#include "resources/data_files/font_factory.h"
#include "support/screenshot.h"
#include "support/temp_data_folder.h"

namespace
{

using namespace VoltariumGUI;
using nd4::units::LinearScale;

const char* const kRobotoBold = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf";

class BubbleHostTest : public kx4::testing::LuaComponentFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(juce::File(kRobotoBold).copyFileTo(fonts.Root().getChildFile(ValueBubble::kFontFile)))
            << "needs the Debian package fonts-roboto-unhinted";
        FontFactory::SetFontPath(fonts.Path());
    }

    kx4::testing::TempDataFolder fonts;
};

/** A module panel's stand-in: a plain face with a label under its knob. */
class Panel : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff3a3d42));
        g.setColour(juce::Colour(0xffc9ccd1));
        g.setFont(*FontFactory::GetFont(ValueBubble::kFontFile, 10.0f, 0));
        g.drawText("LEVEL", 0, 78, getWidth(), 12, juce::Justification::centred);
    }
};

TEST_F(BubbleHostTest, AKnobInsideAScriptedEditorShowsItsBubbleInTheEditor)
{
    Run(R"(
        function callbacks.onPaint(x, y, w, h)
            local list = { 1250, 0, 0, 240, 150, 0x202428FF,   -- editor
                           1250, 0, 0, 240, 20, 0x3A4048FF }   -- top bar
            list.n = #list
            return list
        end
    )");
    juce::Component wrapper; // the editor's top-level window, unscaled
    wrapper.setSize(480, 300);
    auto editor = Make(240, 150, 2.0f);
    wrapper.addAndMakeVisible(*editor);
    EXPECT_TRUE(IsLuaBuiltComponent(*editor));
    EXPECT_FALSE(IsLuaBuiltComponent(wrapper));

    // The rack's viewport holds a narrow panel: the bubble beside its knob does not fit inside it.
    juce::Viewport rack;
    rack.setBounds(70, 30, 100, 100);
    rack.setScrollBarsShown(false, false);
    editor->addAndMakeVisible(rack);
    Panel panel;
    panel.setSize(100, 100);
    rack.setViewedComponent(&panel, false);
    KnobStyle style;
    style.imageName.clear();
    style.ringColour = 0xff9aa3ad;
    style.ringThickness = 2.0f;
    style.pointerColour = 0xffededed;
    Knob knob(style);
    knob.setTopLeftPosition(33, 36);
    panel.addAndMakeVisible(knob);
    knob.SetValue(0.75, false);
    knob.SetupBubble(&sharedFormatter<KnobPercentFormatter2>, nullptr, nullptr);

    knob.KnobDragStarted(&knob);
    ValueBubble* bubble = knob.GetBubble();
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->getParentComponent(), editor.get());
    EXPECT_TRUE(bubble->isVisible());
    const juce::Rectangle<int> knobInEditor = editor->getLocalArea(&knob, knob.getLocalBounds());
    EXPECT_FALSE(bubble->getBounds().reduced(15).intersects(knobInEditor));
    EXPECT_TRUE(editor->getLocalBounds().contains(bubble->getBounds()));
    // Drawn in the editor, the bubble takes its scale: twice its own size on the window.
    EXPECT_EQ(wrapper.getLocalArea(bubble, bubble->getLocalBounds()).getWidth(), 2 * bubble->getWidth());

    const juce::Image shot = kx4::testing::ShootComponent(wrapper, "component/editor-knob-bubble.png", 1.0f);
    const juce::Rectangle<int> bubbleOnWindow = wrapper.getLocalArea(bubble, bubble->getLocalBounds());
    const juce::Rectangle<int> rackOnWindow = wrapper.getLocalArea(&rack, rack.getLocalBounds());
    int body = 0;
    int bodyOutsideRack = 0;
    for (int y = bubbleOnWindow.getY(); y < bubbleOnWindow.getBottom(); ++y)
        for (int x = bubbleOnWindow.getX(); x < bubbleOnWindow.getRight(); ++x)
            if (shot.getPixelAt(x, y) == juce::Colour(0xff181817))
            {
                ++body;
                bodyOutsideRack += rackOnWindow.contains(x, y) ? 0 : 1;
            }
    EXPECT_GT(body, 1000);
    EXPECT_GT(bodyOutsideRack, 100); // not cut off at the viewport's edge

    knob.KnobDragEnded(&knob);
    EXPECT_FALSE(bubble->isVisible());
    rack.setViewedComponent(nullptr, false);
    wrapper.removeChildComponent(editor.get());
}

} // namespace
