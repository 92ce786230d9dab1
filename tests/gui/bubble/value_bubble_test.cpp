/*
 * Checks a pop-up that shows a value as up to three formatted lines: the size it asks for, the
 * text it keeps, the component it joins and the pixels it paints. Tests set the formatters first
 * and then feed a value with UpdateText; where the bubble is shown, ShowNextTo comes last, when
 * there is text to draw. Before a test body runs, the fixture copies a font into a temporary
 * folder and points FontFactory at it. The drawing tests place a mock knob on a mock panel and
 * read pixels from a snapshot of both with the bubble.
 */
#include "resources/components/bubble_parent.h"
#include "gui/bubble/value_bubble.h"
#include "gui/formatters/shared_formatters.h"
#include "resources/data_files/font_factory.h"
#include "support/screenshot.h"
#include "support/temp_data_folder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <cmath>

namespace
{

using namespace VoltariumGUI;
using nd4::units::LinearScale;

// Held by address for the whole run and handed to the bubbles as raw pointers; the tests neither
// create nor delete a formatter.
ValueFormatter* const kPercent = &sharedFormatter<PercentFormatter<LinearScale<5, 1>>>;
ValueFormatter* const kDecibels = &sharedFormatter<DecibelsLin5VFormatter>;
ValueFormatter* const kVolts = &sharedFormatter<VoltsFormatter>;

// Expected content width for a line of so many digits: the mean digit width times the count,
// rounded to the nearest pixel, plus 8. Zero characters give 0.5, cut to 0, and leave 8, the width
// expected below when there is no first formatter.
int DigitWidths(const juce::Font& font, float characters)
{
    // The sample has nine digits, since 1 is left out, so the divisor must change together with
    // the string.
    const float digit = static_cast<float>(font.getStringWidth("023456789")) / 9.0f;
    return static_cast<int>(characters * digit + 0.5f) + 8;
}

const char* const kRobotoBold = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf";

// The product's font folder, holding the bubble's face.
struct ValueBubbleTest : testing::Test
{
    // A failed copy is a fatal failure, and GoogleTest then skips the test body. The path is set
    // last, once the font lies in the folder under the name it is asked for by.
    void SetUp() override
    {
        ASSERT_TRUE(juce::File(kRobotoBold).copyFileTo(fonts.Root().getChildFile(ValueBubble::kFontFile)))
            << "needs the Debian package fonts-roboto-unhinted";
        FontFactory::SetFontPath(fonts.Path());
    }

    // Declared before the folder, so JUCE starts up first and shuts down after the folder object
    // is gone.
    juce::ScopedJuceInitialiser_GUI gui;
    kx4::testing::TempDataFolder fonts;
};

TEST_F(ValueBubbleTest, SizesItselfForItsWidestLine)
{
    ValueBubble bubble;
    const juce::Font font; // the framework's default until the bubble is first shown
    int width = 0;
    int height = 0;

    bubble.SetFormatters(kPercent, kDecibels, nullptr);
    // 2.5 is half of the full scale of 5, hence 50% and 20 * log10(0.5) = -6.02, shown as -6.0dB.
    // The second argument, 0.75, appears in neither line.
    bubble.UpdateText(2.5, 0.75);
    EXPECT_EQ(bubble.GetText(), "50%\n-6.0dB");
    bubble.getContentSize(width, height);
    // The width comes from the formatters and not from the current text: "-6.0dB" has six
    // characters, yet seven digit widths are expected.
    EXPECT_EQ(width, DigitWidths(font, 7.0f)); // max(5, 7) digit widths
    // The heights in this test are 8 plus 10 for each counted line: 18, 28 and 38.
    EXPECT_EQ(height, 28);

    // New formatters change the size at once, without another UpdateText.
    bubble.SetFormatters(kPercent, kDecibels, kVolts);
    bubble.getContentSize(width, height);
    EXPECT_EQ(height, 38);

    bubble.SetFormatters(kDecibels, nullptr, kPercent); // a third line without a second: shown, not counted
    bubble.UpdateText(5.0, 1.0);
    EXPECT_EQ(bubble.GetText(), "0.0dB\n100%");
    bubble.getContentSize(width, height);
    EXPECT_EQ(width, DigitWidths(font, 7.0f));
    EXPECT_EQ(height, 18);
}

TEST_F(ValueBubbleTest, WithoutAFirstFormatterShowsNothingAndKeepsItsText)
{
    ValueBubble bubble;
    bubble.SetFormatters(kPercent, nullptr, nullptr);
    bubble.UpdateText(5.0, 1.0);
    // With a null first formatter the next UpdateText leaves the old text alone, even though the
    // third formatter is set: "100%" stays.
    bubble.SetFormatters(nullptr, nullptr, kDecibels);
    bubble.UpdateText(2.5, 0.5);
    EXPECT_EQ(bubble.GetText(), "100%");
    int width = 0;
    int height = 0;
    bubble.getContentSize(width, height);
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 18);
}

TEST_F(ValueBubbleTest, GoesIntoTheNearestHostAndStaysThere)
{
    juce::Component window;
    juce::Component scripted;
    juce::Component panel;
    juce::Component knob;
    window.setBounds(0, 0, 400, 300);
    scripted.setBounds(20, 20, 360, 260);
    panel.setBounds(10, 10, 300, 200);
    knob.setBounds(100, 80, 30, 30);
    window.addAndMakeVisible(scripted);
    scripted.addAndMakeVisible(panel);
    panel.addAndMakeVisible(knob);

    const auto isScripted = [&](const juce::Component& c) { return &c == &scripted; };
    EXPECT_EQ(FindBubbleParent(&knob, isScripted), &scripted);
    // When no ancestor satisfies the predicate, the search ends at the topmost component.
    EXPECT_EQ(FindBubbleParent(&knob, [](const juce::Component&) { return false; }), &window);
    EXPECT_EQ(FindBubbleParent(nullptr, isScripted), nullptr);

    ValueBubble bubble;
    bubble.SetFormatters(kPercent, nullptr, nullptr);
    bubble.UpdateText(2.5, 0.5);
    bubble.ShowNextTo(&knob);
    ASSERT_EQ(bubble.getParentComponent(), &window);
    EXPECT_TRUE(bubble.isVisible());
    // The knob's place summed through its parents: x is 20 + 10 + 100, y is 20 + 10 + 80.
    const juce::Rectangle<int> knobInWindow(130, 110, 30, 30);
    // The bounds reach 15 pixels beyond the body on all sides. That margin may overlap the knob,
    // but the body may not.
    EXPECT_FALSE(bubble.getBounds().reduced(15).intersects(knobInWindow));
    EXPECT_EQ(window.getIndexOfChildComponent(&bubble), window.getNumChildComponents() - 1); // in front

    // Shown again after another child came in front: it stays where it is.
    juce::Component later;
    window.addAndMakeVisible(later);
    bubble.setVisible(false);
    bubble.ShowNextTo(&knob);
    EXPECT_EQ(bubble.getParentComponent(), &window);
    // The window now holds scripted, bubble and later, in that order, so the bubble has index 3 -
    // 2 = 1. Showing it again under the same parent doesn't raise it.
    EXPECT_EQ(window.getIndexOfChildComponent(&bubble), window.getNumChildComponents() - 2);

    // Detaches without deleting; the bubble belongs to the test's stack, not to the window.
    window.removeChildComponent(&bubble);
}

// A panel with one knob, enough to judge the bubble in its setting.
class MockPanel : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff3a3d42));
        g.setColour(juce::Colour(0xffc9ccd1));
        g.setFont(*FontFactory::GetFont(ValueBubble::kFontFile, 11.0f, 0));
        g.drawText("LEVEL", knobArea.withY(knobArea.getBottom() + 6).withHeight(14), juce::Justification::centred);
    }
    // Has to be set to the knob's bounds before the panel is painted, because the label is placed
    // 6 pixels below it.
    juce::Rectangle<int> knobArea;
};

class MockKnob : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        const auto area = getLocalBounds().toFloat().reduced(1.0f);
        g.setColour(juce::Colour(0xff1c1d1f));
        g.fillEllipse(area);
        g.setColour(juce::Colour(0xff5b5f66));
        g.drawEllipse(area.reduced(0.5f), 1.0f);
        // Gives 75 degrees. Zero points straight up and angles grow clockwise, as x takes the sine
        // and y subtracts the cosine, so the pointer ends up to the right and slightly upwards.
        const float angle = juce::degreesToRadians(-150.0f + 0.75f * 300.0f);
        const auto centre = area.getCentre();
        const float radius = area.getWidth() * 0.5f;
        const juce::Point<float> from(centre.x + std::sin(angle) * radius * 0.35f,
                                      centre.y - std::cos(angle) * radius * 0.35f);
        const juce::Point<float> to(centre.x + std::sin(angle) * radius * 0.8f,
                                    centre.y - std::cos(angle) * radius * 0.8f);
        g.setColour(juce::Colour(0xffededed));
        g.drawLine({from, to}, 3.0f);
    }
};

// Draws the panel with the bubble shown beside its knob, writes it to the screenshots folder and answers it.
juce::Image ShootPanelWithBubble(MockPanel& panel, MockKnob& knob, ValueBubble& bubble, const char* name, float scale)
{
    // The knob needs its parent first: ShowNextTo looks for a host upwards from the knob, and the
    // parentless panel is the topmost one it can find. Being a child of the panel, the bubble is
    // then part of the snapshot.
    panel.addAndMakeVisible(knob);
    bubble.ShowNextTo(&knob);
    const juce::Image shot = panel.createComponentSnapshot(panel.getLocalBounds(), true, scale);
    kx4::testing::SaveScreenshot(shot, name);
    return shot;
}

TEST_F(ValueBubbleTest, DrawsADarkBubbleWithLightTextBesideTheKnob)
{
    MockPanel panel;
    MockKnob knob;
    panel.setBounds(0, 0, 180, 120);
    knob.setBounds(110, 50, 38, 38);
    panel.knobArea = knob.getBounds();

    ValueBubble bubble;
    bubble.SetFormatters(kPercent, kDecibels, nullptr);
    bubble.UpdateText(2.5, 0.75);
    const float scale = 3.0f;
    const juce::Image shot = ShootPanelWithBubble(panel, knob, bubble, "value_bubble.png", scale);
    ASSERT_EQ(bubble.getParentComponent(), &panel);
    EXPECT_EQ(bubble.GetFont().getTypefaceName(), "Roboto");

    // The body is the bubble's dark fill, and the text is drawn on it in the light colour.
    const juce::Rectangle<int> content = bubble.getBounds().reduced(15);
    // Takes panel coordinates and reads the enlarged picture: at scale 3, x = 10 reads column 30.
    const auto pixel = [&](int x, int y) {
        return shot.getPixelAt(juce::roundToInt(x * scale), juce::roundToInt(y * scale));
    };
    EXPECT_EQ(pixel(content.getX() + 2, content.getY() + 3), juce::Colour(0xff181817));
    int lightPixels = 0;
    for (int y = juce::roundToInt(content.getY() * scale); y < juce::roundToInt(content.getBottom() * scale); ++y)
    {
        for (int x = juce::roundToInt(content.getX() * scale); x < juce::roundToInt(content.getRight() * scale); ++x)
        {
            // The dark fill has a brightness of about 0.09 (24 / 255), so bare body never counts
            // as light.
            lightPixels += shot.getPixelAt(x, y).getBrightness() > 0.6f ? 1 : 0;
        }
    }
    EXPECT_GT(lightPixels, 50);
    // No drop shadow: just outside the body the panel shows through unchanged.
    EXPECT_EQ(pixel(content.getX() - 3, content.getY() + 3), juce::Colour(0xff3a3d42));

    panel.removeChildComponent(&bubble);
}

TEST_F(ValueBubbleTest, ThreeLinesWithThinAndEnSpacesFitTheirBody)
{
    MockPanel panel;
    MockKnob knob;
    panel.setBounds(0, 0, 200, 140);
    knob.setBounds(30, 20, 38, 38); // room below and to the right
    panel.knobArea = knob.getBounds();

    ValueBubble bubble;
    bubble.SetFormatters(&sharedFormatter<HertzFormatter<nd4::units::Hertz>>, &sharedFormatter<NoteFormatter>,
                         &sharedFormatter<MixMiddle100Formatter>);
    // 0.75 is 9 / 12, so the value is 8.8 twelfths, about 0.7333, and falls between two whole
    // twelfths.
    bubble.UpdateText(0.75 - 0.2 / 12.0, 0.6);
    ShootPanelWithBubble(panel, knob, bubble, "value_bubble_three_lines.png", 3.0f);
    // A body of 38 for three lines, plus the margin of 15 above and below.
    EXPECT_EQ(bubble.getHeight(), 38 + 30);
    panel.removeChildComponent(&bubble);
}

} // namespace
