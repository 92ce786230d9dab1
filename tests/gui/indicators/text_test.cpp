/*
 * Checks the text display in its two roles, as a plain label and as the readout of a knob. The
 * readout tests wire a real knob to a display, move the knob through its drag calls and compare
 * the text shown before, during and after the drag. Other tests cover the style, clicks on a
 * target variable and the vertical shift, which is measured from painted pixels. The default face
 * must be in the font folder before a style is used, so the suite copies it there first.
 */
#include "gui/formatters/shared_formatters.h"
#include "gui/indicators/text.h"
#include "gui/knob/knob_base.h"
#include "indicator_fixture.h"
#include "resources/data_files/font_factory.h"

namespace
{

using namespace VoltariumGUI;
using namespace kx4::testing;

const char* const kRobotoBold = "/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Bold.ttf";

// A knob with nothing to draw: the tests need only its value, its drag state and its calls to
// listeners.
struct PlainKnob : KnobBase
{
    void RepaintKnob() override {}
};

// One font folder for the whole process, holding the display's default face.
struct TextTest : testing::Test
{
    static void SetUpTestSuite()
    {
        folder = std::make_unique<TempDataFolder>();
        // A failed assertion returns from this function, so the font path is not set when the copy
        // fails.
        ASSERT_TRUE(juce::File(kRobotoBold).copyFileTo(folder->Root().getChildFile("RobotoDroidBold.ttf")))
            << "needs the Debian package fonts-roboto-unhinted";
        FontFactory::SetFontPath(folder->Path());
    }
    static void TearDownTestSuite() { folder.reset(); }

    TextStyle Style(int width)
    {
        TextStyle style = MakeDefaultTextStyle();
        style.width = width;
        return style;
    }

    juce::ScopedJuceInitialiser_GUI gui;
    static std::unique_ptr<TempDataFolder> folder;
};
std::unique_ptr<TempDataFolder> TextTest::folder;

TEST_F(TextTest, TakesItsStyle)
{
    TextStyle style = Style(40);
    style.backgroundColour = 0xff202020;
    style.textColour = 0xfff0f0f0;
    Text text(style);
    EXPECT_EQ(text.getBounds(), juce::Rectangle<int>(0, 0, 40, 12));
    EXPECT_EQ(text.getFont().getTypefaceName(), "Roboto");
    // The same file, height and style flags asked of the factory must give an equal font, which
    // ties the default style to the copied face.
    EXPECT_EQ(text.getFont(), *FontFactory::GetFont("RobotoDroidBold.ttf", 10.5f, 0));
    EXPECT_EQ(text.findColour(juce::Label::textColourId), juce::Colour(0xfff0f0f0));
    EXPECT_EQ(text.findColour(juce::Label::backgroundColourId), juce::Colour(0xff202020));
    EXPECT_EQ(text.getJustificationType(), juce::Justification(juce::Justification::centred));
    EXPECT_EQ(text.getBorderSize(), juce::BorderSize<int>(0));
    // A minimum scale of 1 keeps the JUCE label from squeezing long text to fit its width.
    EXPECT_EQ(text.getMinimumHorizontalScale(), 1.0f);
    text.SetJustification(juce::Justification::centredLeft);
    EXPECT_EQ(text.getJustificationType(), juce::Justification(juce::Justification::centredLeft));
}

// A display following a knob with a range of -5..5.
struct Following
{
    PlainKnob knob;
    Text text;

    explicit Following(const TextStyle& style) : text(style)
    {
        knob.SetRange(-5.0, 5.0);
        knob.SetValue(0.0, false);
        // The link has two halves: the knob needs the display as a listener to report to it, and
        // the display needs to know which knob it follows.
        knob.AddKnobListener(&text);
        text.SetAttachedKnob(&knob);
        text.SetText("CUTOFF");
    }
    // Leaves the knob in the middle of a drag so that a test can look at the display; the test
    // ends the drag itself. The value comes from SetValue, which notifies the display, and not
    // from the distance moved.
    void Drag(double to)
    {
        knob.BeginDrag(0, 0);
        knob.Drag(1, 0, false); // starts the drag
        knob.SetValue(to, true);
    }
    juce::String Shown() const { return text.getText(); }
};

TEST_F(TextTest, ShowsTheFormattedValueOnlyWhileTheKnobIsDragged)
{
    const ValueFormatter* volts = &sharedFormatter<VoltsFormatter>;
    Following f(Style(40));
    f.text.SetFormatter(volts);
    f.knob.SetValue(2.0, true);
    EXPECT_EQ(f.Shown(), "CUTOFF"); // not dragged
    f.Drag(1.5);
    // The expected text comes from the same formatter, given the knob's value and its position. On
    // a range of -5 to 5, the value 1.5 is position 0.65.
    EXPECT_EQ(f.Shown(), juce::String(volts->Format(1.5, f.knob.GetPosition())));
    f.knob.EndDrag(0, 0);
    EXPECT_EQ(f.Shown(), "CUTOFF");
    EXPECT_EQ(f.text.GetIdleText(), "CUTOFF");
}

TEST_F(TextTest, AlwaysShowValueShowsEveryChangeAndKeepsTheLast)
{
    Following f(Style(40));
    f.text.SetAlwaysShowValue(true);
    f.knob.SetValue(-2.5, true);
    // No formatter was set here, so this also pins the default one: volts with four significant
    // digits.
    EXPECT_EQ(f.Shown(), "-2.500V");
    f.Drag(1.25);
    EXPECT_EQ(f.Shown(), "1.250V");
    f.knob.EndDrag(0, 0);
    EXPECT_EQ(f.Shown(), "1.250V");
}

TEST_F(TextTest, HideWhileDraggingHidesInsteadOfShowingTheValue)
{
    Following f(Style(40));
    f.Drag(3.0);
    EXPECT_EQ(f.Shown(), "3.000V");
    f.knob.EndDrag(0, 0);
    f.text.SetHideWhileDragging(true);
    f.Drag(4.0);
    EXPECT_FALSE(f.text.isVisible());
    // While hidden, the display keeps its idle text; the value 4.0 is never written into it.
    EXPECT_EQ(f.Shown(), "CUTOFF");
    f.knob.EndDrag(0, 0);
    EXPECT_TRUE(f.text.isVisible());
}

TEST_F(TextTest, WithoutAttachedKnobChangesAreIgnored)
{
    Following f(Style(40));
    // The display is still registered as a listener, so the knob goes on reporting to it. Without
    // an attached knob it has to ignore those reports, even when told to show values at all times.
    f.text.SetAttachedKnob(nullptr);
    f.text.SetAlwaysShowValue(true);
    f.Drag(3.0);
    EXPECT_EQ(f.Shown(), "CUTOFF");
}

TEST_F(TextTest, ClickTogglesTheTargetAsOneUndoStep)
{
    RecordingEngine engine;
    Text text(Style(40));
    float variable = 0.0f;
    text.SetUndoRedoManager(&engine);
    // The variable starts at the second value, 0, so the first click writes 1 and the next one
    // returns it to 0.
    text.SetClickTarget({&variable, 1.0f, 0.0f, true});
    text.mouseDown(PressAt(text, 5, 5));
    EXPECT_EQ(variable, 1.0f);
    text.mouseDown(PressAt(text, 5, 5));
    EXPECT_EQ(variable, 0.0f);
    EXPECT_EQ(engine.GetUndoItemList(), (std::vector<std::string>{"Button Push", "Button Push"}));

    Text plain(Style(40)); // no target: nothing recorded
    plain.SetUndoRedoManager(&engine);
    plain.mouseDown(PressAt(plain, 5, 5));
    // The count stays at the two steps recorded by the first display, although both share one
    // engine.
    EXPECT_EQ(engine.GetUndoItemList().size(), 2u);
}

TEST_F(TextTest, VerticalOffsetMovesTheText)
{
    // The lowest inked row of the text moves down by the offset.
    auto lowestInk = [](Text& text) {
        const juce::Image shot = text.createComponentSnapshot(text.getLocalBounds(), true, 4.0f);
        // Scans from the bottom up, so the first dark enough pixel found is in the lowest row. The
        // alpha limit of 128 skips the faint edges of smoothed letters.
        for (int y = shot.getHeight() - 1; y >= 0; --y)
            for (int x = 0; x < shot.getWidth(); ++x)
                if (shot.getPixelAt(x, y).getAlpha() > 128)
                    return y;
        // Without any ink both measurements would be -1, and the comparison with the offset would
        // then fail rather than pass by accident.
        return -1;
    };
    Text text(Style(40));
    // Taller than the default 12 points, so the text has room to move down without being clipped.
    text.setSize(40, 16);
    text.SetText("LFO");
    const int plain = lowestInk(text);
    text.SetVerticalOffset(2.0f);
    // The snapshot is taken at scale 4, so an offset of 2 points is 8 pixel rows.
    EXPECT_EQ(lowestInk(text), plain + 8);
}

// Displays on a panel: plain labels, a dark value window, left-justified and lowered text.
struct Panel : juce::Component
{
    std::vector<std::unique_ptr<Text>> texts;

    Panel()
    {
        // Takes the style by value, so later changes to the caller's copy do not reach displays
        // already added. The vector owns the display; the returned pointer is for further settings
        // only.
        auto add = [this](TextStyle style, const char* text, int x, int y) {
            auto t = std::make_unique<Text>(style);
            t->SetText(text);
            t->setTopLeftPosition(x, y);
            addAndMakeVisible(*t);
            texts.push_back(std::move(t));
            return texts.back().get();
        };
        TextStyle style = MakeDefaultTextStyle();
        style.width = 56;
        add(style, "CUTOFF", 6, 6);
        add(style, "RES", 66, 6);
        style.backgroundColour = 0xff16181b;
        style.textColour = 0xff9be14c;
        style.height = 14;
        style.fontHeight = 12.0f;
        add(style, "-2.500V", 6, 22);
        // The style keeps its earlier changes, so this display has the same dark window and taller
        // font as the one before and differs only in justification.
        style.justification = juce::Justification::centredLeft;
        add(style, "440.0 Hz", 66, 22);
        // Starts again from the default style, to leave the dark window's settings behind.
        TextStyle lowered = MakeDefaultTextStyle();
        lowered.width = 116;
        add(lowered, "lowered by 1.5", 6, 40)->SetVerticalOffset(1.5f);
        setSize(128, 56);
    }
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xffc8ccd0)); }
};

TEST_F(TextTest, ScreenshotsAtOneAndTwoTimes)
{
    Panel panel;
    Shoot(panel, "text_1x.png", 1.0f);
    Shoot(panel, "text_2x.png", 2.0f);
}

} // namespace
