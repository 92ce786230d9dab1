// The single-line text field driven by key presses through the window, as a user types into it.

#include "text_field_fixture.h"

namespace kx4::testing
{
namespace
{

using SingleLineField = TextFieldFixture;

// Follows one edit from opening to Return. The order in the last log matters: endEdit comes first,
// and then the script's own onKeyPressed sees the same key.
TEST_F(SingleLineField, TypingReportsTheTextAndItsSizeAndReturnEndsTheEditThenPassesTheKeyOn)
{
    Run("callbacks.onKeyPressed = function(text, key) note('onKeyPressed', key) return true end "
        "platformGUI.showTextField(10, 20, 120, 18, 'name', '', fieldCallbacks(), 8)");
    ASSERT_NE(SingleField(), nullptr);
    EXPECT_TRUE(SingleField()->hasKeyboardFocus(false));
    // The field sits 1 pixel left of the x it was given, so 10 becomes 9.
    EXPECT_EQ(SingleField()->getBounds(), juce::Rectangle<int>(9, 20, 120, 18));
    EXPECT_EQ(Eval("platformGUI.getTextFieldOwner()"), "name");

    Type("Ok");
    EXPECT_EQ(Eval("platformGUI.getTextFieldText()"), "Ok");
    // The log joins its entries with '|'. Including it here matches the report made after the
    // first letter; without it "textChanged Ok" would match too.
    EXPECT_NE(Log().find("textChanged O|"), std::string::npos) << Log();
    EXPECT_NE(Log().find("textChanged Ok"), std::string::npos) << Log();
    EXPECT_NE(Log().find("textSizeChanged"), std::string::npos) << Log();

    ClearLog();
    PressReturn();
    PumpUntil([this] { return SingleField() == nullptr; });
    EXPECT_EQ(Log(), "endEdit Ok true false|onKeyPressed return");
    EXPECT_EQ(SingleField(), nullptr);
    EXPECT_EQ(Eval("platformGUI.getTextFieldOwner()"), "nil");
    // Once the field has gone, the focus is back with the component, so further keys reach the
    // scripts.
    EXPECT_TRUE(component->hasKeyboardFocus(false));
}

TEST_F(SingleLineField, EscapeCancelsTheEditAndCancelTextFieldCallsNothing)
{
    Run("platformGUI.showTextField(0, 0, 100, 18, 'a', 'keep', fieldCallbacks())");
    PressEscape();
    PumpUntil([this] { return SingleField() == nullptr; });
    // endEdit receives nil in place of the text, then false for Return and true for Escape.
    EXPECT_EQ(Log(), "endEdit nil false true");

    Run("platformGUI.showTextField(0, 0, 100, 18, 'b', 'x', fieldCallbacks())");
    // Empties the log after opening, so that the check below sees just what cancelTextField
    // causes.
    ClearLog();
    Run("platformGUI.cancelTextField()");
    // Cancelling takes the field away at once; no message loop has to run first.
    EXPECT_EQ(SingleField(), nullptr);
    EXPECT_EQ(Log(), "");
    EXPECT_EQ(Eval("platformGUI.getTextFieldOwner()"), "nil");
}

// The handler closes the field whose key is still being handled and opens another in its place.
// Neither the old field nor the new one may then take the tab character as text.
TEST_F(SingleLineField, ShiftTabReportsTheTabAndInsertsNothingAndAHandlerMayOpenTheNextField)
{
    // The usual form: Tab moves on to the next value, closing this field from inside its own handler.
    Run(R"(
        fields = { 'first', 'second', 'third' }
        function open(i)
          local cb = fieldCallbacks()
          cb.tabPressed = function(shift)
            note('tabPressed', shift)
            platformGUI.stopTextField()
            open(i + 1)
          end
          platformGUI.showTextField(10, 10 + 20 * i, 100, 18, fields[i], fields[i], cb)
        end
        open(1))");
    // The argument holds Shift, which the handler receives as true.
    PressTab(true);
    EXPECT_EQ(Eval("platformGUI.getTextFieldOwner()"), "second");
    // stopTextField ends the edit from inside the handler, so endEdit is logged straight after
    // tabPressed. Both flags are false, as neither Return nor Escape ended it.
    EXPECT_NE(Log().find("tabPressed true|endEdit first false false"), std::string::npos) << Log();
    EXPECT_EQ(Eval("platformGUI.getTextFieldText()"), "second"); // no tab character went in
    Type("!");
    // The new field opens with its caret at the end, so the typed character is appended.
    EXPECT_EQ(Eval("platformGUI.getTextFieldText()"), "second!");
    PressTab();
    EXPECT_EQ(Eval("platformGUI.getTextFieldOwner()"), "third");
    // The third field is placed at 10 + 20 * 3 = 70.
    EXPECT_EQ(SingleField()->getY(), 70);
    EXPECT_TRUE(SingleField()->hasKeyboardFocus(false));
    Pump(50); // the fields the handlers closed go from the message loop
}

// The field must stay alive until the framework's own code, further up the call stack, has
// finished with it. It therefore stops being the current field at once and is deleted later.
TEST_F(SingleLineField, AFieldThatItsOwnCallbacksDestroyDoesNotOutliveThemOrCrash)
{
    // Each callback closes the field it was called for, from inside the framework's own handling of the key.
    for (const char* callback : {"textChanged", "textSizeChanged", "tabPressed", "endEdit"})
    {
        // Names the callback in any failure message, since the same checks run for all four.
        SCOPED_TRACE(callback);
        // Replaces one of the fixture's callbacks per round. For endEdit this cannot recurse,
        // because cancelTextField calls no callbacks.
        Run(std::string("local cb = fieldCallbacks() cb.") + callback +
            " = function() note('closing') platformGUI.cancelTextField() end "
            "platformGUI.showTextField(0, 0, 100, 18, 'o', '', cb)");
        // Watches the object itself: SingleField() may already be null while the closed field
        // still waits to be deleted.
        juce::Component::SafePointer<juce::TextEditor> field(SingleField());
        // Between them these keys set off each of the four callbacks, so the same input serves
        // every round. Keys sent after the field has closed find it no longer there.
        Type("ab");
        PressTab();
        PressReturn();
        PumpUntil([&] { return field == nullptr; });
        EXPECT_EQ(field, nullptr);
        EXPECT_EQ(SingleField(), nullptr);
        EXPECT_NE(Log().find("closing"), std::string::npos) << Log();
        // Without this, "closing" from an earlier round would satisfy the next one.
        ClearLog();
    }
}

TEST_F(SingleLineField, OpeningASecondFieldEndsTheFirstAndSixArgumentsOpenNothing)
{
    // With six arguments there is no callbacks table, and the call opens nothing.
    Run("platformGUI.showTextField(0, 0, 100, 18, 'o', 'x')");
    ASSERT_EQ(SingleField(), nullptr);
    Run("platformGUI.showTextField(0, 0, 100, 18, 'first', 'one', fieldCallbacks())");
    // Opening a field ends the current edit the way stopTextField does: the text is reported with
    // both flags false.
    Run("platformGUI.showTextField(0, 30, 100, 18, 'second', 'two', fieldCallbacks())");
    EXPECT_EQ(Log(), "endEdit one false false");
    EXPECT_EQ(Eval("platformGUI.getTextFieldOwner()"), "second");

    // An endEdit that opens a field of its own does not loop.
    Run("local cb = fieldCallbacks() cb.endEdit = function() note('reopen') "
        "platformGUI.showTextField(0, 60, 100, 18, 'third', 'three', fieldCallbacks()) end "
        "platformGUI.showTextField(0, 0, 100, 18, 'x', 'x', cb)");
    // Opening 'x' has just ended 'second' and logged it; that entry would spoil the exact
    // comparison below.
    ClearLog();
    Run("platformGUI.stopTextField()");
    // One "reopen" and nothing else: the field opened from inside endEdit is not ended by the stop
    // that is still in progress.
    EXPECT_EQ(Log(), "reopen");
    EXPECT_EQ(Eval("platformGUI.getTextFieldOwner()"), "third");
    EXPECT_EQ(SingleField()->getY(), 60);
}

// At 15 pixels a line, the empty text already counts as one line (15), and "wide wide" breaks at
// its space into two (30).
TEST_F(SingleLineField, ATextThatWrapsOntoASecondLineReportsTwoLinesOfHeight)
{
    Run("platformGUI.showTextField(0, 0, 60, 40, 'o', '', fieldCallbacks(), 1) platformGUI.setTextFieldFont(font15)");
    EXPECT_EQ(SingleField()->getWidth(), 65); // multi-line mode is 5 pixels wider
    // The reported width is the field's text width, which stays the same as lines are added, so
    // one value serves both checks.
    const std::string width = std::to_string(SingleField()->getTextWidth());
    EXPECT_NE(Log().find("textSizeChanged " + width + " 15"), std::string::npos) << Log();
    ClearLog();
    Type("wide wide");
    EXPECT_NE(Log().find("textSizeChanged " + width + " 30"), std::string::npos) << Log();
    // Return starts a new line here instead of ending the edit.
    PressReturn();
    // Gives a field closed by mistake the time to disappear; without it the next check could pass
    // too early.
    Pump();
    EXPECT_NE(SingleField(), nullptr);
    EXPECT_EQ(Eval("platformGUI.getTextFieldText():find('\\n') ~= nil"), "true");
}

// The edit state is three numbers: where the selection starts, where it ends and where the caret
// is. Saving after each restore shows that a state comes back unchanged when it is valid, and what
// becomes of one that is not.
TEST_F(SingleLineField, EditStateIsSavedAndRestoredWithTheCaretWhereItWas)
{
    Run("platformGUI.showTextField(0, 0, 200, 18, 'o', 'abcdefgh', fieldCallbacks(), 2)");
    EXPECT_EQ(Eval("table.concat({platformGUI.saveTextFieldEditState()}, ',')"), "0,8,8"); // flag 2: all selected
    struct Case
    {
        // Argument list as Lua text, pasted into the call as it stands; the empty one makes a call
        // without arguments, which comes out as 0,0,0.
        const char* restore;
        const char* saved;
    };
    const Case cases[] = {
        {"2, 5, 2", "2,5,2"}, // caret at the start of the selection
        {"2, 5, 5", "2,5,5"}, // caret at its end
        {"5, 2, 3", "3,3,3"}, // no selection: only the caret moves
        {"", "0,0,0"},
    };
    // The cases share one field and run in order, each replacing the state the one before it left.
    for (const Case& c : cases)
    {
        Run(std::string("platformGUI.restoreTextFieldEditState(") + c.restore + ")");
        EXPECT_EQ(Eval("table.concat({platformGUI.saveTextFieldEditState()}, ',')"), c.saved) << c.restore;
    }
    // The caret moves from the start of the selection to its end. Since 5 is a boundary of 2 to 5,
    // the selection survives.
    Run("platformGUI.restoreTextFieldEditState(2, 5, 2) platformGUI.setTextFieldCaretPosition(5)");
    EXPECT_EQ(Eval("table.concat({platformGUI.saveTextFieldEditState()}, ',')"), "2,5,5"); // selection kept
    // The text has 8 characters, so 99 becomes 8, and the selection is dropped.
    Run("platformGUI.setTextFieldCaretPosition(99)");
    EXPECT_EQ(Eval("table.concat({platformGUI.saveTextFieldEditState()}, ',')"), "8,8,8"); // clamped
    // Moving the caret drops the selection of the whole text: 0,8,8 becomes 0,0,0.
    Run("platformGUI.selectAllTextField() platformGUI.moveTextFieldCaret(0, 5)");
    EXPECT_EQ(Eval("table.concat({platformGUI.saveTextFieldEditState()}, ',')"), "0,0,0");
    // The restored state is the one typing acts on.
    Run("platformGUI.restoreTextFieldEditState(2, 5, 5)");
    Type("X");
    // The typed letter replaces the selected "cde", leaving "ab", "X" and "fgh".
    EXPECT_EQ(Eval("platformGUI.getTextFieldText()"), "abXfgh");
}

TEST_F(SingleLineField, CallbackErrorsArePrintedAndTheFieldGoesOnWorking)
{
    // Two callbacks fail in different ways: one while a key is being typed, the other when the
    // visible area is reported.
    Run("local cb = fieldCallbacks() cb.textChanged = function(t) error('bad ' .. t) end "
        "cb.visibleAreaChanged = function() error('area') end "
        "platformGUI.showTextField(0, 0, 100, 18, 'o', '', cb)");
    ::testing::internal::CaptureStdout();
    Type("q");
    // Runs the message loop while stdout is still captured, so that a later visibleAreaChanged
    // report is caught as well.
    Pump(50);
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Error calling textChanged: "), std::string::npos) << printed;
    EXPECT_NE(printed.find("bad q"), std::string::npos) << printed;
    EXPECT_NE(printed.find("Error calling visibleAreaChanged: "), std::string::npos) << printed;
    // Both letters are in the text, so the error raised during the first did not undo it or stop
    // the typing.
    Type("r");
    EXPECT_EQ(Eval("platformGUI.getTextFieldText()"), "qr");

    // Even a callbacks table whose lookups raise leaves the framework's listeners alone.
    Run("platformGUI.cancelTextField() platformGUI.showTextField(0, 0, 100, 18, 'o', '', "
        "setmetatable({}, { __index = function() error('lookup') end }))");
    ::testing::internal::CaptureStdout();
    // With this table the error comes from looking a callback up, before there is a function to
    // call. Return must still close the field, though endEdit cannot be found.
    Type("s");
    PressReturn();
    PumpUntil([this] { return SingleField() == nullptr; });
    EXPECT_NE(::testing::internal::GetCapturedStdout().find("lookup"), std::string::npos);
    EXPECT_EQ(SingleField(), nullptr);
}

TEST_F(SingleLineField, TextCrossesAsUtf8AndAZeroByteIsRefused)
{
    Run("platformGUI.showTextField(0, 0, 200, 18, 'o', 'Grüße', fieldCallbacks())");
    EXPECT_EQ(SingleField()->getText(), juce::String(juce::CharPointer_UTF8("Gr\xc3\xbc\xc3\x9f" "e")));
    // Positions count characters: 5 is the end of 'Grüße', which takes 7 bytes in UTF-8.
    Run("platformGUI.setTextFieldCaretPosition(5)");
    Type(juce::String(juce::CharPointer_UTF8("\xe2\x82\xac")));
    // Compared inside Lua, so the bytes the script receives have to match its own literal.
    EXPECT_EQ(Eval("platformGUI.getTextFieldText() == 'Grüße€'"), "true");
    EXPECT_NE(Log().find("textChanged Grüße€"), std::string::npos) << Log();

    // The wrapping function gives Lua a call site from which to take the name 'showTextField';
    // passed straight to pcall, the function would be reported as '?'. Argument 6 is the text.
    const std::string refused = Eval("select(2, pcall(function() platformGUI.showTextField(0, 0, 9, 9, 'o', 'a\\0b', {}) end))");
    EXPECT_NE(refused.find("bad argument #6 to 'showTextField'"), std::string::npos) << refused;
    EXPECT_NE(refused.find("zero byte"), std::string::npos) << refused;
    // The bad text is refused before the open field is touched, so its edit is not ended.
    EXPECT_EQ(Eval("platformGUI.getTextFieldOwner()"), "o"); // the open field stays
}

TEST_F(SingleLineField, TheFieldShowsOnlyCaretAndSelectionInItsOwnColours)
{
    // Read before the field is opened, to show afterwards that the caret colour was set on the
    // field and not in the look-and-feel that other components share.
    const juce::Colour defaultCaret =
        juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::CaretComponent::caretColourId);
    Run("platformGUI.showTextField(0, 0, 100, 18, 'o', 'abc', fieldCallbacks())");
    EXPECT_EQ(SingleField()->findColour(juce::CaretComponent::caretColourId), juce::Colour::fromRGB(200, 200, 200));
    EXPECT_EQ(juce::LookAndFeel::getDefaultLookAndFeel().findColour(juce::CaretComponent::caretColourId),
              defaultCaret);
    // The text and the background are fully transparent, which lets the script's drawing show
    // through.
    EXPECT_EQ(SingleField()->findColour(juce::TextEditor::textColourId).getAlpha(), 0);
    EXPECT_EQ(SingleField()->findColour(juce::TextEditor::backgroundColourId).getAlpha(), 0);
    Run("platformGUI.setTextFieldHighlightColor(0x11223344)");
    // RRGGBBAA from the script becomes AARRGGBB in JUCE, so the trailing 44 moves to the front as
    // the alpha.
    EXPECT_EQ(SingleField()->findColour(juce::TextEditor::highlightColourId).getARGB(), 0x44112233u);
    // Too few colours raise an error, so pcall does not give "true".
    EXPECT_NE(Eval("pcall(platformGUI.setTextFieldColors, 1)"), "true");
    EXPECT_NE(Eval("select(2, pcall(platformGUI.setTextFieldCaretVisible, 1))").find("boolean expected"),
              std::string::npos);
    Run("platformGUI.setTextFieldReadOnly(true)");
    Type("z");
    // A read-only field ignores the typed letter and keeps its text.
    EXPECT_EQ(Eval("platformGUI.getTextFieldText()"), "abc");
    Run("platformGUI.setTextFieldReadOnly(false) platformGUI.moveTextField(30, 40)");
    // Moving applies the same shift as opening: x 30 becomes 29, and y stays as given.
    EXPECT_EQ(SingleField()->getPosition(), juce::Point<int>(29, 40));
}

// As long as an edit is open the field takes the focus back after losing it; once the edit is
// cancelled the component may keep it.
TEST_F(SingleLineField, TheFieldKeepsTheFocusWhileItsEditHasAnOwner)
{
    Run("platformGUI.showTextField(0, 0, 100, 18, 'o', '', fieldCallbacks())");
    component->grabKeyboardFocus(); // as a click elsewhere in the component does
    // The focus comes back through the message loop, not inside grabKeyboardFocus, so the test has
    // to wait for it.
    PumpUntil([this] { return SingleField()->hasKeyboardFocus(false); });
    EXPECT_TRUE(SingleField()->hasKeyboardFocus(false));

    Run("platformGUI.cancelTextField()");
    EXPECT_TRUE(component->hasKeyboardFocus(false));
    // Without a field the component still takes the focus.
    juce::TextEditor other;
    component->addAndMakeVisible(other);
    other.grabKeyboardFocus();
    // There is no field left to cancel, yet the call still moves the focus from the other editor
    // to the component.
    Run("platformGUI.cancelTextField()");
    EXPECT_TRUE(component->hasKeyboardFocus(false));
    // The editor is a local of this test, so it is taken out of the fixture's component before it
    // ends.
    component->removeChildComponent(&other);
}

} // namespace
} // namespace kx4::testing
