// showModalDialog: a dialog script on a state of its own, shown over the editor, answering the caller with one text.

#include "dialogs_fixture.h"


namespace dialogs_test
{
namespace
{

// A dialog with a "Pick" button: a click on it closes the dialog with a text; a press elsewhere drags the window;
// Escape closes it without one, leaving the answer to getDialogResult.
constexpr const char* kDialogScript = R"lua(
  local font = platformGUI.createFont()
  local text, W, H = '', 0, 0
  local button = { x = 150, y = 76, w = 90, h = 30 }
  function callbacks.initModalDialog(t) text = t return 260, 120 end
  function callbacks.windowSizeChanged(w, h) W, H = w, h end
  function callbacks.onPaint()
    local l = { 1250, 0, 0, W, H, 0x3B3D3EFF,
                1405, 14, 14, W - 28, 24, 'Name the patch: ' .. text, 0xDFDFDFFF, font, 'left',
                1250, button.x, button.y, button.w, button.h, 0x3D78ACFF,
                1405, button.x, button.y, button.w, button.h, 'Pick', 0xFFFFFFFF, font, 'center' }
    l.n = #l
    return l
  end
  function callbacks.onMouseDown(x, y)
    if x >= button.x and x < button.x + button.w and y >= button.y and y < button.y + button.h then
      platformGUI.closeModalDialog('picked ' .. text)
    else
      platformGUI.startDraggingWindow()
    end
  end
  function callbacks.onKeyPressed(t, key)
    if key == 'escape' then platformGUI.closeModalDialog() return true end
    return false
  end
  function callbacks.getDialogResult() return ANSWER end
)lua";

// Null until the dialog's window shows, so the steps can use it as their condition. It is asked
// for anew in each step, as the window is gone once the dialog has answered.
juce::Component* DialogContent()
{
    auto* window = ShowingModal<orx::TempDialogWindow>();
    return window != nullptr ? window->getContentComponent() : nullptr;
}

// The middle of the script's button on the screen: x 150 + 90 / 2 = 195 and y 76 + 30 / 2 = 91
// from the content's top left corner. The button table in kDialogScript holds the same numbers, so
// a change there has to be made here too.
juce::Point<int> PickButton(juce::Component& content)
{
    return content.getScreenPosition() + juce::Point<int>(195, 91);
}

using ModalDialog = DialogsFixture;

// The text makes a full round: the second argument of showModalDialog reaches initModalDialog as
// t, the click hands 'picked ' .. text to closeModalDialog, and that becomes the value of the
// call.
TEST_F(ModalDialog, AClickOnItsButtonReturnsTheTextItLeftInItsRegistry)
{
    SetDialog(kDialogScript);
    juce::Rectangle<int> shown;
    // Queued before the Eval below, because showModalDialog does not return until the dialog is
    // closed: the step has to run while that call is waiting.
    steps.When([] { return DialogContent() != nullptr; },
               [&] {
                   auto* window = ShowingModal<orx::TempDialogWindow>();
                   shown = window->getContentComponent()->getScreenBounds();
                   Shoot(*window, "modal-dialog.png", 12);
                   hand.Click(PickButton(*window->getContentComponent()));
               });
    EXPECT_EQ(Eval("platformGUI.showModalDialog(DIALOG, 'Bass 1')"), "picked Bass 1");
    EXPECT_TRUE(steps.AllTaken());
    EXPECT_EQ(shown.getWidth(), 260);
    EXPECT_EQ(shown.getHeight(), 120);
    EXPECT_EQ(shown.getCentre(), editor->getScreenBounds().getCentre()); // centred on the editor
    // The dialog's state is gone with it; the caller's is as it was.
    EXPECT_EQ(Eval("type(callbacks.initModalDialog), platformGUI.getComponentRef() == platformGUI.getMainComponentRef()"),
              "nil true");
}

// Escape calls closeModalDialog without an argument, so the answer comes from getDialogResult,
// which returns the global ANSWER. A number arrives as its text and a string as it is; a table is
// neither and gives nil.
TEST_F(ModalDialog, ClosedWithoutATextItAnswersWhatGetDialogResultGivesOrNil)
{
    struct Case
    {
        const char* answer;
        const char* expected;
    };
    for (const Case& c : {Case{"5", "5"}, Case{"'fine'", "fine"}, Case{"nil", "nil"}, Case{"{}", "nil"}})
    {
        // The assignment goes on a line of its own ahead of the script, so that ANSWER is a global
        // of the dialog's state and not of the caller's.
        SetDialog(std::string("ANSWER = ") + c.answer + "\n" + kDialogScript);
        steps.When([] { return DialogContent() != nullptr; },
                   [&] {
                       hand.MoveTo(ScreenCentre(*DialogContent()));
                       hand.Key(XK_Escape);
                   });
        EXPECT_EQ(Eval("platformGUI.showModalDialog(DIALOG)"), c.expected) << c.answer;
        EXPECT_TRUE(steps.AllTaken());
    }
}

TEST_F(ModalDialog, StartDraggingWindowLetsThePressedDialogFollowTheMouse)
{
    SetDialog(kDialogScript);
    juce::Point<int> before, after;
    steps.When([] { return DialogContent() != nullptr; },
               [&] {
                   auto* content = DialogContent();
                   before = content->getScreenPosition();
                   // Left of the button: x 20 is below 150, so onMouseDown starts the drag,
                   // although y 100 lies within the button's rows 76 to 105.
                   const auto from = before + juce::Point<int>(20, 100);
                   hand.MoveTo(from);
                   hand.Button(true);
                   // Ten moves of 8 by 5 leave the pointer 80 to the right of the press and 50
                   // below it, the distance expected of the window.
                   for (int step = 1; step <= 10; ++step)
                   {
                       Pump(15);
                       hand.MoveTo(from + juce::Point<int>(8 * step, 5 * step));
                   }
                   Pump(30);
                   hand.Button(false);
               });
    // The first step leaves the dialog open. The button is worked out from the content's present
    // position, so the click finds it where the drag has left it.
    steps.When([] { return DialogContent() != nullptr; },
               [&] {
                   auto* content = DialogContent();
                   after = content->getScreenPosition();
                   hand.Click(PickButton(*content));
               });
    EXPECT_EQ(Eval("platformGUI.showModalDialog(DIALOG, 'x')"), "picked x");
    EXPECT_EQ(after - before, juce::Point<int>(80, 50));
}

// No step is queued here, so nothing would close a dialog that did show: the call has to come back
// by itself. What the script did wrong is printed, not raised as an error in the caller.
TEST_F(ModalDialog, ADialogThatCannotBeSetUpIsNeverShownAndAnswersNil)
{
    struct Case
    {
        const char* script;
        const char* printed; // the start of what goes to the standard output; "" for nothing
    };
    const Case cases[] = {
        // No windowSizeChanged: nothing to show.
        {"function callbacks.initModalDialog() return 100, 100 end", ""},
        {"function callbacks.windowSizeChanged() end", ""},
        // The dialog's script does not load, or fails half-way after defining its callbacks.
        {"function callbacks.initModalDialog( return 1 end", "Error loading modal component script: "},
        {"function callbacks.initModalDialog() return 1, 1 end function callbacks.windowSizeChanged() end "
         "error('broken dialog')",
         "Error loading modal component script: [string"},
        {"function callbacks.initModalDialog() error('no size') end function callbacks.windowSizeChanged() end",
         "Error loading modal component script: [string"},
        {"function callbacks.initModalDialog() return 1, 1 end function callbacks.windowSizeChanged() error('w') end",
         "Error calling windowSizeChanged: [string"},
        // Sizes that are no sizes.
        {"function callbacks.initModalDialog() return -5, 10 end function callbacks.windowSizeChanged() end",
         "Error loading modal component script: initModalDialog must return"},
        {"function callbacks.initModalDialog() return 0/0, 10 end function callbacks.windowSizeChanged() end",
         "Error loading modal component script: initModalDialog must return"},
        {"function callbacks.initModalDialog() return 'wide', 10 end function callbacks.windowSizeChanged() end",
         "Error loading modal component script: initModalDialog must return"},
    };
    ASSERT_EQ(Run("kept = 'as it was'"), "");
    for (const Case& c : cases)
    {
        SetDialog(c.script);
        ::testing::internal::CaptureStdout();
        const std::string result = Eval("platformGUI.showModalDialog(DIALOG)");
        const std::string printed = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(result, "nil") << c.script;
        // A search backwards from position 0 can match at the start alone, which makes this a
        // prefix test. An empty prefix matches whatever was printed, so the next check asks for
        // silence in those cases and for output in the others.
        EXPECT_EQ(printed.rfind(c.printed, 0), 0u) << c.script << "\nprinted: " << printed;
        EXPECT_EQ(printed.empty(), std::string(c.printed).empty()) << c.script;
        EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    }
    EXPECT_EQ(Eval("kept, type(callbacks.initModalDialog), type(callbacks.onPaint)"), "as it was nil function");
}

// No size at all and a size of zero both give 32 by 32; 1e9 is cut to the width of the display's
// user area, and 50.9 loses its fraction and becomes 50.
TEST_F(ModalDialog, SizesAreKeptBetweenAMinimumAndTheScreen)
{
    const auto area = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    struct Case
    {
        const char* size;
        int width, height;
    };
    const Case cases[] = {{"", 32, 32}, {"0, 0", 32, 32}, {"1e9, 50.9", area.getWidth(), 50}};
    for (const Case& c : cases)
    {
        // SEEN keeps the size last told to the script. The dialog closes on whatever key is
        // pressed and sends that size back as its answer, out of a state the test cannot read
        // afterwards.
        SetDialog(std::string("function callbacks.initModalDialog() return ") + c.size +
                                " end\nfunction callbacks.windowSizeChanged(w, h) SEEN = w .. 'x' .. h end\n"
                                "function callbacks.onKeyPressed() platformGUI.closeModalDialog(SEEN) end");
        juce::Rectangle<int> shown;
        steps.When([] { return DialogContent() != nullptr; },
                   [&] {
                       shown = DialogContent()->getScreenBounds();
                       hand.MoveTo(ScreenCentre(*DialogContent()));
                       hand.Key(XK_space);
                   });
        const std::string told = Eval("platformGUI.showModalDialog(DIALOG)");
        // A dialog as wide as the display loses a few pixels to the framework's placing.
        EXPECT_LE(shown.getWidth(), c.width) << c.size;
        EXPECT_GE(shown.getWidth(), c.width - 32) << c.size;
        EXPECT_EQ(shown.getHeight(), c.height) << c.size;
        // Compared with the bounds on the screen, not with the case's numbers: the script must
        // know the size the window really got, even where placing it took some pixels off.
        EXPECT_EQ(told, std::to_string(shown.getWidth()) + "x" + std::to_string(shown.getHeight())) << c.size;
    }
}

// Unlike a mistake in the dialog's script, a bad argument is an error in the calling state, which
// Eval gives back as a text starting with "error: ".
TEST_F(ModalDialog, ArgumentsAreCheckedInTheCallersState)
{
    EXPECT_EQ(Eval("platformGUI.showModalDialog()"),
              "error: bad argument #1 to 'showModalDialog' (string expected, got no value)");
    // A light userdata is a bare address and keeps nothing alive. After the reset the global still
    // holds the address of the destroyed component, and the call has to notice that.
    auto gone = std::make_unique<orx::LuaComponent>(nullptr, nullptr, nullptr, 0, 0, 1.0f, L, true, lock);
    lua_pushlightuserdata(L, gone.get());
    lua_setglobal(L, "gone");
    gone.reset();
    EXPECT_EQ(Eval("platformGUI.showModalDialog('', '', gone)"),
              "error: Trying to use component reference for a deleted object (cleanup bug in Lua)");
}

} // namespace
} // namespace dialogs_test
