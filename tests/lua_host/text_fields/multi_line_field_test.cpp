// The multi-line text field of the current component, driven by key presses through the window.

#include "text_field_fixture.h"

#include "support/screenshot.h"

namespace kx4::testing
{
namespace
{

using MultiLineField = TextFieldFixture;

// The values logged after endEdit are the text, whether Return ended the edit and whether Escape
// did. Return gives "one true false"; Escape gives no text, "nil false true".
TEST_F(MultiLineField, ReturnEndsTheEditUnlessTheFieldIsInMultiLineModeAndEscapeCancels)
{
    // Without the last argument the field is not in multi-line mode: x moves 1 to the left (10 to
    // 9) and y 3 down (20 to 23), while the size stays as given.
    Run("platformGUI.showMultiLineTextField(10, 20, 120, 18, 'm', 'one', fieldCallbacks())");
    ASSERT_NE(MultiField(), nullptr);
    EXPECT_EQ(MultiField()->getBounds(), juce::Rectangle<int>(9, 23, 120, 18)); // 3 pixels below a single-line one
    EXPECT_FALSE(MultiField()->isPopupMenuEnabled());
    PressReturn();
    // The field may outlast the key press that ended its edit, so the test runs the message loop
    // until it is gone before reading the log.
    PumpUntil([this] { return MultiField() == nullptr; });
    EXPECT_EQ(Log(), "endEdit one true false");
    EXPECT_EQ(Eval("platformGUI.getMultiLineTextFieldOwner()"), "nil");

    ClearLog();
    // The final 1 turns multi-line mode on. The field then keeps the y it was given and becomes 5
    // pixels wider, 120 to 125.
    Run("platformGUI.showMultiLineTextField(10, 20, 120, 40, 'm', 'one', fieldCallbacks(), 1)");
    EXPECT_EQ(MultiField()->getBounds(), juce::Rectangle<int>(9, 20, 125, 40));
    // Position 3 is the end of 'one', so Return and the typed text are appended and give
    // "one\ntwo".
    Run("platformGUI.setMultiLineTextFieldCaretPosition(3)");
    PressReturn();
    Type("two");
    Pump();
    ASSERT_NE(MultiField(), nullptr);
    EXPECT_EQ(Eval("platformGUI.getMultiLineTextFieldText()"), "one\ntwo");
    EXPECT_EQ(Log().find("endEdit"), std::string::npos) << Log();

    PressEscape();
    PumpUntil([this] { return MultiField() == nullptr; });
    // Typing has put other entries in the log by now, so this searches for the entry where the
    // first half compared the whole log.
    EXPECT_NE(Log().find("endEdit nil false true"), std::string::npos) << Log();
}

// With a 15-pixel font every wrapped line adds 15 to the reported height. The words no longer fit
// the 60-pixel field side by side, so heights 15, 30 and 45 each have to turn up in the log on the
// way.
TEST_F(MultiLineField, GrowsLineByLineAndReportsEachNewSize)
{
    Run("platformGUI.showMultiLineTextField(0, 0, 60, 60, 'm', '', fieldCallbacks(), 1) "
        "platformGUI.setMultiLineTextFieldFont(0, 0, 0, 0, font15)");
    // The reported width is the field's own text width, so it is read from the field and not
    // worked out from the 60 passed in.
    const std::string width = std::to_string(MultiField()->getTextWidth());
    Type("one two three four");
    for (const char* height : {" 15", " 30", " 45"})
        EXPECT_NE(Log().find("textSizeChanged " + width + height), std::string::npos) << height << ": " << Log();
    // The field's own text is fully transparent until the script gives it a colour.
    EXPECT_EQ(MultiField()->findColour(juce::TextEditor::textColourId).getAlpha(), 0);

    // A script that draws the text itself may show the typed text in a colour of its choice.
    Run("platformGUI.setMultiLineTextFieldTextColor(0x102030FF)");
    // Scripts write colours as RRGGBBAA and JUCE as AARRGGBB, so 0x102030FF becomes 0xFF102030.
    EXPECT_EQ(MultiField()->findColour(juce::TextEditor::textColourId).getARGB(), 0xFF102030u);
}

TEST_F(MultiLineField, ScrollingReportsTheVisibleAreaInTextCoordinates)
{
    Run("local cb = fieldCallbacks() cb.visibleAreaChanged = function(...) note('area', ...) end "
        "platformGUI.showMultiLineTextField(0, 0, 60, 30, 'm', 'a b c d e f g h i j k l m n', cb, 1) "
        "platformGUI.setMultiLineTextFieldFont(0, 0, 0, 0, font15)");
    // Waits for the first report, at origin 0 0, before the log is cleared, so that it cannot
    // arrive later and mix with the one the scroll causes.
    PumpUntil([this] { return Log().find("area 0 0") != std::string::npos; });
    ClearLog();
    // 15 pixels is one line of this font, so the view moves down by one line.
    Run("platformGUI.setMultiLineTextFieldOrigin(0, 15)");
    // Multi-line mode makes the field 65 wide: less 1 on the left and 3 on the right leaves 61.
    // The height of 30 less 1 above and 1 below leaves 28.
    PumpUntil([this] { return Log().find("area 0 15") != std::string::npos; });
    // The framework's border of the field (1 pixel, 3 on the right) is outside the visible area.
    EXPECT_NE(Log().find("area 0 15 61 28"), std::string::npos) << Log();
    EXPECT_EQ(Eval("platformGUI.getMultiLineTextFieldText()"), "a b c d e f g h i j k l m n");
}

TEST_F(MultiLineField, AFontValueWithoutAFontIsReported)
{
    Run("platformGUI.showMultiLineTextField(0, 0, 60, 30, 'm', 'x', fieldCallbacks())");
    // Calling __gc by hand releases the font while the global still holds the userdata, which
    // gives a value of the right type with no font behind it.
    Run("local f = platformGUI.createFont() getmetatable(f).__gc(f) gone = f");
    ::testing::internal::CaptureStdout();
    Run("platformGUI.setMultiLineTextFieldFont(0, 0, 0, 0, gone)");
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Doesn't exist.\n");
}

// The script's list of drawing values holds three entries of 6 and three of 9, which is the 45
// given as n; change n along with the entries.
TEST_F(MultiLineField, BothKindsOfFieldShowOnlyCaretAndSelectionOverTheScriptsDrawing)
{
    // The scripts draw the field's box and text; the native fields add the caret and the selection.
    Run(R"(
        shown = { single = 'Patch name', multi = 'Notes about\nthis patch' }
        function callbacks.onPaint()
          return { 1250, 0, 0, 320, 200, 0x1B1E22FF,
                   1250, 20, 30, 200, 22, 0x2C3138FF,
                   1250, 20, 80, 200, 60, 0x2C3138FF,
                   1405, 24, 34, 190, 15, shown.single, 0xE8E8E8FF, font15, 'left',
                   1405, 24, 81, 190, 15, 'Notes about', 0xE8E8E8FF, font15, 'left',
                   1405, 24, 96, 190, 15, 'this patch', 0xE8E8E8FF, font15, 'left', n = 45 }
        end)");
    // Flag 2 opens the field with its whole text selected.
    Run("platformGUI.showTextField(24, 33, 190, 18, 's', shown.single, fieldCallbacks(), 2) "
        "platformGUI.setTextFieldFont(font15)");
    // "Notes about" and its newline take up positions 0 to 11, so the range 12 to 16 is the word
    // "this" on the second line, with the caret at its end.
    Run("platformGUI.showMultiLineTextField(24, 80, 190, 40, 'm', shown.multi, fieldCallbacks(), 1) "
        "platformGUI.setMultiLineTextFieldFont(0, 0, 0, 0, font15) "
        "platformGUI.restoreMultiLineTextFieldEditState(12, 16, 16)");
    Pump(50);
    // At scale 1 a pixel of the picture has the same coordinates as a point in the component, so
    // the positions below can be read off the drawing list.
    const juce::Image shot = ShootComponent(*component, "text_fields/both_fields.png", 1.0f);
    // The fields' selections (the whole name; "this") are lighter than the boxes the scripts drew under them.
    const float box = juce::Colour(0xFF2C3138).getBrightness();
    EXPECT_GT(shot.getPixelAt(60, 48).getBrightness(), box + 0.1f);
    // The second line covers y 96 to 111 and starts at x 24, so (26, 109) lies low in the selected
    // "this".
    EXPECT_GT(shot.getPixelAt(26, 109).getBrightness(), box + 0.1f);
    // Same line, but right of the selection: the exact box colour shows that the field paints no
    // background of its own.
    EXPECT_EQ(shot.getPixelAt(150, 109).getARGB(), 0xFF2C3138u);
    // The boxes end at x 220, so this point shows the panel's colour.
    EXPECT_EQ(shot.getPixelAt(300, 190).getARGB(), 0xFF1B1E22u);
}

} // namespace
} // namespace kx4::testing
